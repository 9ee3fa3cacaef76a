// A child process writes to the store in a steady stream and reports each write, with the
// time, once the store has taken it; the test kills the child with SIGKILL at random
// moments, many times over, and checks after each kill that the store is sound, that what
// reached the disk is a prefix of what was written (writes land in order), and that no
// write older than the store's bound for reaching the disk was lost.
#include "engine/log.h"
#include "engine/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hd {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A write reaches the disk within 100 ms of being made (it usually takes a few); the rest
// is room for a loaded test machine to schedule the writer and for its disk to stall.
constexpr auto kBound = std::chrono::milliseconds(100 + 150);

// Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
std::string keyFor(int n) {
    return std::string("k").append(std::to_string(n));
}

std::string valueFor(int n) {
    return "value " + std::to_string(n) + std::string(n % 97, '.');
}

struct Ack {
    int n;
    Clock::rep at; // steady clock ticks: the same clock in parent and child
};

// Runs in the child: never returns (killed, or gives up after a while as a safety net).
[[noreturn]] void writeForever(const std::string& path, int ackFd) {
    KeyValueStore store;
    store.open(path);
    int n = store.getInt("count", 0);
    auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp) {
        ++n;
        bool ok = store.setString(keyFor(n), valueFor(n)) && store.setInt("count", n) &&
                  store.setBool("odd", n % 2 == 1) && store.setInt("last", n);
        if (!ok)
            _exit(3);
        Ack ack{n, Clock::now().time_since_epoch().count()};
        if (::write(ackFd, &ack, sizeof ack) != sizeof ack)
            _exit(4);
        // Far faster than a game writes, yet a stream rather than one endless burst.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    _exit(0);
}

std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

TEST(StoreKillTest, TheDiskHoldsAnOrderedPrefixMissingNothingOlderThanTheBound) {
    setLogToStderr(false);
    fs::path dir = fs::temp_directory_path() / ("hd-store-kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string path = (dir / "helping-day.db").string();

    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Mostly short lives, so kills land during opening and recovery as well as mid-write.
    std::uniform_int_distribution<int> lifeMicros(0, 150000);

    int acknowledged = 0;
    int lastCount = 0; // what the store held after the previous kill
    double oldestLostMs = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            writeForever(path, acks[1]);
        }
        ::close(acks[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(lifeMicros(rng)));
        auto killedAt = Clock::now();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << status;
        std::vector<Ack> seen;
        for (Ack ack; ::read(acks[0], &ack, sizeof ack) == sizeof ack;)
            seen.push_back(ack);
        ::close(acks[0]);
        if (!seen.empty())
            acknowledged = seen.back().n;

        if (!fs::exists(path)) {
            // Killed before its first write created the file.
            ASSERT_EQ(acknowledged, 0);
            continue;
        }
        ASSERT_EQ(integrityCheck(path), "ok");
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        int count = store.getInt("count", 0);
        // What one check found on the disk is there for good; past the last write the child
        // acknowledged, at most the one it was making may have landed.
        ASSERT_GE(count, lastCount);
        ASSERT_LE(count, std::max(acknowledged, lastCount) + 1);
        lastCount = count;
        // In order: the writes after count=n stop before count=n+1.
        if (count > 0) {
            int last = store.getInt("last", 0);
            EXPECT_TRUE(last == count || last == count - 1) << "last " << last;
            EXPECT_EQ(store.getString(keyFor(count), "missing"), valueFor(count));
        }
        EXPECT_FALSE(store.contains(keyFor(count + 2)))
            << "a later write landed before an earlier one";
        for (const Ack& ack : seen) {
            if (ack.n <= count)
                continue;
            auto age = killedAt - Clock::time_point(Clock::duration(ack.at));
            double ms = std::chrono::duration<double, std::milli>(age).count();
            oldestLostMs = std::max(oldestLostMs, ms);
            EXPECT_LT(age, kBound) << "write " << ack.n << " was made " << ms
                                   << " ms before the kill and never reached the disk";
        }
        // Every value up to count, checked in full on the last round and sampled before.
        int step = round == kRounds - 1 ? 1 : std::max(1, count / 200);
        for (int n = count; n >= 1; n -= step)
            ASSERT_EQ(store.getString(keyFor(n), "missing"), valueFor(n))
                << "write " << n << " is missing below the count on the disk";
        for (auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos)
                << "a sound store was taken for a broken one";
    }
    EXPECT_GT(lastCount, kRounds) << "the children hardly wrote anything";
    RecordProperty("writes_on_disk", lastCount);
    RecordProperty("oldest_lost_write_ms", std::to_string(oldestLostMs));
    fs::remove_all(dir);
    setLogToStderr(true);
}

} // namespace
} // namespace hd
