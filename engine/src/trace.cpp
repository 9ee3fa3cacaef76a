#include "engine/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hd::trace {
namespace {

FILE* g_file = nullptr;
double g_time = 0;
long g_frame = 0;
// Why a line could not be written, from the first failure on; empty while all is well.
std::string g_error;

void noteFailure() {
    if (g_error.empty())
        g_error = std::strerror(errno);
}

} // namespace

bool open(const std::string& path) {
    close();
    g_file = std::fopen(path.c_str(), "w");
    return g_file != nullptr;
}

bool close(std::string& why) {
    if (g_file) {
        if (std::fclose(g_file) != 0)
            noteFailure();
        g_file = nullptr;
    }
    why = g_error;
    g_error.clear();
    return why.empty();
}

void close() {
    std::string ignored;
    close(ignored);
}

bool active() {
    return g_file != nullptr;
}

void setClock(double seconds, long frame) {
    g_time = seconds;
    g_frame = frame;
}

void emit(const char* type, nlohmann::json fields) {
    if (!g_file)
        return;
    nlohmann::json line = {{"t", g_time}, {"frame", g_frame}, {"type", type}};
    for (auto& [key, value] : fields.items())
        line[key] = value;
    // Replacement of invalid UTF-8 keeps a stray byte from a server from breaking the file.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (std::fputs(text.c_str(), g_file) == EOF || std::fputc('\n', g_file) == EOF ||
        std::fflush(g_file) == EOF)
        noteFailure();
}

} // namespace hd::trace
