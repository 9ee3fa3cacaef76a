#include "picture_decoder.h"

#include "background_work.h"
#include "engine/tasks.h"
#include "engine_parts.h"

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

#include <unistd.h>

namespace hd {

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int bigEndian16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

// Reads `n` bytes at an offset of an open stream.
bool readAt(SDL_RWops* in, long long offset, unsigned char* out, std::size_t n) {
    return SDL_RWseek(in, offset, RW_SEEK_SET) == offset && SDL_RWread(in, out, 1, n) == n;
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
std::optional<PictureSize> jpegSize(SDL_RWops* fd) {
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

DecodePool::DecodePool(TaskQueue& results) : results_(results) {}

DecodePool::~DecodePool() {
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void DecodePool::request(const std::shared_ptr<PictureDecode>& decode, std::function<void()> done) {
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

bool DecodePool::ready(const PictureDecode& decode) {
    std::lock_guard lock(mutex_);
    return decode.state_ == PictureDecode::State::Done;
}

SDL_Surface* DecodePool::take(PictureDecode& decode) {
    std::unique_lock lock(mutex_);
    if (decode.state_ == PictureDecode::State::Idle ||
        decode.state_ == PictureDecode::State::Queued) {
        // Nobody has started: decoding here is quicker than waiting for a free worker.
        decode.state_ = PictureDecode::State::Running;
        decode.done_ = nullptr;
        lock.unlock();
        SDL_Surface* surface = decodePicture(*decode.source_, decode.path_, decode.whyNot_);
        lock.lock();
        decode.state_ = PictureDecode::State::Done;
        return surface;
    }
    if (decode.state_ == PictureDecode::State::Running)
        runAtNormalPriority(decode.worker_);
    finished_.wait(lock, [&] { return decode.state_ == PictureDecode::State::Done; });
    return std::exchange(decode.result_, nullptr);
}

void DecodePool::finish() {
    std::unique_lock lock(mutex_);
    for (auto& weak : queue_)
        if (auto decode = weak.lock(); decode && decode->state_ == PictureDecode::State::Queued) {
            decode->state_ = PictureDecode::State::Idle;
            decode->done_ = nullptr;
        }
    queue_.clear();
    finished_.wait(lock, [&] { return running_ == 0; });
}

void DecodePool::startThreads() {
    if (!threads_.empty())
        return;
    // One core stays with the main thread, which also decodes when it has to wait.
    unsigned count = std::clamp(usableCores() - 1, 1u, 4u);
    for (unsigned i = 0; i < count; ++i)
        threads_.emplace_back([this] { run(); });
}

void DecodePool::run() {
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
        SDL_Surface* surface = decodePicture(*decode->source_, decode->path_, whyNot);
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
            results_.post(std::move(done));
            decode.reset();
            lock.lock();
        }
    }
}

PictureFile::PictureFile(const AssetSource& source, const std::string& path)
    : in_(source.probe(path, stamp_)) {}

PictureFile::~PictureFile() {
    if (in_)
        SDL_RWclose(in_);
}

std::optional<PictureSize> PictureFile::size() {
    // As much as a PNG header takes; a JPEG's size lies further on.
    unsigned char start[24];
    std::size_t got = in_ ? SDL_RWread(in_, start, 1, sizeof start) : 0;
    if (got >= 2 && start[0] == 0xff && start[1] == 0xd8)
        return jpegSize(in_);
    if (got != sizeof start)
        return std::nullopt;
    // The decoder reads a PNG to its end chunk; one cut short would only fail there, so it is
    // left to a decode at once, which says why.
    static constexpr unsigned char kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                               'N', 'D', 0xae, 0x42, 0x60, 0x82};
    unsigned char end[sizeof kEnd];
    if (stamp_.size < 8 + 25 + 12 ||
        !readAt(in_, stamp_.size - static_cast<long long>(sizeof end), end, sizeof end) ||
        !std::equal(end, end + sizeof end, kEnd))
        return std::nullopt;
    return pngSize(start);
}

SDL_Surface* decodePicture(const AssetSource& source, const std::string& path,
                           std::string& whyNot) {
    SDL_RWops* in = source.open(path);
    if (!in) {
        whyNot = "cannot open " + path;
        return nullptr;
    }
    // The name's extension tells the decoder the type, as it does for a file loaded by name.
    std::size_t dot = path.rfind('.');
    std::string type = dot == std::string::npos ? "" : path.substr(dot + 1);
    SDL_Surface* loaded = IMG_LoadTyped_RW(in, 1, type.c_str());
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
    parts().decoder.request(decode, std::move(done));
}

bool PictureDecode::ready() const {
    return parts().decoder.ready(*this);
}

SDL_Surface* PictureDecode::take() {
    return parts().decoder.take(*this);
}

void finishPictureDecodes() {
    parts().decoder.finish();
}

void rendererCreated(SDL_Renderer* renderer) {
    PictureState& s = parts().pictureState;
    s.renderers[renderer] = ++s.lastGeneration;
}

void rendererDestroyed(SDL_Renderer* renderer) {
    PictureState& s = parts().pictureState;
    // The renderer's copies go while it is still there to destroy them.
    Texture::releaseRetired(-1);
    s.renderers.erase(renderer);
    if (s.uploadRenderer == renderer)
        s.uploadRenderer = nullptr;
}

std::uint64_t rendererGeneration(SDL_Renderer* renderer) {
    const PictureState& s = parts().pictureState;
    auto it = s.renderers.find(renderer);
    return it == s.renderers.end() ? 0 : it->second;
}

void setPictureUploadRenderer(SDL_Renderer* renderer) {
    parts().pictureState.uploadRenderer = renderer;
}

SDL_Renderer* pictureUploadRenderer() {
    return parts().pictureState.uploadRenderer;
}

} // namespace hd
