#include "engine/log.h"

#include "background_work.h"
#include "engine_parts.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace hd {
namespace {

LogState& state() {
    return parts().log;
}

[[maybe_unused]] const char* priorityName(LogPriority p) {
    switch (p) {
    case LogPriority::Debug:
        return "D";
    case LogPriority::Info:
        return "I";
    case LogPriority::Warn:
        return "W";
    case LogPriority::Error:
        return "E";
    }
    return "?";
}

#if !defined(__ANDROID__)
void writeAll(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nowhere to write to: the line is lost, as fprintf would lose it
        done += static_cast<std::size_t>(n);
    }
}

// How long the writer lets a burst of lines gather before it writes them.
constexpr std::chrono::milliseconds kBurstGathering{2};

void runStderrWriter(StderrWriter& w) {
    yieldToFrames();
    std::unique_lock lock(w.mutex);
    for (;;) {
        w.wake.wait(lock, [&] { return w.stopping || !w.waiting.empty(); });
        if (w.waiting.empty())
            return;
        // Lines come in bursts (a scene's build logs dozens in one frame): the rest of the
        // burst is let in before the write, so it takes one wake and one write.
        w.wake.wait_for(lock, kBurstGathering, [&] { return w.stopping || w.flushing; });
        std::deque<std::string> lines;
        lines.swap(w.waiting);
        std::size_t dropped = std::exchange(w.dropped, 0);
        w.writing = true;
        lock.unlock();
        std::string batch;
        for (const std::string& line : lines)
            batch += line;
        if (dropped > 0) {
            batch += "W/log: ";
            batch += std::to_string(dropped);
            batch += " lines were dropped: stderr did not take them in time\n";
        }
        writeAll(batch);
        lock.lock();
        w.writing = false;
        w.written.notify_all();
    }
}

// Hands a line to the engine's writer thread; false when there is none.
bool queueForStderr(std::string line) {
    Engine* engine = Engine::currentOrNull();
    if (!engine)
        return false;
    StderrWriter& w = engine->parts().log.stderrWriter;
    bool first;
    {
        std::lock_guard lock(w.mutex);
        if (w.stopping || !w.thread.joinable())
            return false;
        first = w.waiting.empty() && w.dropped == 0;
        if (w.waiting.size() >= StderrWriter::kMaxWaiting)
            ++w.dropped;
        else
            w.waiting.push_back(std::move(line));
    }
    // The writer takes every line waiting at once, so only the first of a burst wakes it:
    // waking it for each of the two dozen lines a scene's build logs cost the frame more
    // than formatting them.
    if (first)
        w.wake.notify_one();
    return true;
}

#endif

// The platform's log: stderr on the desktop, the system log under the game's name on Android.
void writePlatformLog(LogPriority priority, const char* tag, const std::string& text) {
#if defined(__ANDROID__)
    static constexpr int kPriorities[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN,
                                          ANDROID_LOG_ERROR};
    Engine* engine = Engine::currentOrNull();
    __android_log_print(kPriorities[static_cast<int>(priority)],
                        engine ? engine->def().logTag.c_str() : "engine", "%s: %s", tag,
                        text.c_str());
#else
    std::string line = priorityName(priority);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    line += '\n';
    // Before the engine's writer starts (and after it ends) a line is written at once.
    if (!queueForStderr(line)) {
        std::fflush(stderr);
        writeAll(line);
    }
#endif
}

} // namespace

StderrWriter::~StderrWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
}

void flushStderr() {
#if !defined(__ANDROID__)
    Engine* engine = Engine::currentOrNull();
    if (!engine)
        return;
    StderrWriter& w = engine->parts().log.stderrWriter;
    std::unique_lock lock(w.mutex);
    if (!w.thread.joinable())
        return;
    w.flushing = true;
    w.wake.notify_one();
    w.written.wait_for(lock, std::chrono::milliseconds(500),
                       [&] { return w.waiting.empty() && w.dropped == 0 && !w.writing; });
    w.flushing = false;
#endif
}

void writeStderrInBackground() {
#if !defined(__ANDROID__)
    StderrWriter& w = parts().log.stderrWriter;
    std::lock_guard lock(w.mutex);
    if (!w.thread.joinable() && !w.stopping)
        w.thread = std::thread([&w] { runStderrWriter(w); });
#endif
}

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text =
        n < 0 ? std::string() : std::string(buffer, std::min<size_t>(n, sizeof buffer - 1));

    // Sinks may log themselves (a trace writer reporting a full disk), so call
    // them on a copy taken outside the lock.
    // Before there is an engine (the native entry's first line) only the platform log hears.
    std::vector<std::pair<int, LogSink>> sinks;
    bool toStderr = true;
    if (Engine* engine = Engine::currentOrNull()) {
        LogState& log = engine->parts().log;
        std::lock_guard lock(log.mutex);
        sinks = log.sinks;
        toStderr = log.toStderr;
    }
    if (toStderr)
        writePlatformLog(priority, tag, text);
    for (auto& [id, sink] : sinks)
        sink(priority, tag, text);
}

int addLogSink(LogSink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    // Sinks go with their engine; one removed after it has nothing left to remove.
    Engine* engine = Engine::currentOrNull();
    if (!engine)
        return;
    LogState& log = engine->parts().log;
    std::lock_guard lock(log.mutex);
    std::erase_if(log.sinks, [id](auto& entry) { return entry.first == id; });
}

void setLogToStderr(bool enabled) {
    Engine* engine = Engine::currentOrNull();
    if (!engine)
        return;
    LogState& log = engine->parts().log;
    std::lock_guard lock(log.mutex);
    log.toStderr = enabled;
}

} // namespace hd
