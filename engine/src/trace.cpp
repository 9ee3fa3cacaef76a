/*
 * Writes events as JSON objects, one per line, to a file held in shared state. Each carries the
 * time and frame last given to setClock. emit reports no failure itself; the first error waits
 * until close hands it over.
 */
#include "engine/trace.h"

#include "engine/files.h"
#include "engine_parts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hd::trace {
namespace {

TraceState& state() {
    return parts().trace;
}

// Reads errno, so it must directly follow the failing call; a later error doesn't replace the
// first.
void noteFailure() {
    if (state().error.empty())
        state().error = std::strerror(errno);
}

} // namespace

// Closes a file still open and discards its error; call close(why) beforehand to learn it.
bool open(const std::string& path, std::string& why) {
    close();
    state().file = files::openOutput(path, why);
    return state().file != nullptr;
}

bool open(const std::string& path) {
    std::string why;
    return open(path, why);
}

bool close(std::string& why) {
    if (state().file) {
        if (std::fclose(state().file) != 0)
            noteFailure();
        // Cleared even when fclose fails, since the stream is unusable afterwards.
        state().file = nullptr;
    }
    why = state().error;
    state().error.clear();
    return why.empty();
}

void close() {
    std::string ignored;
    close(ignored);
}

bool active() {
    return state().file != nullptr;
}

void setClock(double seconds, long frame) {
    state().time = seconds;
    state().frame = frame;
}

void emit(const char* type, nlohmann::json fields) {
    if (!state().file)
        return;
    nlohmann::json line = {{"t", state().time}, {"frame", state().frame}, {"type", type}};
    // A field named t, frame or type replaces the value set above.
    for (auto& [key, value] : fields.items())
        line[key] = value;
    // Replacement of invalid UTF-8 keeps a stray byte from a server from breaking the file.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (std::fputs(text.c_str(), state().file) == EOF || std::fputc('\n', state().file) == EOF ||
        std::fflush(state().file) == EOF)
        noteFailure();
}

} // namespace hd::trace
