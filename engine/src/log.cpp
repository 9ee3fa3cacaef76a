#include "engine/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hd {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool toStderr = true;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* priorityName(LogPriority p) {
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

} // namespace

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
    std::vector<std::pair<int, LogSink>> sinks;
    bool toStderr;
    {
        std::lock_guard lock(state().mutex);
        sinks = state().sinks;
        toStderr = state().toStderr;
    }
    if (toStderr)
        std::fprintf(stderr, "%s/%s: %s\n", priorityName(priority), tag, text.c_str());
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
    std::lock_guard lock(state().mutex);
    std::erase_if(state().sinks, [id](auto& entry) { return entry.first == id; });
}

void setLogToStderr(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().toStderr = enabled;
}

} // namespace hd
