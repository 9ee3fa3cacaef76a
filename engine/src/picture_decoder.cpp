#include "picture_decoder.h"

#include "background_work.h"
#include "engine/tasks.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace hd {

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int bigEndian16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

// Reads `n` bytes at an offset of an open file.
bool readAt(int fd, long long offset, unsigned char* out, std::size_t n) {
    return ::pread(fd, out, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

std::optional<PictureSize> checked(uint32_t width, uint32_t height) {
    // libpng refuses anything wider or taller than this by default, and so do we.
    constexpr uint32_t kLimit = 1000000;
    if (width == 0 || height == 0 || width > kLimit || height > kLimit)
        return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

// The signature, then the IHDR chunk, which a valid file always has first.
std::optional<PictureSize> pngSize(const unsigned char* start) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(start, start + 8, kSignature) ||
        std::string_view(reinterpret_cast<const char*>(start + 12), 4) != "IHDR")
        return std::nullopt;
    return checked(bigEndian32(start + 16), bigEndian32(start + 20));
}

// The markers after the start-of-image marker, up to the first start-of-frame, which holds
// the size.
std::optional<PictureSize> jpegSize(int fd) {
    long long at = 2;
    for (int markers = 0; markers < 1000; ++markers) {
        unsigned char marker[2];
        if (!readAt(fd, at, marker, 2) || marker[0] != 0xff)
            return std::nullopt;
        ++at;
        // Any number of fill bytes may stand before the marker's code.
        while (marker[1] == 0xff)
            if (!readAt(fd, ++at, marker + 1, 1))
                return std::nullopt;
        unsigned char code = marker[1];
        ++at;
        // Markers without a length: start of image, the temporary marker and the restarts.
        if (code == 0xd8 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        unsigned char segment[7]; // length, then for a frame: precision, height, width
        if (!readAt(fd, at, segment, 2) || bigEndian16(segment) < 2)
            return std::nullopt;
        bool startOfFrame =
            code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (startOfFrame) {
            if (!readAt(fd, at, segment, sizeof segment))
                return std::nullopt;
            // A height of 0 is given later in the stream; only a full decode knows it.
            return checked(static_cast<uint32_t>(bigEndian16(segment + 5)),
                           static_cast<uint32_t>(bigEndian16(segment + 3)));
        }
        at += bigEndian16(segment);
    }
    return std::nullopt;
}

} // namespace

// One lock guards the queue and the state of every decode; it is only held for bookkeeping,
// never while decoding.
class DecodePool {
public:
    static DecodePool& instance() {
        static DecodePool pool;
        return pool;
    }

    ~DecodePool() {
        finish();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    void request(const std::shared_ptr<PictureDecode>& decode, std::function<void()> done) {
        {
            std::lock_guard lock(mutex_);
            if (decode->state_ != PictureDecode::State::Idle)
                return;
            decode->state_ = PictureDecode::State::Queued;
            decode->done_ = std::move(done);
            queue_.push_back(decode);
            startThreads();
        }
        work_.notify_one();
    }

    bool ready(const PictureDecode& decode) {
        std::lock_guard lock(mutex_);
        return decode.state_ == PictureDecode::State::Done;
    }

    SDL_Surface* take(PictureDecode& decode) {
        std::unique_lock lock(mutex_);
        if (decode.state_ == PictureDecode::State::Idle ||
            decode.state_ == PictureDecode::State::Queued) {
            // Nobody has started: decoding here is quicker than waiting for a free worker.
            decode.state_ = PictureDecode::State::Running;
            decode.done_ = nullptr;
            lock.unlock();
            SDL_Surface* surface = decodePicture(decode.path_, decode.whyNot_);
            lock.lock();
            decode.state_ = PictureDecode::State::Done;
            return surface;
        }
        if (decode.state_ == PictureDecode::State::Running)
            runAtNormalPriority(decode.worker_);
        finished_.wait(lock, [&] { return decode.state_ == PictureDecode::State::Done; });
        return std::exchange(decode.result_, nullptr);
    }

    void finish() {
        std::unique_lock lock(mutex_);
        for (auto& weak : queue_)
            if (auto decode = weak.lock();
                decode && decode->state_ == PictureDecode::State::Queued) {
                decode->state_ = PictureDecode::State::Idle;
                decode->done_ = nullptr;
            }
        queue_.clear();
        finished_.wait(lock, [&] { return running_ == 0; });
    }

private:
    DecodePool() {
        // Workers post to the main task queue, so it must outlive them at exit.
        (void)mainTaskQueue();
    }

    void startThreads() {
        if (!threads_.empty())
            return;
        // One core stays with the main thread, which also decodes when it has to wait.
        unsigned count = std::clamp(usableCores() - 1, 1u, 4u);
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
    }

    void run() {
        const long self = currentThreadId();
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            std::shared_ptr<PictureDecode> decode = queue_.front().lock();
            queue_.pop_front();
            // A picture dropped while queued, or taken by the main thread, needs nothing.
            if (!decode || decode->state_ != PictureDecode::State::Queued)
                continue;
            decode->state_ = PictureDecode::State::Running;
            decode->worker_ = self;
            ++running_;
            std::string whyNot;
            lock.unlock();
            // Frames come first: while a frame is drawn and presented, a decode waits. With few
            // cores even a lowered thread would take a share of the core the renderer needs.
            workOnlyWhenIdle();
            SDL_Surface* surface = decodePicture(decode->path_, whyNot);
            lock.lock();
            decode->result_ = surface;
            decode->whyNot_ = std::move(whyNot);
            decode->state_ = PictureDecode::State::Done;
            --running_;
            std::function<void()> done = std::move(decode->done_);
            decode->done_ = nullptr;
            finished_.notify_all();
            if (done) {
                lock.unlock();
                mainTaskQueue().post(std::move(done));
                decode.reset();
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<std::weak_ptr<PictureDecode>> queue_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

PictureFile::PictureFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), stamp_(fileStamp(fd_)) {}

PictureFile::~PictureFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<PictureSize> PictureFile::size() {
    // As much as a PNG header takes; a JPEG's size lies further on.
    unsigned char start[24];
    ssize_t got = fd_ < 0 ? -1 : ::pread(fd_, start, sizeof start, 0);
    if (got >= 2 && start[0] == 0xff && start[1] == 0xd8)
        return jpegSize(fd_);
    if (got != static_cast<ssize_t>(sizeof start))
        return std::nullopt;
    // The decoder reads a PNG to its end chunk; one cut short would only fail there, so it is
    // left to a decode at once, which says why.
    static constexpr unsigned char kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                               'N', 'D', 0xae, 0x42, 0x60, 0x82};
    unsigned char end[sizeof kEnd];
    if (stamp_.size < 8 + 25 + 12 ||
        !readAt(fd_, stamp_.size - static_cast<long long>(sizeof end), end, sizeof end) ||
        !std::equal(end, end + sizeof end, kEnd))
        return std::nullopt;
    return pngSize(start);
}

SDL_Surface* decodePicture(const std::string& path, std::string& whyNot) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        // SDL keeps its last error per thread, so this is this decode's.
        whyNot = SDL_GetError();
        return nullptr;
    }
    Uint32 format = loaded->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888)
        return loaded;
    // Three-byte and palette pictures: no renderer takes them as they are.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted)
        whyNot = SDL_GetError();
    SDL_FreeSurface(loaded);
    return converted;
}

PictureDecode::~PictureDecode() {
    if (result_)
        SDL_FreeSurface(result_);
}

void PictureDecode::request(const std::shared_ptr<PictureDecode>& decode,
                            std::function<void()> done) {
    DecodePool::instance().request(decode, std::move(done));
}

bool PictureDecode::ready() const {
    return DecodePool::instance().ready(*this);
}

SDL_Surface* PictureDecode::take() {
    return DecodePool::instance().take(*this);
}

void finishPictureDecodes() {
    DecodePool::instance().finish();
}

namespace {
SDL_Renderer* g_uploadRenderer = nullptr;
std::map<SDL_Renderer*, std::uint64_t> g_renderers;
std::uint64_t g_lastGeneration = 0;
} // namespace

void rendererCreated(SDL_Renderer* renderer) {
    g_renderers[renderer] = ++g_lastGeneration;
}

void rendererDestroyed(SDL_Renderer* renderer) {
    g_renderers.erase(renderer);
    if (g_uploadRenderer == renderer)
        g_uploadRenderer = nullptr;
}

std::uint64_t rendererGeneration(SDL_Renderer* renderer) {
    auto it = g_renderers.find(renderer);
    return it == g_renderers.end() ? 0 : it->second;
}

void setPictureUploadRenderer(SDL_Renderer* renderer) {
    g_uploadRenderer = renderer;
}

SDL_Renderer* pictureUploadRenderer() {
    return g_uploadRenderer;
}

} // namespace hd
