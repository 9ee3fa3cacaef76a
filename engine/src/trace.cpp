#include "engine/trace.h"

#include <cstdio>

namespace hd::trace {
namespace {

FILE* g_file = nullptr;
double g_time = 0;
long g_frame = 0;

} // namespace

bool open(const std::string& path) {
    close();
    g_file = std::fopen(path.c_str(), "w");
    return g_file != nullptr;
}

void close() {
    if (g_file) {
        std::fclose(g_file);
        g_file = nullptr;
    }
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
    std::fputs(text.c_str(), g_file);
    std::fputc('\n', g_file);
    std::fflush(g_file);
}

} // namespace hd::trace
