// A child process writes to the store in a loop and reports each write once the store has
// acknowledged it; the test kills the child with SIGKILL at random moments, many times over,
// and checks after each kill that the store is sound and holds every acknowledged write.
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

// Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
std::string keyFor(int n) {
    return std::string("k").append(std::to_string(n));
}

std::string valueFor(int n) {
    return "value " + std::to_string(n) + std::string(n % 97, '.');
}

// Runs in the child: never returns (killed, or gives up after a while as a safety net).
[[noreturn]] void writeForever(const std::string& path, int ackFd) {
    KeyValueStore store;
    store.open(path);
    int n = store.getInt("count", 0);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        ++n;
        bool ok = store.setString(keyFor(n), valueFor(n)) && store.setInt("count", n) &&
                  store.setBool("odd", n % 2 == 1);
        if (!ok)
            _exit(3);
        if (::write(ackFd, &n, sizeof n) != sizeof n)
            _exit(4);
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

TEST(StoreKillTest, EveryAcknowledgedWriteSurvivesSigkill) {
    setLogToStderr(false);
    fs::path dir = fs::temp_directory_path() / ("hd-store-kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string path = (dir / "helping-day.db").string();

    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Mostly short lives, so kills land during opening and recovery as well as mid-write.
    std::uniform_int_distribution<int> lifeMicros(0, 40000);

    int acknowledged = 0;
    int lastCount = 0; // what the store held after the previous kill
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
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << status;
        for (int n; ::read(acks[0], &n, sizeof n) == sizeof n;)
            acknowledged = n;
        ::close(acks[0]);

        if (!fs::exists(path)) {
            // Killed before its first write created the file.
            ASSERT_EQ(acknowledged, 0);
            continue;
        }
        ASSERT_EQ(integrityCheck(path), "ok");
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        int count = store.getInt("count", 0);
        // The child went on from lastCount; past its last acknowledged write (or lastCount,
        // if it acknowledged none) at most one unacknowledged write may have landed.
        int base = std::max(acknowledged, lastCount);
        ASSERT_GE(count, base);
        ASSERT_LE(count, base + 1);
        lastCount = count;
        bool odd = store.getBool("odd", false);
        EXPECT_TRUE(odd == (count % 2 == 1) || odd == ((count - 1) % 2 == 1) || count == 0);
        // Every acknowledged value, checked in full on the last round and sampled before.
        int step = round == kRounds - 1 ? 1 : std::max(1, acknowledged / 200);
        for (int n = acknowledged; n >= 1; n -= step)
            ASSERT_EQ(store.getString(keyFor(n), "missing"), valueFor(n))
                << "write " << n << " was acknowledged and then lost";
        if (count > 0) {
            EXPECT_EQ(store.getString(keyFor(count), "missing"), valueFor(count));
        }
        for (auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos)
                << "a sound store was taken for a broken one";
    }
    EXPECT_GT(acknowledged, kRounds) << "the children hardly wrote anything";
    RecordProperty("acknowledged_writes", acknowledged);
    fs::remove_all(dir);
    setLogToStderr(true);
}

} // namespace
} // namespace hd
