// Picture files read in two steps: the size from the file's header at once, the
// pixels later, on worker threads, or on the main thread when it needs them
// before a worker has started on them.
#pragma once

#include "file_stamp.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_RWops;

namespace hd {

class FrameGate;
class TaskQueue;

struct PictureSize {
    int width = 0, height = 0;
};

// What a picture file's header says, read without decoding.
struct PictureHeader {
    enum class Kind {
        Sized,   // a PNG or JPEG whose header gives its size
        Damaged, // a PNG or JPEG that no decoder could read (see why): never decoded
        Unknown, // another format, whose size only a decode tells
    };
    Kind kind = Kind::Unknown;
    // The size the header claims (Sized; also Unknown for a bitmap), unchecked against limits.
    PictureSize size;
    std::string why;
};

// The largest picture taken in: each side at most `side` pixels and no more than `pixels` in
// all. A larger one is refused from its header, before any decode.
struct PictureLimits {
    int side = 0;
    long long pixels = 0;
};
// The limits for the renderer pictures go to (its largest texture side), or a default side
// when there is none or it does not say.
PictureLimits pictureLimits();
// Whether a size is within limits; if not, why (naming the size and the limit).
bool withinLimits(PictureSize size, const PictureLimits& limits, std::string& why);

// A picture file opened once for its stamp and its header.
class PictureFile {
public:
    PictureFile(const AssetSource& source, const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    bool isOpen() const { return in_ != nullptr; }
    FileStamp stamp() const { return stamp_; }
    // The size a PNG or JPEG header gives, read without decoding, the reason a PNG or JPEG is
    // damaged (no header where it belongs, or a PNG cut short before its end chunk), or unknown
    // for any other file. Reads a bounded number of bytes.
    PictureHeader header();

private:
    FileStamp stamp_; // filled as in_ opens
    SDL_RWops* in_;
};

// Decodes a picture file. Pictures of 32 bits with alpha stay as the decoder gives them
// (every renderer takes those); anything else becomes ARGB8888, and one whose file has no
// transparency at all comes back with the blend mode none. nullptr on failure, with the
// decoder's reason in `whyNot`. A worker gives its `gate`, which every read of the file passes.
SDL_Surface* decodePicture(const AssetSource& source, const std::string& path, std::string& whyNot,
                           FrameGate* gate = nullptr);

// The pixels of one picture, decoded at most once, by whichever thread gets to it first.
// Every member is for the main thread; the workers reach the state only under the
// decoder's lock.
class PictureDecode {
public:
    PictureDecode(std::shared_ptr<const AssetSource> source, std::string path)
        : source_(std::move(source)), path_(std::move(path)) {}
    ~PictureDecode();
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // Queues the decode for a worker unless it is queued, under way or done. When a worker
    // has finished it, `done` is posted to the main task queue.
    static void request(const std::shared_ptr<PictureDecode>& decode, std::function<void()> done);
    // Whether the pixels can be taken without waiting.
    bool ready() const;
    // The pixels, decoded here if no worker has started on them or the one that has may not be
    // raised from the idle class, else waited for; the caller
    // owns them. nullptr if the file cannot be decoded (see whyNot) or the pixels were taken
    // before.
    SDL_Surface* take();
    // Why the decode failed, once take() has returned nullptr.
    const std::string& whyNot() const { return whyNot_; }

private:
    friend class DecodePool;
    enum class State { Idle, Queued, Running, Done };

    std::shared_ptr<const AssetSource> source_;
    std::string path_;
    State state_ = State::Idle;
    SDL_Surface* result_ = nullptr;
    std::string whyNot_;
    std::function<void()> done_;
    long worker_ = 0; // the thread decoding it, while Running; 0: the main thread
};

// The worker threads. One lock guards the queue and the state of every decode; it is only
// held for bookkeeping, never while decoding. Finished decodes are posted to `results`.
class DecodePool {
public:
    DecodePool(TaskQueue& results, FrameGate& gate);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    void request(const std::shared_ptr<PictureDecode>& decode, std::function<void()> done);
    bool ready(const PictureDecode& decode);
    SDL_Surface* take(PictureDecode& decode);
    // Drops the queued decodes and waits for those under way.
    void finish();

private:
    void startThreads();
    void run();

    TaskQueue& results_;
    FrameGate& gate_;
    std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<std::weak_ptr<PictureDecode>> queue_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

// Waits for the decodes under way and drops the queued ones (which a later take() decodes
// on the spot). Run before the picture libraries shut down.
void finishPictureDecodes();

// Renderers come and go with their backends, and a new one may get the address of one
// destroyed before, whose copies of pictures went with it. Each backend's renderer gets a
// generation of its own while it lives; 0 for a renderer no backend has made.
void rendererCreated(SDL_Renderer* renderer);
void rendererDestroyed(SDL_Renderer* renderer);
std::uint64_t rendererGeneration(SDL_Renderer* renderer);

// The renderer that pictures are copied to as soon as their pixels arrive, so that the
// first frame to draw them does not pay for it; nullptr for none.
void setPictureUploadRenderer(SDL_Renderer* renderer);
SDL_Renderer* pictureUploadRenderer();

} // namespace hd
