/*
 * Downloads files into hidden partial files and moves each to its final name only once the whole
 * body has arrived with a 2xx status. createDownloadFileTask prepares the job on the calling
 * thread and submits it to the transfer worker, whose thread then runs the write callback and
 * finished. Outcomes return as closures on a task queue, which call the handlers if the downloader
 * still exists. Jobs and closures hold the core weakly, so neither keeps the downloader's state
 * alive. A job destroyed midway removes its own partial file; removeStalePartialDownloads collects
 * those an earlier process left.
 */
#include "engine/log.h"
#include "engine/net.h"
#include "engine/trace.h"
#include "net_transfer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hd {

// The downloader holds the lasting strong reference. A running delivery holds another, so when a
// handler destroys the downloader, the core and its worker live on until that delivery returns.
struct Downloader::Core {
    Core(Downloader& downloader, TaskQueue* queue, long maxParallel)
        : owner(&downloader), results(queue), worker(maxParallel) {}
    Downloader* owner;
    TaskQueue* results; // nullptr: the engine's main queue when a task is created
    net::TransferWorker worker;
};

namespace {

// Call it straight after the failing call, since a later library call may overwrite errno.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A partial file is named "." + final name + kPartialMark + the six letters or digits that
// mkstemp puts in place of kPartialSuffix.
constexpr std::string_view kPartialMark = ".part-";
constexpr std::string_view kPartialSuffix = "XXXXXX";

// For a.zip, ".a.zip.part-Ab12Cd" passes: the mark sits at 6 and six alphanumerics follow.
// Searching from the end copes with a final name that contains the mark itself, and mark < 2
// rejects names with nothing between the dot and the mark.
bool isPartialName(std::string_view name) {
    std::size_t mark = name.rfind(kPartialMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return false;
    std::string_view unique = name.substr(mark + kPartialMark.size());
    return unique.size() == kPartialSuffix.size() &&
           std::all_of(unique.begin(), unique.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Queues a task's outcome; the handler is looked up when it runs, and not at all once the
// downloader is gone.
void deliver(TaskQueue& results, std::weak_ptr<Downloader::Core> life, DownloadTask task,
             bool succeeded, DownloadError error, std::shared_ptr<net::InFlight> inFlight) {
    // Logged before queueing, so the failure is recorded even if the downloader is gone when the
    // closure runs.
    if (!succeeded)
        HD_LOGI("download", "%s -> %s failed: %s", task.requestURL.c_str(),
                task.storagePath.c_str(), error.message.c_str());
    results.post([life = std::move(life), task = std::move(task), succeeded,
                  error = std::move(error), inFlight = std::move(inFlight)] {
        auto core = life.lock();
        if (!core || !core->owner)
            return;
        // Copies, so a handler may replace the handlers or destroy the downloader.
        if (succeeded) {
            auto handler = core->owner->onTaskSuccess;
            if (handler)
                handler(task);
        } else {
            auto handler = core->owner->onTaskError;
            if (handler)
                handler(task, error);
        }
    });
}

// Owns the partial file from setUp until commit renames it or discard deletes it. The job passes
// whole from the creating thread to the worker, so its fields need no lock.
class DownloadJob : public net::TransferJob {
public:
    DownloadJob(DownloadTask task, TaskQueue& results, std::weak_ptr<Downloader::Core> life)
        : task_(std::move(task)), results_(results), life_(std::move(life)),
          inFlight_(std::make_shared<net::InFlight>()) {}

    ~DownloadJob() override { discard(); }

    // On false, error is filled in and the caller must report it through complete. The address is
    // configured first, so a refused one leaves nothing on disk.
    bool setUp(const DownloaderOptions& options, DownloadError& error) {
        net::TransferLimits limits{options.connectTimeoutSeconds, options.timeoutSeconds,
                                   options.maxFileBytes};
        maxBytes_ = options.maxFileBytes;
        if (!configure(task_.requestURL, limits, error.message)) {
            error.code = CURLE_FAILED_INIT;
            return false;
        }
        const std::string& path = task_.storagePath;
        auto slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A path ending in a slash gives an empty name.
        if (name.empty() || name == "." || name == "..") {
            error.code = -1;
            error.message = "destination is not a file name: " + path;
            return false;
        }
        // The slash stays in the folder: "dl/a.zip" gives "dl/" and a partial file such as
        // "dl/.a.zip.part-Ab12Cd".
        folder_ = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // The partial file lives beside the final one (same file system, so the rename is
        // atomic) under a hidden unique name, so parallel tasks never share one.
        temp_ = folder_ + "." + name + std::string(kPartialMark) + std::string(kPartialSuffix);
        // mkstemp writes the real name into temp_. On failure temp_ is emptied, so discard has
        // nothing to unlink.
        fd_ = mkstemp(temp_.data());
        if (fd_ < 0) {
            temp_.clear();
            error.code = -1;
            error.message = errnoText("cannot create the partial file");
            return false;
        }
        // mkstemp creates the file readable by its owner alone, and the rename would carry that
        // mode over to the final file.
        fchmod(fd_, 0644);
        CURLcode code = curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &DownloadJob::onData);
        if (code == CURLE_OK)
            code = curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        if (code != CURLE_OK) {
            error.code = code;
            error.message = curl_easy_strerror(code);
            return false;
        }
        return true;
    }

    // The flags are tested before result because a callback that returns short makes curl report
    // only a general write error. An empty message means success, so each failing branch must set
    // one.
    void finished(CURLcode result) override {
        DownloadError error;
        error.statusCode = responseCode();
        if (tooLong_) {
            error.code = CURLE_FILESIZE_EXCEEDED;
            error.message = "file longer than " + std::to_string(maxBytes_) + " bytes";
        } else if (writeFailed_) {
            error.code = -1;
            error.message = writeError_;
        } else if (result != CURLE_OK) {
            error.code = result;
            error.message = describe(result);
        } else if (error.statusCode < 200 || error.statusCode > 299) {
            // curl counts a 404 as a completed transfer, so its error page is already in the
            // partial file and must not be committed.
            error.code = CURLE_HTTP_RETURNED_ERROR;
            error.message = "HTTP status " + std::to_string(error.statusCode);
        } else if (!commit(error)) {
            error.code = -1;
        }
        bool succeeded = error.message.empty();
        // The partial file goes before anyone hears of the failure.
        if (!succeeded)
            discard();
        complete(succeeded, std::move(error));
    }

    // Call it once, as it gives away inFlight_. It also serves jobs whose setUp failed and that
    // never reach the worker.
    void complete(bool succeeded, DownloadError error) {
        // The count travels with the result, so it drops only once the handler has run.
        deliver(results_, life_, task_, succeeded, std::move(error), std::move(inFlight_));
    }

private:
    // Returning fewer bytes than were offered makes curl abort. With a limit of 100 and 90
    // written, a chunk of 10 fits, while one of 16 is refused whole.
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<DownloadJob*>(user);
        size_t bytes = size * count;
        if (self->written_ + bytes > self->maxBytes_) {
            self->tooLong_ = true;
            return 0;
        }
        size_t done = 0;
        // write may take only part of the chunk or be interrupted by a signal, so it is repeated
        // until all bytes are out.
        while (done < bytes) {
            ssize_t n = ::write(self->fd_, data + done, bytes - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                self->writeFailed_ = true;
                self->writeError_ = errnoText("cannot write the partial file");
                return 0;
            }
            done += static_cast<size_t>(n);
        }
        self->written_ += bytes;
        return bytes;
    }

    // Makes the complete file durable and moves it under its final name.
    bool commit(DownloadError& error) {
        // Flushed before the rename; otherwise a crash could leave the final name on a file whose
        // data never reached the disk.
        if (fsync(fd_) != 0) {
            error.message = errnoText("cannot flush the file");
            return false;
        }
        int fd = fd_;
        // Cleared before the close, whatever that returns, so discard cannot close a number
        // another thread may have been given since.
        fd_ = -1;
        if (::close(fd) != 0) {
            error.message = errnoText("cannot close the file");
            return false;
        }
        // Replaces an existing file in one step; until here the old one is untouched.
        if (std::rename(temp_.c_str(), task_.storagePath.c_str()) != 0) {
            error.message = errnoText("cannot move the file into place");
            return false;
        }
        temp_.clear();
        // The rename itself is only durable once the folder is flushed.
        int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        // A folder that cannot be opened does not fail the task, since the file is already in
        // place.
        if (dir >= 0) {
            fsync(dir);
            ::close(dir);
        }
        return true;
    }

    // Can run twice, from finished and again from the destructor; the cleared fields make the
    // second call do nothing.
    void discard() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        temp_.clear();
    }

    DownloadTask task_;
    // Held by reference, so the queue must outlive the jobs.
    TaskQueue& results_;
    std::weak_ptr<Downloader::Core> life_;
    std::shared_ptr<net::InFlight> inFlight_;
    std::string folder_;
    std::string temp_;
    int fd_ = -1;
    std::size_t maxBytes_ = 0;
    std::size_t written_ = 0;
    bool tooLong_ = false;
    bool writeFailed_ = false;
    std::string writeError_;
};

} // namespace

// Goes by name and file type alone, so a running download's partial file matches too: call it
// before downloads into this folder start. Subfolders are not searched, and a folder that cannot
// be opened gives 0.
int removeStalePartialDownloads(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one file that cannot be examined or removed does not end the
        // walk.
        std::error_code typeError;
        if (!isPartialName(it->path().filename().string()) ||
            it->symlink_status(typeError).type() != fs::file_type::regular)
            continue;
        if (fs::remove(it->path(), typeError))
            ++removed;
    }
    if (removed > 0)
        HD_LOGI("download", "removed %d partial files left by an earlier run in %s", removed,
                folder.c_str());
    return removed;
}

Downloader::Downloader(const DownloaderOptions& options) : options_(options) {
    initNetworking();
    core_ = std::make_shared<Core>(*this, nullptr, options.maxParallel);
}

Downloader::Downloader(const DownloaderOptions& options, TaskQueue& results) : options_(options) {
    initNetworking();
    core_ = std::make_shared<Core>(*this, &results, options.maxParallel);
}

Downloader::~Downloader() {
    // Handlers are plain members: a delivery that started before this point holds the core,
    // but reads them through owner, so drop it first.
    core_->owner = nullptr;
    // Unless a delivery still holds the core, this joins the worker thread and destroys unfinished
    // jobs without calling a handler.
    core_.reset();
}

// Call it on the main thread, as the worker starts its thread without a lock. While networking is
// shut down the task is dropped and no handler runs.
void Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier) {
    trace::emit("download", {{"url", url}, {"path", storagePath}});
    auto job =
        std::make_unique<DownloadJob>(DownloadTask{identifier, url, storagePath},
                                      core_->results ? *core_->results : mainTaskQueue(), core_);
    DownloadError error;
    if (!job->setUp(options_, error)) {
        job->complete(false, std::move(error));
        return;
    }
    core_->worker.submit(std::move(job));
}

} // namespace hd
