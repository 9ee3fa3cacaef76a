// Platform log: tagged printf-style lines at priorities. On the desktop they go
// to stderr; a scenario run redirects them into its trace. Never shown to players.
#pragma once

#include <functional>
#include <string_view>

namespace hd {

enum class LogPriority { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view text)>;

// Writes one formatted line with a tag at a priority.
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Adds a sink that receives every line after stderr does; returns its id.
int addLogSink(LogSink sink);
// Removes a sink added before (nothing once its engine is gone).
void removeLogSink(int id);
// Turns the stderr copy on or off (tests keep their output quiet).
void setLogToStderr(bool enabled);
// From now on the engine's lines reach stderr through a writer thread of their own, so a
// terminal or pipe that takes them slowly holds up no thread that logs; beyond 4,096 lines
// waiting, lines are dropped and their number said. A game's run starts it; the thread is
// started by the caller, so make it from a thread of ordinary priority.
void writeStderrInBackground();
// Waits (at most half a second) until the writer thread has written every line waiting: for a
// process about to end at once, without the engine's end.
void flushStderr();

} // namespace hd

#define HD_LOGD(tag, ...) ::hd::logPrint(::hd::LogPriority::Debug, tag, __VA_ARGS__)
#define HD_LOGI(tag, ...) ::hd::logPrint(::hd::LogPriority::Info, tag, __VA_ARGS__)
#define HD_LOGW(tag, ...) ::hd::logPrint(::hd::LogPriority::Warn, tag, __VA_ARGS__)
#define HD_LOGE(tag, ...) ::hd::logPrint(::hd::LogPriority::Error, tag, __VA_ARGS__)
