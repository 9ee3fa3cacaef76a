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
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hd {
namespace {

namespace fs = std::filesystem;

using hdtest::testName;

// A prefix and a number, appended: GCC 12 at -O3 reports a false -Wrestrict for
// "literal" + string&&.
std::string numbered(const char* prefix, int n) {
    return std::string(prefix).append(std::to_string(n));
}

// Gives each test a folder of its own, a store path inside it and a copy of the log text. A test
// can then damage, lock or fill its store and check both the files left behind and what was logged
// about them.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart, and the test name keeps the tests
        // of one run apart.
        dir =
            fs::temp_directory_path() / ("hd-store-" + std::to_string(getpid()) + "-" + testName());
        // A folder left by an earlier run that had the same process id would otherwise bring old
        // stores and kept files into the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "helping-day.db").string();
        // The sink holds a pointer to this fixture and copies the text, since a string_view is not
        // good beyond the call.
        logSink = addLogSink([this](LogPriority, std::string_view, std::string_view text) {
            logLines.emplace_back(text);
        });
        setLogToStderr(false);
    }
    void TearDown() override {
        // The sink goes first: it writes into logLines, which dies with the fixture.
        removeLogSink(logSink);
        fs::remove_all(dir);
    }

    // Files in the folder other than the store itself and its WAL companions.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(dir)) {
            // Matches by name: a file counts if it has ".broken-" in it and no "-wal". A store
            // moved aside together with its log therefore counts once, which is what lets the
            // tests expect exactly one.
            auto name = entry.path().filename().string();
            if (name.find(".broken-") != std::string::npos &&
                name.find("-wal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir;
    std::string path;
    // The handle from addLogSink, kept because TearDown needs it to take the sink out again.
    int logSink = 0;
    std::vector<std::string> logLines;
};

TEST_F(StoreTest, MissingKeysGiveTheDefault) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    // The same missing key is asked with both defaults, so a fixed answer could not pass both
    // lines.
    EXPECT_TRUE(store.getBool("soundState", true));
    EXPECT_FALSE(store.getBool("soundState", false));
    EXPECT_EQ(store.getInt("useCase", 2), 2);
    EXPECT_EQ(store.getString("rulesExitMetaResponce", "none"), "none");
    // Reading with a default must not store that default as a value.
    EXPECT_FALSE(store.contains("soundState"));
}

TEST_F(StoreTest, ValuesSurviveReopening) {
    // One value to keep: write stores it in the first run and check reads it in the second. The
    // checks pass a default that differs from the value written, so a lost key fails: "load" is
    // written as 1 and read with default 5.
    struct Entry {
        std::string key;
        std::function<bool(KeyValueStore&)> write;
        std::function<void(const KeyValueStore&)> check;
    };
    // Line breaks, both kinds of quotes and a two-byte UTF-8 character, all of which must come
    // back byte for byte.
    const std::string body =
        "<name>a</name>\n<image>http://x/y.jpg</image> \xc3\xa9 'quoted' \"double\"";
    // The integers cover both ends of the int range. The empty text must stay distinct from a
    // missing key, and "a\0b" is built with its length 3, because a plain C string would end at
    // the zero byte.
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
        // This store lives in an inner scope so that it is closed before the next one opens; the
        // values checked below then come from the file.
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
    // Overwrites within one type first, then across types: bool to text to integer. The read asks
    // for default true, so a key lost by the second write would show.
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
    // The text "1" would turn into the integer 1 if the store converted between types. It must
    // count as a mismatch instead, so getInt gives -1 and getBool gives its default.
    store.setString("s", "1");
    store.setInt("i", 7);
    EXPECT_EQ(store.getInt("s", -1), -1);
    EXPECT_TRUE(store.getBool("s", true));
    EXPECT_EQ(store.getString("i", "none"), "none");
    // Bools and integers share one stored form, so this is no mismatch: 7 reads as true although
    // the default is false.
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
    // Each text serves as key and as value, so both places in the statements are covered. The
    // third check asks for a longer key that was not written and must give its default.
    for (auto& text : hostile) {
        EXPECT_TRUE(store.setString(text, text));
        EXPECT_EQ(store.getString(text), text);
        EXPECT_FALSE(store.getBool(text + "missing", false));
    }
    EXPECT_EQ(store.getString("victim"), "still here");
    // The loop stored this key with itself as value, so it comes back. The key on the next line
    // was not written: it must be compared as plain text and find nothing, whatever condition its
    // words would form in SQL.
    EXPECT_EQ(store.getString("' OR '1'='1", "default"), "' OR '1'='1");
    EXPECT_EQ(store.getString("' OR 1=1 --", "default"), "default");
}

TEST_F(StoreTest, FileIsAWalDatabaseThatOtherReadersUnderstand) {
    {
        // Closed at the end of this scope, so the read-only connection below finds a finished
        // file.
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        store.setBool("dDone", false);
        store.setInt("load", 1);
        store.setString("BiggBannerlinkget0", "market://details?id=x");
    }
    // Read it with plain SQLite, as a host would.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Runs a query and gives the first column of its first row as text. The text is copied into a
    // string before the statement is finalized, because SQLite frees the column's memory with the
    // statement.
    auto one = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sql;
        std::string result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    };
    // WAL mode is recorded in the database file itself, so a new connection that asks for nothing
    // still reports it.
    EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
    // typeof shows the stored form a host must expect: false is the integer 0, not a text or a
    // type of its own.
    EXPECT_EQ(one("SELECT typeof(value) || ':' || value FROM kv WHERE key = 'dDone'"), "integer:0");
    EXPECT_EQ(one("SELECT typeof(value) || ':' || value FROM kv WHERE key = 'load'"), "integer:1");
    EXPECT_EQ(one("SELECT value FROM kv WHERE key = 'BiggBannerlinkget0'"),
              "market://details?id=x");
    sqlite3_close(db);
}

// A VFS over the default one that notes which threads sync a file, for as long as it lives.
class SyncWatch {
public:
    // Copies the default VFS and changes three fields, so whatever is not replaced still runs the
    // default's code. Registering the copy as the default (the 1) sends connections that name no
    // VFS through it, and so the store needs no option for the test.
    SyncWatch() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "hd-sync-watch";
        // SQLite allocates szOsFile bytes for a file it opens. The sum makes room for the wrapper
        // and, right behind it in the same block, the real VFS's own file object.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &SyncWatch::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Puts the real VFS back as the default, so that later tests open their files without the
    // wrapper.
    ~SyncWatch() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // The state is static and the destructor unregisters the VFS, so the end of a copy would
    // switch off the watch that is still in use.
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;
    // How many syncs the calling thread made.
    static int syncsBy(std::thread::id thread) {
        // The list grows on whichever thread is syncing, so counting takes the same mutex as xSync
        // does.
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(syncers_.begin(), syncers_.end(), thread));
    }
    static int syncs() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(syncers_.size());
    }

private:
    // base must stay the first member: SQLite holds a pointer to it, and the methods cast that
    // pointer back to File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // Goes from the handle SQLite knows to the real file behind it; each wrapped method needs this
    // before it passes the call on.
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        // The real file object starts directly after the wrapper, in the extra space that szOsFile
        // asked for.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // SQLite closes a file after a failed open only if pMethods is set, so it stays null until
        // the real open has set its own.
        f->base.pMethods = nullptr;
        int code = real_->xOpen(real_, name, f->real, flags, outFlags);
        // Decides by the real file's methods and not by the result code, because a VFS may set
        // them even when the open fails, and SQLite then still calls xClose.
        if (f->real->pMethods) {
            // The table is built once, from the first file opened, and shared by later files. That
            // works because its functions look up the real methods through inner(f) on every call
            // instead of keeping the first file's pointers.
            static sqlite3_io_methods methods = wrap(*f->real->pMethods);
            f->base.pMethods = &methods;
        }
        return code;
    }

    // Every method passes the call on to the file's own; xSync notes its thread first.
    static sqlite3_io_methods wrap(const sqlite3_io_methods& m) {
        // Starts from a copy to keep the version number, which tells SQLite which of the later
        // methods exist. The functions are then replaced, since the real ones would take the
        // wrapper for their own file object. None of the lambdas captures anything, so they
        // convert to plain function pointers.
        sqlite3_io_methods w = m;
        w.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        w.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xRead(inner(f), b, n, o);
        };
        w.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xWrite(inner(f), b, n, o);
        };
        w.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return inner(f)->pMethods->xTruncate(inner(f), n);
        };
        w.xSync = [](sqlite3_file* f, int flags) {
            {
                // The extra braces release the mutex before the real sync, which can be slow; a
                // thread that counts syncs need not wait for the disk.
                std::lock_guard lock(mutex_);
                syncers_.push_back(std::this_thread::get_id());
            }
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        w.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return inner(f)->pMethods->xFileSize(inner(f), n);
        };
        w.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        w.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        w.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
        };
        w.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return inner(f)->pMethods->xFileControl(inner(f), op, a);
        };
        w.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        w.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        w.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
            return inner(f)->pMethods->xShmMap(inner(f), r, s, e, p);
        };
        w.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
        };
        w.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        w.xShmUnmap = [](sqlite3_file* f, int d) {
            return inner(f)->pMethods->xShmUnmap(inner(f), d);
        };
        w.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return inner(f)->pMethods->xFetch(inner(f), o, n, p);
        };
        w.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return inner(f)->pMethods->xUnfetch(inner(f), o, p);
        };
        return w;
    }

    // SQLite calls these functions through plain pointers with no SyncWatch object at hand, so the
    // shared state is static. This also means that one watch may exist at a time.
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline std::mutex mutex_;
    // One entry per sync, in order. The constructor does not clear it, so counts run on through
    // the life of the process.
    static inline std::vector<std::thread::id> syncers_;
};

TEST_F(StoreTest, TheMainThreadNeverSyncsAtAFirstLaunchALaterOneOrTheEnd) {
    // Declared before the stores, so it is destroyed after them and the VFS stays registered while
    // they still have files open.
    SyncWatch watch;
    // Launch 0 creates the file and launch 1 finds it there; the two take different paths through
    // open.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        KeyValueStore store;
        ASSERT_TRUE(store.open(path, {.sync = StoreSync::Full}));
        for (int i = 0; i < 20; ++i)
            store.setInt(numbered("key", i), launch * 100 + i);
        EXPECT_TRUE(store.flush(5));
        // Closes before counting, so that a sync made by the close would be noticed too.
        store.close();
        EXPECT_EQ(SyncWatch::syncsBy(std::this_thread::get_id()), 0);
    }
    // Without this check the zeros above could simply mean that the watch saw no syncs from
    // anyone.
    EXPECT_GT(SyncWatch::syncs(), 0) << "the writer thread syncs";
    KeyValueStore again;
    ASSERT_TRUE(again.open(path));
    // The second launch wrote 1 * 100 + 19 = 119 over the 19 of the first.
    EXPECT_EQ(again.getInt("key19"), 119) << "every write is in the file";
}

// Each way a store file can be unusable. The game must start on a fresh store, and the
// old file must be kept for a look later.
struct BrokenFile {
    // Also becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    // Puts the unusable thing at path, which does not exist yet. It need not be a file: one case
    // makes a folder.
    std::function<void(const std::string& path)> make;
};

// Writes a good store for the cases below to damage. The 200 values of 100 bytes come to 20,000
// bytes, so the file reaches well past the offsets they cut or overwrite.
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
         // The bytes come from a formula, so each run tests the same file: byte 0 is 0x5a, and
         // byte 1 is 0x83 ^ 0x5a = 0xd9.
         std::ofstream out(p, std::ios::binary);
         for (int i = 0; i < 8192; ++i)
             out.put(static_cast<char>((i * 131) ^ 0x5a));
     }},
    {"truncated",
     [](const std::string& p) {
         sound(p);
         KeyValueStore().open(p); // checkpoints the log into the file on close
         // Leaves 4196 bytes: the beginning with SQLite's header is whole, but the data the header
         // speaks of is gone.
         fs::resize_file(p, 4096 + 100);
         // A log left beside the file could still hold pages that the cut removed.
         fs::remove(p + "-wal");
     }},
    {"damaged_pages",
     [](const std::string& p) {
         sound(p);
         // With the log and its index gone, SQLite has to read the damaged pages from the main
         // file.
         fs::remove(p + "-wal");
         fs::remove(p + "-shm");
         // Opening for both reading and writing keeps the content; an output stream alone would
         // empty the file first.
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         // Overwrites bytes 4112 to 7111. The first 4096 bytes stay intact, so the file still
         // begins like a database and the damage shows further in.
         f.seekp(4096 + 16);
         std::string garbage(3000, '\xff');
         f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
     }},
    {"a_folder_in_its_place", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
};

// StoreTest is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class BrokenStoreTest : public StoreTest, public ::testing::WithParamInterface<BrokenFile> {};

// gtest finds this by its argument type and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const BrokenFile& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(BrokenStoreTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(path);
    // Remembers whether a file or a folder stood there, because what is moved aside must still be
    // of that kind.
    auto before = fs::status(path).type();
    KeyValueStore store;
    EXPECT_TRUE(store.open(path));
    EXPECT_TRUE(store.isPersistent());
    // The cases built with sound() had key0, so finding it here would mean that the old data was
    // still in use.
    EXPECT_FALSE(store.contains("key0"));
    EXPECT_TRUE(store.setBool("downloadmoreapps", true));
    EXPECT_TRUE(store.getBool("downloadmoreapps", false));

    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::status(aside[0]).type(), before) << "the old file is kept as it was";
    bool logged = false;
    // Any one line will do, so the results are or-ed together: a player's log must lead to the
    // kept file by its name.
    for (auto& line : logLines)
        logged |= line.find(aside[0].filename().string()) != std::string::npos;
    EXPECT_TRUE(logged) << "no log line names the kept file";

    // A second launch must accept the store that the first one made; otherwise each start would
    // lose the values and leave one more file.
    store.close();
    KeyValueStore again;
    EXPECT_TRUE(again.open(path));
    EXPECT_TRUE(again.getBool("downloadmoreapps", false));
    EXPECT_EQ(asideFiles().size(), 1u) << "the fresh store was itself moved aside";
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenStoreTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A store as a played game leaves it: flags, counters and texts, 61 keys in all.
void playedStore(const std::string& path) {
    // Closes at the end of the function, so callers can compare the file's bytes from then on. A
    // failed ASSERT leaves this function but not the calling test.
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    for (int i = 0; i < 20; ++i) {
        store.setString(numbered("moregameName", i), numbered("App ", i));
        store.setString(numbered("moregamelinkget", i), numbered("https://store.example/", i));
        store.setBool(numbered("downloadCompletemoregameName", i), i % 2 == 0);
    }
    store.setInt("load", 1);
}

std::string fileBytes(const std::string& path) {
    // Reads the main file and not its log. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills the file system holding `folder` until a write fails for want of space.
void fillDisk(const fs::path& folder) {
    // Use it on a SmallDisk: it writes until the file system is full, whatever its size. The
    // filler stays behind and the caller removes it to give the space back.
    std::ofstream out(folder / "filler", std::ios::binary);
    std::string block(4096, '\0');
    // The flush belongs to the condition, since a write that just reaches the stream's buffer
    // succeeds even on a full disk.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
}

// A small tmpfs mounted for the test (needs root, as in CI); the test is skipped without.
class SmallDisk {
public:
    // A failed mount is remembered instead of thrown, so the test can ask mounted() and skip
    // itself.
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // The detaching unmount also succeeds while something still has a file open there. It must
    // happen before TearDown, which deletes the folder that holds the mount point; a local
    // variable in the test body sees to that.
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// What the game gets while something around a sound store stops it from being used: the
// store still answers (in memory), the file is left exactly as it was, one log line says
// so, and the next launch finds every value.
struct Trouble {
    const char* name;
    // Runs in a child process: makes the trouble, opens the store at path, and returns
    // what went wrong (empty when the game got what it should).
    std::function<std::string(const std::string& path)> openDuring;
};

// Gives the first thing found wrong as text, or an empty string. It cannot use EXPECT, because it
// runs in a forked child whose gtest results do not reach the parent.
std::string expectMemoryStore(KeyValueStore& store) {
    if (!store.isOpen())
        return "the game got no store at all";
    if (store.isPersistent())
        return "the store claims its file";
    if (!store.setBool("exitVisible", true) || !store.getBool("exitVisible", false))
        return "the in-memory store does not keep a value";
    return "";
}

const Trouble kTroubles[] = {
    {"full_disk",
     [](const std::string& path) {
         // The disk fills before the open, so the store has to start without space for its own
         // files.
         fillDisk(fs::path(path).parent_path());
         KeyValueStore store;
         store.open(path);
         // Two outcomes are accepted here: the store falls back to memory, or it opens its file
         // after all. In both it has to give back what was just set.
         std::string failure = store.isPersistent() ? "" : expectMemoryStore(store);
         if (store.isPersistent() && (!store.setInt("load", 7) || store.getInt("load") != 7))
             failure = "the store does not keep a value on a full disk";
         // Closes while the disk is still full, so the close has to cope as well. The filler is
         // removed afterwards, which leaves the parent room to open the store again.
         store.close();
         fs::remove(fs::path(path).parent_path() / "filler");
         return failure;
     }},
    {"no_descriptors_left",
     [](const std::string& path) {
         // The lowest free descriptor number is the count in use: allow not one more.
         int next = ::dup(0);
         ::close(next);
         // The limit is one more than the highest number a new descriptor may get. If next is 5,
         // numbers 0 to 4 are allowed and all of them are taken, so the next open fails.
         rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
         if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
             return std::string("cannot lower the descriptor limit");
         KeyValueStore store;
         store.open(path);
         return expectMemoryStore(store);
     }},
    {"descriptors_for_one_connection",
     [](const std::string& path) {
         // As above, but with three numbers to spare: if next is 5, the store can still get 5, 6
         // and 7.
         int next = ::dup(0);
         ::close(next);
         // Enough for the reading connection and its log, not for the writing one.
         rlimit limit{static_cast<rlim_t>(next + 3), static_cast<rlim_t>(next + 3)};
         if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
             return std::string("cannot lower the descriptor limit");
         KeyValueStore store;
         store.open(path);
         return expectMemoryStore(store);
     }},
};

class TroubleTest : public StoreTest, public ::testing::WithParamInterface<Trouble> {};

void PrintTo(const Trouble& t, std::ostream* out) {
    *out << t.name;
}

TEST_P(TroubleTest, LeavesASoundStoreAsItIsAndTheNextLaunchFindsItAll) {
    SmallDisk disk(dir / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    std::string onDisk = (dir / "disk" / "helping-day.db").string();
    playedStore(onDisk);
    // Taken after playedStore has closed its store, so these are the bytes the file has at rest.
    std::string before = fileBytes(onDisk);

    // Carries the child's verdict to the parent as text; nothing at all means success.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The trouble is made in a child because a lowered descriptor limit holds for a whole process
    // and would spoil the tests that follow.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        int lines = 0;
        // Counts the lines tagged "store". The comparison adds 1 or 0, so lines from other parts
        // of the engine make no difference.
        addLogSink(
            [&](LogPriority, std::string_view tag, std::string_view) { lines += tag == "store"; });
        std::string failure = GetParam().openDuring(onDisk);
        // The number of lines is checked only when nothing else went wrong, so the earlier and
        // more telling message is kept.
        if (failure.empty() && lines != 1)
            failure = std::to_string(lines) + " store log lines instead of one";
        (void)!::write(report[1], failure.data(), failure.size());
        // Ends the child without running destructors or the rest of gtest. A normal return would
        // unmount the disk and delete the folder that the parent is about to check.
        _exit(0);
    }
    ::close(report[1]);
    std::string failure;
    char buffer[256];
    // read gives 0 once no write end is open: the parent has closed its own, and the child's goes
    // when it exits. Reading comes before waitpid, so a child with a long message is not stuck on
    // a full pipe.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed may have written nothing, which would look like success, so its exit
    // status is checked before its text.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child crashed: " << status;
    EXPECT_EQ(failure, "");

    for (auto& entry : fs::directory_iterator(dir / "disk"))
        EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos)
            << "a sound store was moved aside";
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(fileBytes(onDisk) == before) << "the store file was changed";
    KeyValueStore next;
    ASSERT_TRUE(next.open(onDisk));
    // The 1 comes from playedStore. The 7 that the full-disk case sets must not turn up here.
    EXPECT_EQ(next.getInt("load", 0), 1);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(next.getString(numbered("moregameName", i)), numbered("App ", i));
        // The default is the opposite of the expected value, so a lost key fails: for i = 4 the
        // store must say true while the default is false.
        EXPECT_EQ(next.getBool(numbered("downloadCompletemoregameName", i), i % 2 != 0),
                  i % 2 == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Around, TroubleTest, ::testing::ValuesIn(kTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ADiskThatFillsUpMidRunDelaysTheWritesAndLosesNone) {
    SmallDisk disk(dir / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    std::string onDisk = (dir / "disk" / "helping-day.db").string();
    KeyValueStore store;
    ASSERT_TRUE(store.open(onDisk));
    ASSERT_TRUE(store.setString("rulesloadMoreAppResponce", "before"));
    // Puts a first value on the disk while there is space, so what follows happens to a store that
    // was already writing normally.
    ASSERT_TRUE(store.flush(5));
    fillDisk(dir / "disk");

    const std::string body(64 * 1024, 'b'); // more than the few bytes left
    // A write counts as successful once the store has taken it; reaching the disk is a separate
    // matter, which flush and unwrittenCount report.
    EXPECT_TRUE(store.setString("rulesloadMoreAppResponce", body));
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(store.setInt(numbered("n", i), i));
    EXPECT_FALSE(store.flush(0.3)) << "the writes cannot be on a full disk";
    EXPECT_GT(store.unwrittenCount(), 0u);
    EXPECT_EQ(store.getString("rulesloadMoreAppResponce"), body) << "the game sees its writes";
    EXPECT_EQ(store.getInt("n29", -1), 29);
    auto errors = std::count_if(logLines.begin(), logLines.end(), [](const std::string& l) {
        return l.find("cannot write the store") != std::string::npos;
    });
    // 31 writes are waiting and the writer may try more than once, but the log must not fill with
    // the same complaint.
    EXPECT_EQ(errors, 1) << "one line when writing stops";

    fs::remove(dir / "disk" / "filler");
    // Nothing is set again and the store is not reopened: it has to pick up the waiting writes by
    // itself.
    EXPECT_TRUE(store.flush(5)) << "space is back, so the writes go through";
    EXPECT_EQ(store.unwrittenCount(), 0u);
    store.close();
    KeyValueStore again;
    ASSERT_TRUE(again.open(onDisk));
    EXPECT_EQ(again.getString("rulesloadMoreAppResponce"), body);
    EXPECT_EQ(again.getInt("n29", -1), 29);
}

TEST_F(StoreTest, AStoreLockedByTheHostDelaysOnlyTheWriting) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    ASSERT_TRUE(store.setBool("soundState", false));
    // Empties the queue before the lock is taken, so the count further down covers just the writes
    // made under the lock.
    ASSERT_TRUE(store.flush(5));
    // The host writes to the store and keeps its transaction open for a while.
    sqlite3* host = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once. In WAL mode others can still read meanwhile,
    // so the store's reads keep working and its writing alone is held up.
    ASSERT_EQ(sqlite3_open(path.c_str(), &host), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(host, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES ('show', 3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    // The writes of one scene start; each used to wait out the lock, 250 ms apiece.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE(store.setInt(numbered("step", i), i));
    EXPECT_TRUE(store.setString("rulesloadBiggerBannerResponce", "<portrait>p</portrait>"));
    EXPECT_EQ(store.getInt("step17", -1), 17);
    auto took = std::chrono::steady_clock::now() - start;
    // Waiting 250 ms for each of the 19 writes would take 4.75 s, well above this limit.
    EXPECT_LT(took, std::chrono::seconds(1)) << "the writes waited for the lock";
    // Then a feed of twenty thousand names and links, all from one handler.
    for (int i = 0; i < 20000; ++i) {
        store.setString(numbered("moregameName", i), numbered("A", i));
        store.setString(numbered("moregamelinkget", i), numbered("l", i));
    }
    EXPECT_EQ(store.getString("moregamelinkget19999"), "l19999");
    EXPECT_EQ(store.getString("rulesloadBiggerBannerResponce"), "<portrait>p</portrait>");
    // Reads under the lock come from three places: the waiting writes above, the value flushed
    // before the lock here, and the default for a missing key on the next line.
    EXPECT_FALSE(store.getBool("soundState", true));
    EXPECT_EQ(store.getInt("useCase", 2), 2);
    // Every write was taken while the lock stood, and none is on the disk yet: none of them
    // waited for it.
    EXPECT_EQ(store.unwrittenCount(), 19u + 40000u);

    sqlite3_exec(host, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(host);
    EXPECT_TRUE(store.flush(5));
    EXPECT_EQ(store.getInt("show", 1), 3) << "the host's own write is seen once committed";
    // A second store has none of the first one's waiting writes in memory, so its answers show
    // what really reached the file.
    KeyValueStore reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.getInt("step0", -1), 0);
    EXPECT_EQ(reader.getInt("step17", -1), 17);
    EXPECT_EQ(reader.getString("moregameName19999"), "A19999");
}

TEST_F(StoreTest, WritesLeftAtCloseUnderAHeldLockAreKeptAndWrittenAtTheNextLaunch) {
    // Another process holds the lock past the close wait, also through the next launch.
    auto holdLock = [&] {
        // Returns a connection with an open write transaction. The lock lasts until release()
        // commits, and that commit also stores the host's own key "h".
        sqlite3* host = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &host), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(host, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES ('h', 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        return host;
    };
    auto release = [](sqlite3* host) {
        sqlite3_exec(host, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(host);
    };
    // Makes close give up after 200 ms, so the test need not sit out the usual wait.
    const StoreOptions quickClose{.closeWaitMs = 200};
    const std::string journal = path + ".journal";
    // 23 bytes, given as a length because of the zero byte inside. The line breaks, and the digit
    // right after one of them, would mislead a journal reader that split its text at lines instead
    // of counting bytes.
    const std::string awkward("line\nbreak \0 and\n9 more", 23);
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path, quickClose));
        // "gone" and "soundState" get into the file first, so that the removal and the overwrite
        // made under the lock have something to change.
        store.setString("gone", "soon");
        store.setBool("soundState", true);
        ASSERT_TRUE(store.flush(5));
        sqlite3* host = holdLock();
        // From here on 18 writes wait: soundState, useCase, moregameName0, the key that looks like
        // a record, the removal of "gone", and 13 links. The removal counts as a write, as the log
        // line checked below confirms.
        store.setBool("soundState", false);
        store.setInt("useCase", -7);
        store.setString("moregameName0", awkward);
        store.setString("t 3 4\n", "key that looks like a record");
        store.remove("gone");
        for (int i = 0; i < 13; ++i)
            store.setString(numbered("moregamelinkget", i), numbered("l", i));
        store.close();
        release(host);
    }
    auto said = [&](const std::string& text) {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said("18 writes could not reach the store " + path +
                     " before it closed; they are kept in " + journal));
    ASSERT_TRUE(fs::exists(journal));
    // The file holds none of them yet.
    {
        // Looks with plain SQLite, because opening a KeyValueStore here would take in the journal
        // and hide what the file itself holds.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'useCase'", -1, &stmt, nullptr);
        // SQLITE_DONE on the first step means that no row matched.
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // The next launch finds the lock held again: its reads see the kept writes at once, and its
    // close keeps them once more, along with its own.
    {
        sqlite3* host = holdLock();
        KeyValueStore store;
        ASSERT_TRUE(store.open(path, quickClose));
        EXPECT_FALSE(store.getBool("soundState", true));
        EXPECT_EQ(store.getInt("useCase"), -7);
        EXPECT_EQ(store.getString("moregameName0"), awkward);
        // The file still holds "gone" at this point, so the kept removal has to win over it.
        EXPECT_FALSE(store.contains("gone"));
        // Joins the 18 kept writes, which makes the 19 that the last launch reports.
        store.setInt("launches", 2);
        store.close();
        release(host);
        EXPECT_TRUE(fs::exists(journal));
    }

    // A launch that can write puts them all in the file and drops the journal.
    logLines.clear();
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path, quickClose));
        EXPECT_EQ(store.getInt("useCase"), -7);
        ASSERT_TRUE(store.flush(5));
        // Checked while the store is still open: the journal goes once its writes are in the file,
        // not when the store closes.
        EXPECT_FALSE(fs::exists(journal));
    }
    EXPECT_TRUE(said("19 writes kept from the last run are written to the store " + path));
    KeyValueStore reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_FALSE(reader.getBool("soundState", true));
    EXPECT_EQ(reader.getInt("useCase"), -7);
    EXPECT_EQ(reader.getInt("launches"), 2);
    EXPECT_EQ(reader.getString("moregameName0"), awkward);
    EXPECT_EQ(reader.getString("t 3 4\n"), "key that looks like a record");
    EXPECT_EQ(reader.getString("moregamelinkget12"), "l12");
    EXPECT_FALSE(reader.contains("gone"));
    EXPECT_EQ(reader.getInt("h"), 1) << "the other process's own writes stand";
}

TEST_F(StoreTest, AJournalThatCannotBeReadIsKeptAsideAndChangesNothing) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        // The file says 1 and the journals below say 5 or are damaged, so the value read later
        // tells whether a journal was applied.
        store.setInt("useCase", 1);
    }
    // A record for an integer: its kind, the key's length 7 and the value 5, with the 7 letters of
    // the key on the next line. The "end" line marks the journal as complete.
    const std::string whole = "hd-store-journal 1\ni 7 5\nuseCase\nend\n";
    // The first case loses just the 4 bytes of "end\n". Its one record is still whole, yet it must
    // not be applied, since nothing shows that the journal was written to its end.
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", whole.substr(0, whole.size() - 4)},
        {"a length past the end", "hd-store-journal 1\nt 7 900\nuseCase\nend\n"},
        {"a negative length", "hd-store-journal 1\nt -3 1\nuseCase\nend\n"},
        {"an unknown record", "hd-store-journal 1\nx 7\nuseCase\nend\n"},
        {"another file", "SQLite format 3"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The unnamed stream closes at the end of the statement, so the whole text is in the file
        // before the store opens.
        std::ofstream(path + ".journal", std::ios::binary) << text;
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.getInt("useCase"), 1);
        EXPECT_FALSE(fs::exists(path + ".journal"));
        EXPECT_TRUE(fs::exists(path + ".journal.unreadable"));
    }
    std::ofstream(path + ".journal", std::ios::binary) << whole;
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getInt("useCase"), 5) << "a whole journal is replayed";
}

TEST_F(StoreTest, WritesReachTheFileInOrderWithoutBeingAsked) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    for (int i = 0; i < 1000; ++i)
        store.setInt("counter", i);
    store.setString("last", "done");
    store.remove("gone");
    // Another reader of the file, as the host would be, sees the writes arrive by themselves.
    KeyValueStore host;
    ASSERT_TRUE(host.open(path));
    // The writes arrive in their own time, so the test polls, with a limit of 5 seconds in case
    // they do not come.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host.getString("last") != "done" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(host.getString("last"), "done");
    // "last" was set after the counter, so whoever sees "done" must also see the final count of
    // 999.
    EXPECT_EQ(host.getInt("counter", -1), 999) << "an earlier write landed after a later one";
    EXPECT_FALSE(host.contains("gone"));
}

TEST_F(StoreTest, TheDefaultStoreIsFlushedAndClosedOnRequest) {
    setDefaultStorePath(path);
    EXPECT_TRUE(flushDefaultStore(1)) << "a store never opened has nothing to write";
    EXPECT_FALSE(fs::exists(path)) << "flushing must not open it";
    defaultStore().setBool("downloadBigBanner", true);
    EXPECT_TRUE(flushDefaultStore(5));
    {
        // Opened while the default store is still open, so the value can only have got there
        // through the flush.
        KeyValueStore host;
        ASSERT_TRUE(host.open(path));
        EXPECT_TRUE(host.getBool("downloadBigBanner", false));
    }
    defaultStore().setInt("load", 1);
    // No flush comes before this, so the close itself has to bring the waiting write to the file.
    closeDefaultStore();
    {
        KeyValueStore host;
        ASSERT_TRUE(host.open(path));
        EXPECT_EQ(host.getInt("load", 0), 1);
    }
    EXPECT_EQ(defaultStore().getInt("load", 0), 1) << "a later use opens it again";
    // The path is shared by the whole process and must not go on pointing into a folder that
    // TearDown deletes.
    setDefaultStorePath("");
}

TEST_F(StoreTest, UnreachableFolderFallsBackToMemory) {
    KeyValueStore store;
    // The result of open says whether the file is in use, not whether the store works: it is false
    // here while isOpen() is true.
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
    // Stronger than the write lock used earlier: in this mode other connections cannot even read,
    // so the store is unable to load its values and must turn to memory.
    ASSERT_EQ(sqlite3_exec(host, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        KeyValueStore store;
        // The short timeout keeps the test quick, since the lock will not go away while open
        // waits.
        EXPECT_FALSE(store.open(path, {.busyTimeoutMs = 50}));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_TRUE(store.setBool("exitVisible", false)) << "the game keeps a working store";
    }
    EXPECT_TRUE(asideFiles().empty()) << "a busy store must not be taken for a broken one";
    sqlite3_exec(host, "COMMIT;", nullptr, nullptr, nullptr);
    // With exclusive locking mode the COMMIT alone does not give up the lock; closing the
    // connection does.
    sqlite3_close(host);
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getString("rulesloadBiggerBannerResponce"), "kept");
}

TEST_F(StoreTest, ClosedStoreGivesDefaultsAndRefusesWrites) {
    // This store was not opened at all, unlike those above that fell back to memory, so even a
    // write is refused.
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
    // Moving the path takes effect at the next use: the other file knows nothing of exitVisible,
    // and pointing back to the first one finds it again.
    setDefaultStorePath(other);
    EXPECT_FALSE(defaultStore().getBool("exitVisible", false));
    setDefaultStorePath(path);
    EXPECT_TRUE(defaultStore().getBool("exitVisible", false));
    setDefaultStorePath("");
    EXPECT_NE(defaultStorePath(), path);
    // Compares just the part after the last slash, because the folder depends on the machine.
    EXPECT_EQ(defaultStorePath().substr(defaultStorePath().rfind('/') + 1),
              hdtest::testEngineDef().storeFile);
}

TEST_F(StoreTest, EveryWriteLeavesATraceLine) {
    std::string tracePath = (dir / "trace.jsonl").string();
    ASSERT_TRUE(trace::open(tracePath));
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setBool("downloadBigBanner", false);
    store.setInt("load", 1);
    store.setString("moregameName0", "Fun \"App\"");
    // Closed before reading, so that the lines are complete in the file.
    trace::close();
    std::ifstream in(tracePath);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    // Three writes give three lines, so opening the store must add none of its own.
    ASSERT_EQ(lines.size(), 3u);
    for (auto& line : lines)
        EXPECT_EQ(line["type"], "store");
    EXPECT_EQ(lines[0]["key"], "downloadBigBanner");
    EXPECT_EQ(lines[0]["value"], false);
    // The database keeps a bool as an integer, but the trace must show the type that the game
    // used.
    EXPECT_TRUE(lines[0]["value"].is_boolean());
    EXPECT_EQ(lines[1]["value"], 1);
    EXPECT_TRUE(lines[1]["value"].is_number_integer());
    EXPECT_EQ(lines[2]["value"], "Fun \"App\"");
}

} // namespace
} // namespace hd
