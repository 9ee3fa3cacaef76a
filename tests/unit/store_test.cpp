// The persistent key-value store: typed values with defaults, keys and values that look
// like SQL, survival across reopening, and recovery from files that are not a sound store.
#include "engine/log.h"
#include "engine/store.h"
#include "engine/trace.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace hd {
namespace {

namespace fs = std::filesystem;

using hdtest::testName;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() / ("hd-store-" + std::to_string(getpid()) + "-" + testName());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "helping-day.db").string();
        logSink = addLogSink([this](LogPriority, std::string_view, std::string_view text) {
            logLines.emplace_back(text);
        });
        setLogToStderr(false);
    }
    void TearDown() override {
        setLogToStderr(true);
        removeLogSink(logSink);
        fs::remove_all(dir);
    }

    // Files in the folder other than the store itself and its WAL companions.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(dir)) {
            auto name = entry.path().filename().string();
            if (name.find(".broken-") != std::string::npos &&
                name.find("-wal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir;
    std::string path;
    int logSink = 0;
    std::vector<std::string> logLines;
};

TEST_F(StoreTest, MissingKeysGiveTheDefault) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.getBool("soundState", true));
    EXPECT_FALSE(store.getBool("soundState", false));
    EXPECT_EQ(store.getInt("useCase", 2), 2);
    EXPECT_EQ(store.getString("rulesExitMetaResponce", "none"), "none");
    EXPECT_FALSE(store.contains("soundState"));
}

TEST_F(StoreTest, ValuesSurviveReopening) {
    struct Entry {
        std::string key;
        std::function<bool(KeyValueStore&)> write;
        std::function<void(const KeyValueStore&)> check;
    };
    const std::string body =
        "<name>a</name>\n<image>http://x/y.jpg</image> \xc3\xa9 'quoted' \"double\"";
    const Entry entries[] = {
        {"downloadBigBanner", [](auto& s) { return s.setBool("downloadBigBanner", true); },
         [](auto& s) { EXPECT_TRUE(s.getBool("downloadBigBanner", false)); }},
        {"exitVisible", [](auto& s) { return s.setBool("exitVisible", false); },
         [](auto& s) { EXPECT_FALSE(s.getBool("exitVisible", true)); }},
        {"load", [](auto& s) { return s.setInt("load", 1); },
         [](auto& s) { EXPECT_EQ(s.getInt("load", 5), 1); }},
        {"negative", [](auto& s) { return s.setInt("negative", INT_MIN); },
         [](auto& s) { EXPECT_EQ(s.getInt("negative", 0), INT_MIN); }},
        {"large", [](auto& s) { return s.setInt("large", INT_MAX); },
         [](auto& s) { EXPECT_EQ(s.getInt("large", 0), INT_MAX); }},
        {"rulesloadMoreAppResponce",
         [&](auto& s) { return s.setString("rulesloadMoreAppResponce", body); },
         [&](auto& s) { EXPECT_EQ(s.getString("rulesloadMoreAppResponce", "NULL"), body); }},
        {"empty", [](auto& s) { return s.setString("empty", ""); },
         [](auto& s) { EXPECT_EQ(s.getString("empty", "default"), ""); }},
        {"withZero", [](auto& s) { return s.setString("withZero", std::string("a\0b", 3)); },
         [](auto& s) { EXPECT_EQ(s.getString("withZero", ""), std::string("a\0b", 3)); }},
    };
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        for (auto& entry : entries)
            EXPECT_TRUE(entry.write(store)) << entry.key;
    }
    KeyValueStore reopened;
    ASSERT_TRUE(reopened.open(path));
    for (auto& entry : entries) {
        SCOPED_TRACE(entry.key);
        entry.check(reopened);
    }
}

TEST_F(StoreTest, LaterWriteReplacesEarlierOneOfAnyType) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setBool("k", true);
    store.setBool("k", false);
    EXPECT_FALSE(store.getBool("k", true));
    store.setString("k", "text");
    EXPECT_EQ(store.getString("k"), "text");
    store.setInt("k", 42);
    EXPECT_EQ(store.getInt("k"), 42);
    EXPECT_TRUE(store.remove("k"));
    EXPECT_FALSE(store.contains("k"));
}

TEST_F(StoreTest, ValueOfAnotherTypeGivesTheDefault) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setString("s", "1");
    store.setInt("i", 7);
    EXPECT_EQ(store.getInt("s", -1), -1);
    EXPECT_TRUE(store.getBool("s", true));
    EXPECT_EQ(store.getString("i", "none"), "none");
    EXPECT_TRUE(store.getBool("i", false)) << "any non-zero integer reads as true";
}

TEST_F(StoreTest, KeysAndValuesNeverChangeWhatSqlDoes) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setString("victim", "still here");
    const std::string hostile[] = {
        "x'); DROP TABLE kv; --",
        "' OR '1'='1",
        "\"; DELETE FROM kv; --",
        "key with ? and ?1 and :name",
    };
    for (auto& text : hostile) {
        EXPECT_TRUE(store.setString(text, text));
        EXPECT_EQ(store.getString(text), text);
        EXPECT_FALSE(store.getBool(text + "missing", false));
    }
    EXPECT_EQ(store.getString("victim"), "still here");
    EXPECT_EQ(store.getString("' OR '1'='1", "default"), "' OR '1'='1");
    EXPECT_EQ(store.getString("' OR 1=1 --", "default"), "default");
}

TEST_F(StoreTest, FileIsAWalDatabaseThatOtherReadersUnderstand) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        store.setBool("dDone", false);
        store.setInt("load", 1);
        store.setString("BiggBannerlinkget0", "market://details?id=x");
    }
    // Read it with plain SQLite, as a host would.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto one = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sql;
        std::string result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    };
    EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(one("SELECT typeof(value) || ':' || value FROM kv WHERE key = 'dDone'"), "integer:0");
    EXPECT_EQ(one("SELECT typeof(value) || ':' || value FROM kv WHERE key = 'load'"), "integer:1");
    EXPECT_EQ(one("SELECT value FROM kv WHERE key = 'BiggBannerlinkget0'"),
              "market://details?id=x");
    sqlite3_close(db);
}

// Each way a store file can be unusable. The game must start on a fresh store, and the
// old file must be kept for a look later.
struct BrokenFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void sound(const std::string& path) {
    KeyValueStore store;
    store.open(path);
    for (int i = 0; i < 200; ++i)
        store.setString("key" + std::to_string(i), std::string(100, 'v'));
}

const BrokenFile kBrokenFiles[] = {
    {"not_a_database",
     [](const std::string& p) { std::ofstream(p) << "this is a text file, not a database\n"; }},
    {"random_bytes",
     [](const std::string& p) {
         std::ofstream out(p, std::ios::binary);
         for (int i = 0; i < 8192; ++i)
             out.put(static_cast<char>((i * 131) ^ 0x5a));
     }},
    {"truncated",
     [](const std::string& p) {
         sound(p);
         KeyValueStore().open(p); // checkpoints the log into the file on close
         fs::resize_file(p, 4096 + 100);
         fs::remove(p + "-wal");
     }},
    {"damaged_pages",
     [](const std::string& p) {
         sound(p);
         fs::remove(p + "-wal");
         fs::remove(p + "-shm");
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(4096 + 16);
         std::string garbage(3000, '\xff');
         f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
     }},
    {"a_folder_in_its_place", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
};

class BrokenStoreTest : public StoreTest, public ::testing::WithParamInterface<BrokenFile> {};

void PrintTo(const BrokenFile& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(BrokenStoreTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(path);
    auto before = fs::status(path).type();
    KeyValueStore store;
    EXPECT_TRUE(store.open(path));
    EXPECT_TRUE(store.isPersistent());
    EXPECT_FALSE(store.contains("key0"));
    EXPECT_TRUE(store.setBool("downloadmoreapps", true));
    EXPECT_TRUE(store.getBool("downloadmoreapps", false));

    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::status(aside[0]).type(), before) << "the old file is kept as it was";
    bool logged = false;
    for (auto& line : logLines)
        logged |= line.find(aside[0].filename().string()) != std::string::npos;
    EXPECT_TRUE(logged) << "no log line names the kept file";

    store.close();
    KeyValueStore again;
    EXPECT_TRUE(again.open(path));
    EXPECT_TRUE(again.getBool("downloadmoreapps", false));
    EXPECT_EQ(asideFiles().size(), 1u) << "the fresh store was itself moved aside";
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenStoreTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnreachableFolderFallsBackToMemory) {
    KeyValueStore store;
    EXPECT_FALSE(store.open((dir / "missing" / "deeper" / "x.db").string()));
    ASSERT_TRUE(store.isOpen()) << "the game must still get a working store";
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(store.setInt("load", 1));
    EXPECT_EQ(store.getInt("load", 5), 1);
}

TEST_F(StoreTest, StoreLockedByAnotherProcessIsLeftAlone) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        store.setString("rulesloadBiggerBannerResponce", "kept");
    }
    // Another reader of the file (the host) holds it exclusively for a while.
    sqlite3* host = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &host), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(host, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        KeyValueStore store;
        EXPECT_FALSE(store.open(path, {.busyTimeoutMs = 50}));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_TRUE(store.setBool("exitVisible", false)) << "the game keeps a working store";
    }
    EXPECT_TRUE(asideFiles().empty()) << "a busy store must not be taken for a broken one";
    sqlite3_exec(host, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(host);
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getString("rulesloadBiggerBannerResponce"), "kept");
}

TEST_F(StoreTest, ClosedStoreGivesDefaultsAndRefusesWrites) {
    KeyValueStore store;
    EXPECT_FALSE(store.setBool("k", true));
    EXPECT_TRUE(store.getBool("k", true));
    EXPECT_EQ(store.getInt("k", 3), 3);
}

TEST_F(StoreTest, DefaultStoreOpensLazilyWhereItIsPointed) {
    setDefaultStorePath(path);
    EXPECT_EQ(defaultStorePath(), path);
    EXPECT_FALSE(fs::exists(path)) << "opened before first use";
    defaultStore().setBool("exitVisible", true);
    EXPECT_TRUE(fs::exists(path));
    std::string other = (dir / "other.db").string();
    setDefaultStorePath(other);
    EXPECT_FALSE(defaultStore().getBool("exitVisible", false));
    setDefaultStorePath(path);
    EXPECT_TRUE(defaultStore().getBool("exitVisible", false));
    setDefaultStorePath("");
    EXPECT_NE(defaultStorePath(), path);
    EXPECT_EQ(defaultStorePath().substr(defaultStorePath().rfind('/') + 1), "helping-day.db");
}

TEST_F(StoreTest, EveryWriteLeavesATraceLine) {
    std::string tracePath = (dir / "trace.jsonl").string();
    ASSERT_TRUE(trace::open(tracePath));
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setBool("downloadBigBanner", false);
    store.setInt("load", 1);
    store.setString("moregameName0", "Fun \"App\"");
    trace::close();
    std::ifstream in(tracePath);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    for (auto& line : lines)
        EXPECT_EQ(line["type"], "store");
    EXPECT_EQ(lines[0]["key"], "downloadBigBanner");
    EXPECT_EQ(lines[0]["value"], false);
    EXPECT_TRUE(lines[0]["value"].is_boolean());
    EXPECT_EQ(lines[1]["value"], 1);
    EXPECT_TRUE(lines[1]["value"].is_number_integer());
    EXPECT_EQ(lines[2]["value"], "Fun \"App\"");
}

} // namespace
} // namespace hd
