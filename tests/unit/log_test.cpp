#include "engine/log.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

class LogTest : public hdtest::EngineTest {};

// A stderr that takes nothing (a pipe nobody reads, already full, as a paused terminal) must not
// hold the thread that logs: lines wait for the writer thread, those beyond what it keeps are
// dropped and said to be, and what it kept arrives in order once stderr takes it again.
TEST_F(LogTest, AStderrThatTakesNothingHoldsNoThreadThatLogs) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '\n');
    while (::write(pipeEnds[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(pipeEnds[1], F_SETFL, 0);
    std::fflush(stderr);
    int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    hd::setLogToStderr(true);
    hd::writeStderrInBackground();

    // At most two queues full are kept: the batch the writer is stuck on and the one after it.
    const int lines = 3 * 4096;
    std::atomic<bool> logged{false};
    std::thread logger([&] {
        for (int i = 0; i < lines; ++i)
            HD_LOGI("test", "line %d", i);
        logged = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!logged && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool loggedInTime = logged;

    std::string got;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    });
    logger.join();
    hdtest::endEngine(); // the writer writes what waits, then ends
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(pipeEnds[1]);
    reader.join();
    ::close(pipeEnds[0]);

    EXPECT_TRUE(loggedInTime) << "logging waited for stderr";
    std::istringstream in(got);
    int previous = -1, seen = 0, droppedNotes = 0;
    for (std::string line; std::getline(in, line);) {
        int number = 0;
        if (std::sscanf(line.c_str(), "I/test: line %d", &number) == 1) {
            EXPECT_GT(number, previous) << "lines out of order";
            previous = number;
            ++seen;
        } else if (line.find("lines were dropped") != std::string::npos) {
            ++droppedNotes;
        }
    }
    EXPECT_GE(seen, 4096) << "every line it kept arrives";
    EXPECT_LT(seen, lines) << "a stderr that took nothing cannot have taken every line";
    EXPECT_GE(droppedNotes, 1) << "the dropped lines are said to be";
}

// The writer is woken only by the first line of a burst: every line must still reach stderr
// soon, whether it comes alone, in a burst, or while the writer is busy with the last one.
TEST_F(LogTest, EveryLineReachesStderrSoonAloneOrInABurst) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(stderr);
    int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    hd::setLogToStderr(true);
    hd::writeStderrInBackground();

    std::string got;
    // Reads what has arrived until `text` has, or a second has passed.
    auto arrives = [&](const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        char buffer[4096];
        while (got.find(text) == std::string::npos) {
            ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    };
    int number = 0;
    for (int burst : {1, 1, 3, 1, 40, 1, 2}) {
        for (int i = 0; i < burst; ++i)
            HD_LOGI("test", "line %d.", number++);
        std::string last = "line " + std::to_string(number - 1) + ".";
        EXPECT_TRUE(arrives(last)) << last << " did not arrive";
    }
    // A line logged while the writer may be in the middle of writing the one before.
    for (int i = 0; i < 20; ++i) {
        HD_LOGI("test", "line %d.", number++);
        std::this_thread::sleep_for(std::chrono::microseconds(100 * i));
    }
    std::string last = "line " + std::to_string(number - 1) + ".";
    EXPECT_TRUE(arrives(last)) << last << " did not arrive";

    hdtest::endEngine();
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(pipeEnds[1]);
    ::close(pipeEnds[0]);
    std::istringstream in(got);
    int expected = 0;
    for (std::string line; std::getline(in, line);) {
        if (std::sscanf(line.c_str(), "I/test: line %d.", &number) == 1) {
            EXPECT_EQ(number, expected++) << "lines lost or out of order";
        }
    }
    EXPECT_EQ(expected, 1 + 1 + 3 + 1 + 40 + 1 + 2 + 20);
}

} // namespace
