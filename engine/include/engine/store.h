// Persistent key-value store: booleans, integers and strings keyed by text, kept in
// an SQLite database in the writable folder so that the host app can read the same
// values. Reads and writes never wait for the disk: a write is kept in memory at once
// (so every later read sees it) and a writer thread commits the writes in order, at once,
// and those made while a commit runs together in the next; on a sound disk a write is on
// it within 100 ms, usually a few. A locked or slow disk delays only that thread, and a
// failed commit is tried again. Main thread only, apart from that writer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace hd {

// How hard a commit waits for the disk.
enum class StoreSync {
    // A commit survives the process being killed at once; a power loss may drop the
    // last commits but never corrupts the file (WAL with synchronous=NORMAL).
    Normal,
    // A commit also survives a power loss, at the price of an fsync per commit.
    Full,
};

struct StoreOptions {
    StoreSync sync = StoreSync::Normal;
    // How long the writer waits for a lock held by another process (the host) before it
    // gives the attempt up and tries again later. Opening waits as long once.
    int busyTimeoutMs = 250;
    // How long closing waits for the disk; what is still not committed then is kept in the
    // journal beside the file and written at the next open.
    int closeWaitMs = 2000;
};

class KeyValueStore {
public:
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens the database at path. A file that SQLite reports as damaged or as no database
    // is renamed aside (path + ".broken-<time>") and a fresh one started. On any other
    // failure (full disk, no descriptors left, locked, read-only) the file is left as it
    // is and the store lives in memory for this run. Returns false when in memory.
    bool open(const std::string& path, const StoreOptions& options = {});
    // Writes what is pending (waiting at most a couple of seconds for the disk) and closes
    // the database; reads then give the defaults and writes fail. Writes the disk did not take
    // in that time (another process holding the lock) are kept in the journal, path +
    // ".journal", which the next open replays before anything is read; it is removed once they
    // are committed.
    void close();
    // Whether a database (file or in-memory fallback) is open.
    bool isOpen() const { return open_; }
    // Whether the database is a file (false for the in-memory fallback).
    bool isPersistent() const { return writer_ != nullptr; }
    // The path given to open.
    const std::string& path() const { return path_; }

    // The boolean under key, or fallback when it is missing or not a number.
    bool getBool(const std::string& key, bool fallback = false) const;
    // The integer under key, or fallback when it is missing or not a number.
    int getInt(const std::string& key, int fallback = 0) const;
    // The string under key, or fallback when it is missing or not text.
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    // Whether key holds a value.
    bool contains(const std::string& key) const;

    // Each setter keeps the value at once and queues it for the disk; false (and a log
    // line) only when the store is closed.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setString(const std::string& key, const std::string& value);
    // Removes key; true if the store no longer holds it.
    bool remove(const std::string& key);

    // Hands every queued write to the disk now and waits until they are all committed, at
    // most `seconds`. True when nothing is left unwritten.
    bool flush(double seconds);
    // Writes kept in memory but not yet known to be on the disk.
    std::size_t unwrittenCount() const;

    // One stored value: an integer (booleans too) or a text, as SQLite keeps it.
    struct Value {
        bool isText = false;
        std::int64_t integer = 0;
        std::string text;
    };
    // The thread that commits writes.
    class Writer;

private:
    // Opens the file, or moves a damaged one aside and starts afresh; false when in memory.
    bool openPersistent(const std::string& path, const StoreOptions& options);
    // SQLITE_OK, or the SQLite error that stopped it with the reason in why.
    int openFile(const std::string& path, const StoreOptions& options, std::string& why);
    void closeFile();
    bool readFile(const std::string& key, std::optional<Value>& out) const;
    bool read(const std::string& key, Value& out) const;
    bool write(const std::string& key, std::optional<Value> value);
    // Logs, on the main thread, when writes start failing and when they go through again.
    void reportWriter();
    // Keeps the writes after `committed` in the journal; false (and a log line) if it cannot.
    bool writeJournal(std::uint64_t committed);
    // Queues the journal's writes, as if made now; a journal that cannot be read is kept aside.
    void replayJournal();
    // Removes the journal once every write it held is committed.
    void dropJournalIfCommitted();
    std::string journalPath() const { return path_ + ".journal"; }

    bool open_ = false;
    std::string path_;
    // The main thread's own connection, for reads only; it never waits for a lock.
    sqlite3* reader_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    std::unique_ptr<Writer> writer_;
    // The latest value the game wrote or read for each key it touched (empty: removed),
    // with the number of the key's latest write (0 if only read). In memory it is the whole
    // store; on a file it answers for writes not yet committed and for reads while another
    // process keeps the file locked.
    struct Known {
        std::optional<Value> value;
        std::uint64_t write = 0;
    };
    mutable std::unordered_map<std::string, Known> known_;
    std::uint64_t lastWrite_ = 0;
    // The number of the last write replayed from the journal; 0 once it is gone.
    std::uint64_t journalThrough_ = 0;
    int closeWaitMs_ = 2000;
    bool reportedFailing_ = false;
    mutable bool readFailing_ = false;
};

// The engine's store, opened on first use at the writable folder + the definition's store file.
KeyValueStore& defaultStore();
// Points the engine's store at another file (tests); empty means the default place.
// Closes the open store; the next defaultStore() call opens the new place.
void setDefaultStorePath(const std::string& path);
// The file the engine's store uses or will use.
std::string defaultStorePath();
// Puts the engine's store's queued writes on the disk now, waiting at most `seconds`
// (going to the background). Does nothing if the store was never opened.
bool flushDefaultStore(double seconds);
// Writes what is pending and closes the engine's store (the program ends); a later
// defaultStore() call opens it again.
void closeDefaultStore();

} // namespace hd
