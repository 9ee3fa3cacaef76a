// For the window benches: with no display, the same command again under a virtual X server.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

// Execs argv under xvfb-run when there is no display and `marker` is not yet set in the
// environment (it is set for the run under the virtual server); returns otherwise, and on a
// failed exec says why and returns false.
inline bool rerunUnderXvfbWithoutDisplay(int argc, char** argv, const char* marker) {
    const char* display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv(marker))
        return true;
    setenv(marker, "1", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                            const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x800x24")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return false;
}
