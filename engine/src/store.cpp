#include "engine/store.h"

#include "background_work.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine_parts.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace hd {

namespace {

const char* const kTag = "store";
// After a failed commit the writer rests before it tries again, longer each time.
constexpr std::chrono::milliseconds kFirstRetry{50};
constexpr std::chrono::milliseconds kLongestRetry{1000};
// Even when someone waits for the disk, failed attempts are this far apart.
constexpr std::chrono::milliseconds kHurriedRetry{10};
constexpr const char* kJournalHeader = "hd-store-journal 1\n";
constexpr const char* kJournalEnd = "end\n";

using Value = KeyValueStore::Value;

// Only these say that the file itself is bad. Everything else (a full disk, no file
// descriptors left, a lock held by the host, a read-only folder) comes from around the
// file, which may be perfectly good and must be left as it is.
bool isDamaged(int code, const std::string& path) {
    int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return true;
    // A folder or other non-file where the store should be is no database either, but
    // SQLite only says it cannot open it, as it does when descriptors run out.
    std::error_code ec;
    auto type = std::filesystem::status(path, ec).type();
    return primary == SQLITE_CANTOPEN && !ec && type != std::filesystem::file_type::regular &&
           type != std::filesystem::file_type::not_found;
}

bool exec(sqlite3* db, const char* sql, int& code) {
    char* message = nullptr;
    code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    return code == SQLITE_OK;
}

// Runs a pragma that answers with one text row and returns that row (empty on failure).
std::string pragmaText(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(stmt);
        if (code == SQLITE_ROW) {
            auto* text = sqlite3_column_text(stmt, 0);
            if (text)
                result = reinterpret_cast<const char*>(text);
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return result;
}

void moveAside(const std::string& path) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path + ".broken-" + std::to_string(stamp);
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".broken-" + std::to_string(stamp) + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        HD_LOGE(kTag, "cannot move the unreadable store %s aside: %s", path.c_str(),
                ec.message().c_str());
        return;
    }
    // The write-ahead log belongs to the broken file; keep it beside the copy. The shared
    // memory index is rebuilt from the log, so it is simply dropped.
    std::filesystem::rename(path + "-wal", aside + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);
    HD_LOGW(kTag, "store %s was unreadable; kept it as %s and started a fresh one", path.c_str(),
            aside.c_str());
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (value.isText)
        sqlite3_bind_text(stmt, index, value.text.data(), static_cast<int>(value.text.size()),
                          SQLITE_STATIC);
    else
        sqlite3_bind_int64(stmt, index, value.integer);
}

} // namespace

// Commits queued writes on its own thread and connection, in the order they were made;
// whatever was queued while one commit ran goes in the next, in one transaction. A failed commit
// keeps its writes and is tried again after a rest, so writes are never reordered or dropped while
// the store is open.
class KeyValueStore::Writer {
public:
    struct Op {
        std::string key;
        std::optional<Value> value; // empty: remove the key
        std::uint64_t number = 0;
    };

    explicit Writer(sqlite3* db) : db_(db) {}

    ~Writer() { stop(); }

    // Takes the main thread's connection over, to close it with its own when it stops: the last
    // connection to close puts the log into the file and syncs it, and that is this thread's
    // work, never the main thread's.
    void adopt(sqlite3* reader, sqlite3_stmt* select) {
        std::lock_guard lock(mutex_);
        reader_ = reader;
        select_ = select;
    }

    bool prepare() {
        return sqlite3_prepare_v3(db_,
                                  "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                  -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v3(db_, "DELETE FROM kv WHERE key = ?1", -1,
                                  SQLITE_PREPARE_PERSISTENT, &delete_, nullptr) == SQLITE_OK;
    }

    // Queues one write; main thread only (it also starts the thread on first use).
    void enqueue(Op op) {
        bool first;
        {
            std::lock_guard lock(mutex_);
            first = queue_.empty();
            queue_.push_back(std::move(op));
        }
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        // The writer takes the whole queue at once, so only the first write wakes it.
        if (first)
            wake_.notify_one();
    }

    // The number of the last write known to be on the disk.
    std::uint64_t committed() const { return committed_.load(std::memory_order_acquire); }

    // Asks for every write up to `through` at once and waits for them at most `seconds`.
    bool flush(std::uint64_t through, double seconds) {
        std::unique_lock lock(mutex_);
        if (committed() >= through)
            return true;
        hurryThrough_ = std::max(hurryThrough_, through);
        wake_.notify_one();
        return done_.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return committed() >= through; });
    }

    // Makes one last attempt at whatever is still queued, closes the connections and ends the
    // thread (started for that if nothing was ever written).
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && !thread_.joinable())
                return;
            stopping_ = true;
        }
        wake_.notify_one();
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        thread_.join();
    }

    // Why writes fail right now; empty while they go through.
    std::string failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    // The same question, cheap enough to ask on every write.
    bool failing() const { return failing_.load(std::memory_order_relaxed); }

private:
    void run() {
        yieldToFrames();
        std::vector<Op> batch;
        auto rest = kFirstRetry;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !batch.empty(); });
            if (queue_.empty() && batch.empty())
                break;
            // After a failure the disk gets a rest, shorter when someone waits for it.
            if (!failure_.empty() && !stopping_) {
                bool hurried = hurryThrough_ > committed();
                wake_.wait_for(lock, hurried ? kHurriedRetry : rest, [&] {
                    return stopping_ || (!hurried && hurryThrough_ > committed());
                });
            }
            std::move(queue_.begin(), queue_.end(), std::back_inserter(batch));
            queue_.clear();
            bool last = stopping_;
            lock.unlock();
            std::string why;
            bool ok = commit(batch, why);
            lock.lock();
            if (ok) {
                committed_.store(batch.back().number, std::memory_order_release);
                batch.clear();
                rest = kFirstRetry;
                failure_.clear();
                failing_ = false;
                done_.notify_all();
            } else {
                rest = std::min(rest * 2, kLongestRetry);
                failure_ = why.empty() ? "unknown error" : why;
                failing_ = true;
                if (last)
                    break;
            }
        }
        lock.unlock();
        // The main thread's connection first, which never checkpoints; this one, closing last,
        // puts the log into the file.
        sqlite3_finalize(select_);
        if (reader_)
            sqlite3_close_v2(reader_);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(delete_);
        sqlite3_close_v2(db_);
    }

    bool commit(const std::vector<Op>& batch, std::string& why) {
        int code = SQLITE_OK;
        auto fail = [&] {
            why = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_))
                exec(db_, "ROLLBACK", code);
            return false;
        };
        if (!exec(db_, "BEGIN IMMEDIATE", code))
            return fail();
        for (const Op& op : batch) {
            sqlite3_stmt* stmt = op.value ? upsert_ : delete_;
            sqlite3_bind_text(stmt, 1, op.key.data(), static_cast<int>(op.key.size()),
                              SQLITE_STATIC);
            if (op.value)
                bindValue(stmt, 2, *op.value);
            code = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (code != SQLITE_DONE)
                return fail();
        }
        if (!exec(db_, "COMMIT", code))
            return fail();
        return true;
    }

    sqlite3* db_;
    sqlite3* reader_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Op> queue_;
    std::uint64_t hurryThrough_ = 0;
    bool stopping_ = false;
    std::string failure_;
    std::atomic<bool> failing_{false};
    std::atomic<std::uint64_t> committed_{0};
    std::thread thread_;
};

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    close();
}

void KeyValueStore::closeFile() {
    if (writer_) {
        writer_->adopt(reader_, select_);
        reader_ = nullptr;
        select_ = nullptr;
    }
    writer_.reset();
    sqlite3_finalize(select_);
    select_ = nullptr;
    if (reader_)
        sqlite3_close_v2(reader_);
    reader_ = nullptr;
}

void KeyValueStore::close() {
    if (writer_) {
        bool written = writer_->flush(lastWrite_, closeWaitMs_ / 1000.0);
        reportWriter();
        writer_->adopt(reader_, select_);
        reader_ = nullptr;
        select_ = nullptr;
        writer_->stop();
        std::uint64_t committed = writer_->committed();
        if (!written && committed < lastWrite_) {
            auto left = static_cast<unsigned long long>(lastWrite_ - committed);
            if (writeJournal(committed))
                HD_LOGW(kTag,
                        "%llu writes could not reach the store %s before it closed; they are "
                        "kept in %s for the next launch",
                        left, path_.c_str(), journalPath().c_str());
            else
                HD_LOGE(kTag, "%llu writes could not reach the store %s before it closed", left,
                        path_.c_str());
        } else {
            dropJournalIfCommitted();
        }
    }
    journalThrough_ = 0;
    closeFile();
    known_.clear();
    lastWrite_ = 0;
    reportedFailing_ = false;
    readFailing_ = false;
    open_ = false;
}

bool KeyValueStore::open(const std::string& path, const StoreOptions& options) {
    close();
    path_ = path;
    open_ = true;
    closeWaitMs_ = options.closeWaitMs;
    bool persistent = openPersistent(path, options);
    // Before anything reads: the last run's writes that never reached the file come first.
    replayJournal();
    return persistent;
}

bool KeyValueStore::openPersistent(const std::string& path, const StoreOptions& options) {
    std::string why;
    int code = openFile(path, options, why);
    if (code == SQLITE_OK)
        return true;
    closeFile();
    if (!isDamaged(code, path)) {
        HD_LOGE(kTag,
                "store %s cannot be used now (%s); it is left as it is and this run keeps its "
                "values in memory",
                path.c_str(), why.c_str());
        return false;
    }
    HD_LOGW(kTag, "store %s cannot be used: %s", path.c_str(), why.c_str());
    moveAside(path);
    if (openFile(path, options, why) == SQLITE_OK)
        return true;
    closeFile();
    HD_LOGE(kTag, "cannot start a fresh store at %s (%s); keeping values in memory", path.c_str(),
            why.c_str());
    return false;
}

namespace {

// A journal's records, one per key, in the order of their writes: "t <key bytes> <value
// bytes>", "i <key bytes> <integer>" or "r <key bytes>" (removed) on a line, then the key and
// the text on the next.
void appendRecord(std::string& out, const std::string& key, const std::optional<Value>& value) {
    if (!value)
        out += "r " + std::to_string(key.size()) + "\n" + key + "\n";
    else if (value->isText)
        out += "t " + std::to_string(key.size()) + " " + std::to_string(value->text.size()) + "\n" +
               key + value->text + "\n";
    else
        out += "i " + std::to_string(key.size()) + " " + std::to_string(value->integer) + "\n" +
               key + "\n";
}

// The records of a journal's text, in order; nothing if it is not a whole journal.
std::optional<std::vector<std::pair<std::string, std::optional<Value>>>>
parseJournal(const std::string& text) {
    std::vector<std::pair<std::string, std::optional<Value>>> records;
    std::size_t at = std::strlen(kJournalHeader);
    if (text.compare(0, at, kJournalHeader) != 0)
        return std::nullopt;
    auto number = [&](long long& out) {
        auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), out);
        if (error != std::errc())
            return false;
        at = static_cast<std::size_t>(end - text.data());
        return true;
    };
    auto expect = [&](char c) { return at < text.size() && text[at++] == c; };
    while (at < text.size()) {
        if (text.compare(at, std::string::npos, kJournalEnd) == 0)
            return records;
        char kind = text[at++];
        long long keyBytes = 0, second = 0;
        if (!expect(' ') || !number(keyBytes) || keyBytes < 0)
            return std::nullopt;
        if ((kind == 't' || kind == 'i') && (!expect(' ') || !number(second)))
            return std::nullopt;
        long long textBytes = kind == 't' ? second : 0;
        if (!expect('\n') || textBytes < 0 ||
            static_cast<unsigned long long>(keyBytes) + textBytes + 1 > text.size() - at)
            return std::nullopt;
        std::string key = text.substr(at, keyBytes);
        at += keyBytes;
        std::optional<Value> value;
        if (kind == 't')
            value = Value{true, 0, text.substr(at, textBytes)};
        else if (kind == 'i')
            value = Value{false, second, {}};
        else if (kind != 'r')
            return std::nullopt;
        at += textBytes;
        if (!expect('\n'))
            return std::nullopt;
        records.emplace_back(std::move(key), std::move(value));
    }
    return std::nullopt; // cut short before its end line
}

} // namespace

bool KeyValueStore::writeJournal(std::uint64_t committed) {
    std::vector<std::pair<std::uint64_t, const std::string*>> left;
    for (const auto& [key, known] : known_)
        if (known.write > committed)
            left.emplace_back(known.write, &key);
    std::sort(left.begin(), left.end());
    std::string text = kJournalHeader;
    for (const auto& [number, key] : left)
        appendRecord(text, *key, known_[*key].value);
    text += kJournalEnd;
    // Written whole beside the journal and renamed over it, so a journal is always one run's
    // complete set; the last journal's writes still left are among these.
    std::string part = journalPath() + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
              std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    if (out && std::fclose(out) != 0)
        ok = false;
    ok = ok && std::rename(part.c_str(), journalPath().c_str()) == 0;
    if (!ok) {
        HD_LOGE(kTag, "cannot keep the writes left in %s: %s", journalPath().c_str(),
                std::strerror(errno));
        std::remove(part.c_str());
    }
    return ok;
}

void KeyValueStore::replayJournal() {
    std::error_code ec;
    if (!std::filesystem::exists(journalPath(), ec))
        return;
    std::FILE* in = std::fopen(journalPath().c_str(), "rb");
    std::string text;
    if (in) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            text.append(buffer, got);
        std::fclose(in);
    }
    auto records = in ? parseJournal(text) : std::nullopt;
    if (!records) {
        std::string aside = journalPath() + ".unreadable";
        std::filesystem::rename(journalPath(), aside, ec);
        HD_LOGW(kTag, "the store's journal %s cannot be read; kept it as %s", journalPath().c_str(),
                aside.c_str());
        return;
    }
    for (auto& [key, value] : *records)
        write(key, std::move(value));
    HD_LOGI(kTag, "%zu writes kept from the last run are written to the store %s", records->size(),
            path_.c_str());
    // In memory the journal stays for a run that can write the file.
    journalThrough_ = writer_ ? std::max<std::uint64_t>(lastWrite_, 1) : 0;
    dropJournalIfCommitted();
}

void KeyValueStore::dropJournalIfCommitted() {
    if (journalThrough_ == 0 || !writer_ || writer_->committed() < journalThrough_)
        return;
    std::remove(journalPath().c_str());
    journalThrough_ = 0;
}

int KeyValueStore::openFile(const std::string& path, const StoreOptions& options,
                            std::string& why) {
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    auto fail = [&](const char* step) {
        why = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        int result = code != SQLITE_OK ? code : db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
        if (db && db != reader_)
            sqlite3_close_v2(db);
        return result == SQLITE_OK ? SQLITE_ERROR : result;
    };
    auto connect = [&](int busyMs) {
        code =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (code != SQLITE_OK)
            return false;
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyMs);
        return true;
    };
    if (!connect(options.busyTimeoutMs))
        return fail("open");
    reader_ = db;
    // The main thread never waits for the disk: its connection writes only what a new file needs
    // (the journal mode and the table), without syncing, and never checkpoints, not even when it
    // closes; the writer's commits checkpoint on the writer thread. A first launch cut off by a
    // power loss leaves at worst a file that is started afresh.
    if (!exec(reader_, "PRAGMA synchronous=OFF", code) ||
        !exec(reader_, "PRAGMA wal_autocheckpoint=0", code))
        return fail("reader set-up");
    sqlite3_db_config(reader_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first statements read the header and pages; a file that is not a database or is
    // damaged fails here or in the check below.
    std::string mode = pragmaText(reader_, "PRAGMA journal_mode=WAL", code);
    if (code != SQLITE_OK)
        return fail("journal mode");
    if (mode != "wal") {
        why = "journal mode stays " + mode;
        return SQLITE_ERROR;
    }
    std::string check = pragmaText(reader_, "PRAGMA quick_check", code);
    if (code != SQLITE_OK)
        return fail("check");
    if (check != "ok") {
        why = "check says " + check;
        return SQLITE_CORRUPT;
    }
    // No declared type on value: SQLite keeps each value's own storage class, so an integer
    // stays an integer and text stays text for any reader of the file.
    if (!exec(reader_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value)",
              code))
        return fail("schema");
    if (sqlite3_prepare_v3(reader_, "SELECT value FROM kv WHERE key = ?1", -1,
                           SQLITE_PREPARE_PERSISTENT, &select_, nullptr) != SQLITE_OK)
        return fail("prepare");
    // From now on a read never waits: while another process keeps the file locked, the
    // values this run has seen stand in.
    sqlite3_busy_timeout(reader_, 0);

    db = nullptr;
    if (!connect(options.busyTimeoutMs))
        return fail("open for writing");
    // The durability setting belongs to the connection that commits.
    const char* sync =
        options.sync == StoreSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    if (!exec(db, sync, code))
        return fail("synchronous");
    auto writer = std::make_unique<Writer>(db);
    if (!writer->prepare()) {
        why = std::string("prepare: ") + sqlite3_errmsg(db);
        code = sqlite3_extended_errcode(db);
        return code == SQLITE_OK ? SQLITE_ERROR : code; // the writer closes its connection
    }
    writer_ = std::move(writer);
    return SQLITE_OK;
}

bool KeyValueStore::readFile(const std::string& key, std::optional<Value>& out) const {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int code = sqlite3_step(select_);
    bool ok = code == SQLITE_ROW || code == SQLITE_DONE;
    out.reset();
    if (code == SQLITE_ROW) {
        switch (sqlite3_column_type(select_, 0)) {
        case SQLITE_INTEGER:
            out = Value{false, sqlite3_column_int64(select_, 0), {}};
            break;
        case SQLITE_TEXT: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
            out = Value{true, 0,
                        std::string(text ? text : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)))};
            break;
        }
        default:
            // Reals, blobs and nulls are nothing this store writes; the caller's default stands.
            break;
        }
    } else if (!ok && !readFailing_) {
        HD_LOGW(kTag, "reading %s from %s failed (%s); the values seen so far stand in",
                key.c_str(), path_.c_str(), sqlite3_errmsg(reader_));
    }
    readFailing_ = !ok;
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return ok;
}

bool KeyValueStore::read(const std::string& key, Value& out) const {
    if (!open_)
        return false;
    auto it = known_.find(key);
    // The file answers unless this key's latest write is still on its way there.
    if (writer_ && (it == known_.end() || it->second.write <= writer_->committed())) {
        std::optional<Value> found;
        if (readFile(key, found)) {
            if (found)
                out = *found;
            known_[key] = {std::move(found), 0};
            return known_[key].value.has_value();
        }
    }
    if (it == known_.end() || !it->second.value)
        return false;
    out = *it->second.value;
    return true;
}

bool KeyValueStore::write(const std::string& key, std::optional<Value> value) {
    if (!open_) {
        HD_LOGE(kTag, "writing %s failed: the store is closed", key.c_str());
        return false;
    }
    Known& known = known_[key];
    known.value = value;
    if (writer_) {
        known.write = ++lastWrite_;
        writer_->enqueue({key, std::move(value), lastWrite_});
        reportWriter();
        dropJournalIfCommitted();
    }
    return true;
}

void KeyValueStore::reportWriter() {
    if (writer_->failing() == reportedFailing_)
        return;
    std::string failure = writer_->failure();
    if (!failure.empty() && !reportedFailing_)
        HD_LOGE(kTag,
                "cannot write the store %s (%s); its values are kept in memory and written as "
                "soon as it can be",
                path_.c_str(), failure.c_str());
    else if (failure.empty() && reportedFailing_)
        HD_LOGI(kTag, "the store %s is written again", path_.c_str());
    reportedFailing_ = !failure.empty();
}

bool KeyValueStore::flush(double seconds) {
    if (!writer_)
        return true;
    bool written = writer_->flush(lastWrite_, seconds);
    reportWriter();
    dropJournalIfCommitted();
    return written;
}

std::size_t KeyValueStore::unwrittenCount() const {
    return writer_ ? static_cast<std::size_t>(lastWrite_ - writer_->committed()) : 0;
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) const {
    Value v;
    return read(key, v) && !v.isText ? v.integer != 0 : fallback;
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
    Value v;
    if (!read(key, v) || v.isText || v.integer < INT_MIN || v.integer > INT_MAX)
        return fallback;
    return static_cast<int>(v.integer);
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    Value v;
    return read(key, v) && v.isText ? v.text : fallback;
}

bool KeyValueStore::contains(const std::string& key) const {
    Value v;
    return read(key, v);
}

bool KeyValueStore::setBool(const std::string& key, bool value) {
    bool ok = write(key, Value{false, value ? 1 : 0, {}});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::setInt(const std::string& key, int value) {
    bool ok = write(key, Value{false, value, {}});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::setString(const std::string& key, const std::string& value) {
    bool ok = write(key, Value{true, 0, value});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::remove(const std::string& key) {
    return write(key, std::nullopt);
}

namespace {

StoreState& shared() {
    return parts().store;
}

} // namespace

KeyValueStore& defaultStore() {
    StoreState& s = shared();
    if (!s.opened) {
        s.opened = true;
        s.store.open(defaultStorePath());
    }
    return s.store;
}

void setDefaultStorePath(const std::string& path) {
    StoreState& s = shared();
    s.store.close();
    s.opened = false;
    s.path = path;
}

std::string defaultStorePath() {
    const StoreState& s = shared();
    return s.path.empty() ? files::writablePath() + parts().def.storeFile : s.path;
}

bool flushDefaultStore(double seconds) {
    StoreState& s = shared();
    if (!s.opened)
        return true;
    bool written = s.store.flush(seconds);
    if (!written)
        HD_LOGW(kTag, "%zu writes are still on their way to the store %s", s.store.unwrittenCount(),
                s.store.path().c_str());
    return written;
}

void closeDefaultStore() {
    StoreState& s = shared();
    s.store.close();
    s.opened = false;
}

} // namespace hd
