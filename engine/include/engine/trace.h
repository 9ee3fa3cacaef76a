// Trace: JSON lines that describe what the game did, for scenario tests that
// read a run from outside. Every line carries the game time and frame number.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace hd::trace {

// Starts writing lines to a file (truncated); returns false, with the reason in `why`, if it
// cannot be opened or is no regular file.
bool open(const std::string& path, std::string& why);
// The same without the reason.
bool open(const std::string& path);
// Flushes and closes the file. False, with the reason in `why`, if any line since open could
// not be written (a full disk); the lines after the first failure may be missing.
bool close(std::string& why);
// The same, for callers that have no use for the answer.
void close();
// Whether lines are being written.
bool active();
// Sets the game time and frame that the following lines carry (the director calls it each frame).
void setClock(double seconds, long frame);
// Writes one line of a type with extra fields; main thread only.
void emit(const char* type, nlohmann::json fields = nlohmann::json::object());

} // namespace hd::trace
