#include "engine/store.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace hd {

struct KeyValueStore::Value {
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::string text;
};

namespace {

const char* kTag = "store";
const char* kFileName = "helping-day.db";

// Errors that mean "someone else holds the file right now" rather than "the file is bad";
// such a file must not be moved aside.
bool isLockError(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

} // namespace

KeyValueStore::~KeyValueStore() {
    close();
}

void KeyValueStore::close() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
}

bool KeyValueStore::open(const std::string& path, const StoreOptions& options) {
    close();
    path_ = path;
    std::string why;
    int code = openFile(path, options, why);
    if (code == SQLITE_OK)
        return true;
    close();
    if (isLockError(code)) {
        HD_LOGE(kTag, "store %s is locked by another process (%s); keeping values in memory",
                path.c_str(), why.c_str());
        return openMemory();
    }
    HD_LOGW(kTag, "store %s cannot be used: %s", path.c_str(), why.c_str());
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
        moveAside(path);
    if (openFile(path, options, why) == SQLITE_OK)
        return true;
    close();
    HD_LOGE(kTag, "cannot start a fresh store at %s (%s); keeping values in memory", path.c_str(),
            why.c_str());
    return openMemory();
}

int KeyValueStore::openFile(const std::string& path, const StoreOptions& options,
                            std::string& why) {
    int code =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* step) {
        why = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        int result = code != SQLITE_OK ? code : db_ ? sqlite3_errcode(db_) : SQLITE_ERROR;
        return result == SQLITE_OK ? SQLITE_ERROR : result;
    };
    if (code != SQLITE_OK)
        return fail("open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);

    // The first statements read the header and pages; a file that is not a database or is
    // damaged fails here or in the check below.
    std::string mode = pragmaText(db_, "PRAGMA journal_mode=WAL", code);
    if (code != SQLITE_OK)
        return fail("journal mode");
    if (mode != "wal") {
        why = "journal mode stays " + mode;
        return SQLITE_ERROR;
    }
    std::string check = pragmaText(db_, "PRAGMA quick_check", code);
    if (code != SQLITE_OK)
        return fail("check");
    if (check != "ok") {
        why = "check says " + check;
        return SQLITE_CORRUPT;
    }
    const char* sync =
        options.sync == StoreSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    if (!exec(db_, sync, code))
        return fail("synchronous");
    // No declared type on value: SQLite keeps each value's own storage class, so an integer
    // stays an integer and text stays text for any reader of the file.
    if (!exec(db_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value)", code))
        return fail("schema");
    if (!prepare())
        return fail("prepare");
    persistent_ = true;
    return SQLITE_OK;
}

bool KeyValueStore::openMemory() {
    // The game keeps running on values that last for this run only; open() still reports
    // the failure to reach the file.
    int code =
        sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK ||
        !exec(db_, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value)", code) || !prepare()) {
        HD_LOGE(kTag, "cannot even open an in-memory store");
        close();
    }
    return false;
}

bool KeyValueStore::prepare() {
    return sqlite3_prepare_v3(db_, "SELECT value FROM kv WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &select_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_,
                              "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &delete_, nullptr) == SQLITE_OK;
}

bool KeyValueStore::read(const std::string& key, Value& out) const {
    if (!select_)
        return false;
    bool found = false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int code = sqlite3_step(select_);
    if (code == SQLITE_ROW) {
        switch (sqlite3_column_type(select_, 0)) {
        case SQLITE_INTEGER:
            out.kind = Kind::Integer;
            out.integer = sqlite3_column_int64(select_, 0);
            found = true;
            break;
        case SQLITE_TEXT: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
            out.kind = Kind::Text;
            out.text.assign(text ? text : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
            found = true;
            break;
        }
        default:
            // Reals, blobs and nulls are nothing this store writes; the caller's default stands.
            break;
        }
    } else if (code != SQLITE_DONE) {
        HD_LOGE(kTag, "reading %s failed: %s", key.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

bool KeyValueStore::write(const std::string& key, const Value& value) {
    if (!upsert_) {
        HD_LOGE(kTag, "writing %s failed: the store is closed", key.c_str());
        return false;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.kind == Kind::Integer)
        sqlite3_bind_int64(upsert_, 2, value.integer);
    else
        sqlite3_bind_text(upsert_, 2, value.text.data(), static_cast<int>(value.text.size()),
                          SQLITE_STATIC);
    int code = sqlite3_step(upsert_);
    if (code != SQLITE_DONE)
        HD_LOGE(kTag, "writing %s failed: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return code == SQLITE_DONE;
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) const {
    Value v;
    return read(key, v) && v.kind == Kind::Integer ? v.integer != 0 : fallback;
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
    Value v;
    if (!read(key, v) || v.kind != Kind::Integer || v.integer < INT_MIN || v.integer > INT_MAX)
        return fallback;
    return static_cast<int>(v.integer);
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    Value v;
    return read(key, v) && v.kind == Kind::Text ? v.text : fallback;
}

bool KeyValueStore::contains(const std::string& key) const {
    Value v;
    return read(key, v);
}

bool KeyValueStore::setBool(const std::string& key, bool value) {
    bool ok = write(key, Value{Kind::Integer, value ? 1 : 0, {}});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::setInt(const std::string& key, int value) {
    bool ok = write(key, Value{Kind::Integer, value, {}});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::setString(const std::string& key, const std::string& value) {
    bool ok = write(key, Value{Kind::Text, 0, value});
    trace::emit("store", {{"key", key}, {"value", value}});
    return ok;
}

bool KeyValueStore::remove(const std::string& key) {
    if (!delete_)
        return false;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int code = sqlite3_step(delete_);
    if (code != SQLITE_DONE)
        HD_LOGE(kTag, "removing %s failed: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    return code == SQLITE_DONE;
}

namespace {

KeyValueStore g_store;
std::string g_storePath;
bool g_storeOpened = false;

} // namespace

KeyValueStore& defaultStore() {
    if (!g_storeOpened) {
        g_storeOpened = true;
        g_store.open(defaultStorePath());
    }
    return g_store;
}

void setDefaultStorePath(const std::string& path) {
    g_store.close();
    g_storeOpened = false;
    g_storePath = path;
}

std::string defaultStorePath() {
    return g_storePath.empty() ? files::writablePath() + kFileName : g_storePath;
}

} // namespace hd
