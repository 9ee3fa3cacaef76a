// Running a helper program (the voice, the pitch shift, the encoder, the recognizer) with no
// shell between, so no text can change what runs. Header-only, so the asset tests run the
// recognizer the same way.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hd::assetgen {

// Runs a program with arguments, its standard output into a file (discarded unless given);
// an error text, empty when it exited with 0.
inline std::string runProgram(const std::vector<std::string>& argv,
                              const std::string& output = "/dev/null") {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return "cannot start " + argv[0] + ": " + std::strerror(rc);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return "cannot wait for " + argv[0];
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return argv[0] + " failed (status " + std::to_string(status) + ")";
    return "";
}

} // namespace hd::assetgen
