// Persistent key-value store: booleans, integers and strings keyed by text, kept in
// an SQLite database in the writable folder so that the host app can read the same
// values. Every write is its own committed transaction; main thread only.
#pragma once

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace hd {

// How hard a commit waits for the disk.
enum class StoreSync {
    // A commit survives the process being killed at once; a power loss may drop the
    // last commits but never corrupts the file (WAL with synchronous=NORMAL).
    Normal,
    // A commit also survives a power loss, at the price of an fsync per write.
    Full,
};

struct StoreOptions {
    StoreSync sync = StoreSync::Normal;
    // How long a write waits for a lock held by another process (the host) before failing.
    int busyTimeoutMs = 250;
};

class KeyValueStore {
public:
    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens the database at path. A file that cannot be read as a sound store is renamed
    // aside (path + ".broken-<time>") and a fresh one started; if even that fails the
    // store lives in memory for this run. Returns false only in that last case.
    bool open(const std::string& path, const StoreOptions& options = {});
    // Closes the database; reads then give the defaults and writes fail.
    void close();
    // Whether a database (file or in-memory fallback) is open.
    bool isOpen() const { return db_ != nullptr; }
    // Whether the database is a file (false for the in-memory fallback).
    bool isPersistent() const { return persistent_; }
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

    // Each setter commits before it returns; false (and a log line) if the write failed.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setString(const std::string& key, const std::string& value);
    // Removes key; true if the store no longer holds it.
    bool remove(const std::string& key);

private:
    enum class Kind { Integer, Text };
    struct Value;
    // SQLITE_OK, or the SQLite error that stopped it with the reason in why.
    int openFile(const std::string& path, const StoreOptions& options, std::string& why);
    bool openMemory();
    bool prepare();
    bool read(const std::string& key, Value& out) const;
    bool write(const std::string& key, const Value& value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string path_;
    bool persistent_ = false;
};

// The process-wide store, opened on first use at the writable folder + "helping-day.db".
KeyValueStore& defaultStore();
// Points the process-wide store at another file (tests); empty means the default place.
// Closes the open store; the next defaultStore() call opens the new place.
void setDefaultStorePath(const std::string& path);
// The file the process-wide store uses or will use.
std::string defaultStorePath();

} // namespace hd
