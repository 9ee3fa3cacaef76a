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
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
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

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Sides beyond this are refused by libpng and take no part in any limit arithmetic.
constexpr uint32_t kLargestSide = 1000000;
// A renderer that gives no largest texture side is taken to manage this much.
constexpr int kDefaultSide = 8192;
// 4096 x 4096: 64 MiB of pixels, ten times the game's largest picture.
constexpr long long kPixelBudget = 4096LL * 4096;

PictureHeader sized(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0)
        return {PictureHeader::Kind::Damaged, {}, "its header gives an empty size"};
    return {PictureHeader::Kind::Sized,
            {static_cast<int>(std::min(width, kLargestSide + 1)),
             static_cast<int>(std::min(height, kLargestSide + 1))},
            {}};
}

PictureHeader damaged(std::string why) {
    return {PictureHeader::Kind::Damaged, {}, std::move(why)};
}

enum class PngChunks {
    Whole,    // every chunk fits in the file, up to the end chunk
    CutShort, // the file ends before the end chunk
    Overrun,  // a chunk's length runs past the end of the file
    TooMany,  // more chunks than are walked; left to the decoder
};

// Walks a PNG's chunks by their lengths alone (no data read, no checksum) to its end chunk.
// libpng believes a chunk's length and would read and checksum that much, however little of
// the file is left. Bounded by the number of chunks it looks at.
PngChunks walkPngChunks(SDL_RWops* in, long long fileSize) {
    constexpr int kMostChunks = 100000;
    long long at = 8;
    for (int chunks = 0; chunks < kMostChunks; ++chunks) {
        unsigned char chunk[8];
        if (at + 12 > fileSize || !readAt(in, at, chunk, sizeof chunk))
            return PngChunks::CutShort;
        uint32_t length = bigEndian32(chunk);
        if (length > 0x7fffffffu || at + 12 + static_cast<long long>(length) > fileSize)
            return PngChunks::Overrun;
        if (std::string_view(reinterpret_cast<const char*>(chunk + 4), 4) == "IEND")
            return PngChunks::Whole;
        at += 12 + static_cast<long long>(length);
    }
    return PngChunks::TooMany;
}

// The markers after the start-of-image marker, up to the first start-of-frame, which holds
// the size.
PictureHeader jpegSize(SDL_RWops* fd) {
    const PictureHeader noFrame = damaged("no frame header among the JPEG's markers");
    long long at = 2;
    for (int markers = 0; markers < 1000; ++markers) {
        unsigned char marker[2];
        if (!readAt(fd, at, marker, 2) || marker[0] != 0xff)
            return noFrame;
        ++at;
        // Any number of fill bytes may stand before the marker's code.
        while (marker[1] == 0xff)
            if (!readAt(fd, ++at, marker + 1, 1))
                return noFrame;
        unsigned char code = marker[1];
        ++at;
        // Markers without a length: start of image, the temporary marker and the restarts.
        if (code == 0xd8 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        unsigned char segment[7]; // length, then for a frame: precision, height, width
        if (!readAt(fd, at, segment, 2) || bigEndian16(segment) < 2)
            return noFrame;
        bool startOfFrame =
            code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (startOfFrame) {
            if (!readAt(fd, at, segment, sizeof segment))
                return noFrame;
            // A height of 0 is given later in the stream, which the decoder does not support.
            return sized(static_cast<uint32_t>(bigEndian16(segment + 5)),
                         static_cast<uint32_t>(bigEndian16(segment + 3)));
        }
        at += bigEndian16(segment);
    }
    return noFrame;
}

} // namespace

DecodePool::DecodePool(TaskQueue& results, FrameGate& gate) : results_(results), gate_(gate) {}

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
    // Nobody has started: decoding here is quicker than waiting for a free worker. A worker
    // left in the idle class runs only when nothing else wants a core, so it is not waited
    // for either: its pixels are thrown away when it ends.
    if (decode.state_ == PictureDecode::State::Idle ||
        decode.state_ == PictureDecode::State::Queued ||
        (decode.state_ == PictureDecode::State::Running && !runAtNormalPriority(decode.worker_))) {
        decode.state_ = PictureDecode::State::Running;
        decode.worker_ = 0;
        decode.done_ = nullptr;
        lock.unlock();
        SDL_Surface* surface = decodePicture(*decode.source_, decode.path_, decode.whyNot_);
        lock.lock();
        decode.state_ = PictureDecode::State::Done;
        return surface;
    }
    // The frame waits for the worker, so the worker may have the cores meanwhile.
    bool frameWorks = gate_.closed();
    gate_.open();
    finished_.wait(lock, [&] { return decode.state_ == PictureDecode::State::Done; });
    if (frameWorks)
        gate_.close();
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
    gate_.open();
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
        SDL_Surface* surface = decodePicture(*decode->source_, decode->path_, whyNot, &gate_);
        lock.lock();
        --running_;
        if (decode->worker_ != self) {
            // The main thread took the decode over and has its own pixels.
            finished_.notify_all();
            lock.unlock();
            if (surface)
                SDL_FreeSurface(surface);
            decode.reset();
            lock.lock();
            continue;
        }
        decode->result_ = surface;
        decode->whyNot_ = std::move(whyNot);
        decode->state_ = PictureDecode::State::Done;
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

PictureHeader PictureFile::header() {
    // As much as a PNG header takes; a JPEG's size lies further on.
    unsigned char start[24];
    std::size_t got = in_ ? SDL_RWread(in_, start, 1, sizeof start) : 0;
    if (got >= 2 && start[0] == 0xff && start[1] == 0xd8)
        return jpegSize(in_);
    if (got == sizeof start && start[0] == 'B' && start[1] == 'M') {
        // A bitmap is decoded at once, but what its header claims is checked before that.
        unsigned char info[8];
        if (readAt(in_, 18, info, sizeof info)) {
            auto little = [](const unsigned char* p) {
                return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) |
                                            (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
            };
            long long w = std::llabs(little(info)), h = std::llabs(little(info + 4));
            return {PictureHeader::Kind::Unknown,
                    {static_cast<int>(std::min<long long>(w, kLargestSide + 1)),
                     static_cast<int>(std::min<long long>(h, kLargestSide + 1))},
                    {}};
        }
        return {};
    }
    if (got < sizeof kPngSignature || !std::equal(start, start + 8, kPngSignature))
        return {};
    // Every valid PNG starts with its header chunk; libpng would only find that out after
    // reading, and checksumming, whatever chunk length the bytes there happen to give.
    if (got != sizeof start || bigEndian32(start + 8) != 13 ||
        std::string_view(reinterpret_cast<const char*>(start + 12), 4) != "IHDR")
        return damaged("no header chunk after the PNG signature");
    // The decoder reads a PNG to its end chunk; one cut short would only fail there, after
    // decoding all there is, so it is refused here.
    static constexpr unsigned char kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                               'N', 'D', 0xae, 0x42, 0x60, 0x82};
    unsigned char end[sizeof kEnd];
    bool endsInEndChunk =
        stamp_.size >= 8 + 25 + 12 &&
        readAt(in_, stamp_.size - static_cast<long long>(sizeof end), end, sizeof end) &&
        std::equal(end, end + sizeof end, kEnd);
    if (!endsInEndChunk && walkPngChunks(in_, stamp_.size) != PngChunks::Whole)
        return damaged("the PNG is cut short before its end chunk");
    return sized(bigEndian32(start + 16), bigEndian32(start + 20));
}

PictureLimits pictureLimits() {
    PictureLimits limits{kDefaultSide, kPixelBudget};
    SDL_RendererInfo info{};
    if (SDL_Renderer* renderer = pictureUploadRenderer();
        renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0)
        limits.side = std::min(info.max_texture_width, info.max_texture_height);
    return limits;
}

bool withinLimits(PictureSize size, const PictureLimits& limits, std::string& why) {
    char text[160];
    if (size.width > limits.side || size.height > limits.side) {
        std::snprintf(text, sizeof text, "it is %dx%d, over the largest side of %d pixels",
                      size.width, size.height, limits.side);
    } else if (static_cast<long long>(size.width) * size.height > limits.pixels) {
        std::snprintf(text, sizeof text, "it is %dx%d, over the budget of %lld pixels", size.width,
                      size.height, limits.pixels);
    } else {
        return true;
    }
    why = text;
    return false;
}

namespace {

SDL_RWops* gatedInner(SDL_RWops* gated) {
    return static_cast<SDL_RWops*>(gated->hidden.unknown.data1);
}

// A file whose every read first passes a worker's frame gate; closing it closes the file.
SDL_RWops* withGatedReads(SDL_RWops* in, FrameGate* gate) {
    SDL_RWops* gated = gate ? SDL_AllocRW() : nullptr;
    if (!gated)
        return in;
    gated->type = SDL_RWOPS_UNKNOWN;
    gated->hidden.unknown.data1 = in;
    gated->hidden.unknown.data2 = gate;
    gated->size = [](SDL_RWops* c) { return SDL_RWsize(gatedInner(c)); };
    gated->seek = [](SDL_RWops* c, Sint64 offset, int whence) {
        return SDL_RWseek(gatedInner(c), offset, whence);
    };
    gated->read = [](SDL_RWops* c, void* into, size_t size, size_t count) {
        static_cast<FrameGate*>(c->hidden.unknown.data2)->pass();
        return SDL_RWread(gatedInner(c), into, size, count);
    };
    gated->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t {
        SDL_SetError("a picture being decoded is not written");
        return 0;
    };
    gated->close = [](SDL_RWops* c) {
        int result = SDL_RWclose(gatedInner(c));
        SDL_FreeRW(c);
        return result;
    };
    return gated;
}

} // namespace

SDL_Surface* decodePicture(const AssetSource& source, const std::string& path, std::string& whyNot,
                           FrameGate* gate) {
    SDL_RWops* in = source.open(path);
    if (!in) {
        whyNot = "cannot open " + path;
        return nullptr;
    }
    in = withGatedReads(in, gate);
    // A chunk length beyond the file would have the decoder read and checksum as much.
    unsigned char signature[sizeof kPngSignature];
    if (readAt(in, 0, signature, sizeof signature) &&
        std::equal(signature, signature + sizeof signature, kPngSignature) &&
        walkPngChunks(in, SDL_RWsize(in)) == PngChunks::Overrun) {
        SDL_RWclose(in);
        whyNot = "a chunk of the PNG runs past the end of the file";
        return nullptr;
    }
    SDL_RWseek(in, 0, RW_SEEK_SET);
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
    bool opaque = !SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format) &&
                  !SDL_HasColorKey(loaded);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted)
        whyNot = SDL_GetError();
    else
        SDL_SetSurfaceBlendMode(converted, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
