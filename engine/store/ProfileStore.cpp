#include "engine/store/ProfileStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <variant>

#include <fmt/core.h>

namespace vh {
namespace {

namespace fs = std::filesystem;

// "VHLM" in the file header's application id marks a SQLite file as a profile of this game, so
// that another program's database is never taken for one; user_version holds the table's format.
constexpr int profileApplicationId = 0x56484C4D;
constexpr int profileFormat = 1;
// How long a statement waits for another connection's lock before it gives up.
constexpr int busyTimeoutMs = 1000;

// One row per key; `kind` is the index of the value's alternative in `Value` (0 integer,
// 1 float, 2 string), and `value` has no declared type so SQLite keeps what was bound.
constexpr const char* createSchema =
    "CREATE TABLE profile ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2),"
    " value"
    ") WITHOUT ROWID";
constexpr const char* writeRow = "INSERT OR REPLACE INTO profile (key, kind, value) VALUES (?1, ?2, ?3)";

using Value = std::variant<int, float, std::string>;

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// Binds a string that stays alive until the statement is reset.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* statement, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return text ? std::string(text, sqlite3_column_bytes(statement, index)) : std::string();
}

// Runs a statement that yields one integer (a pragma or a count) into `result`.
int QueryInt(sqlite3* db, const char* sql, int& result) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            result = sqlite3_column_int(statement, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

void Tell(const std::string& line, std::string* message) {
    if (message) {
        *message = line;
    } else {
        fmt::print(stderr, "{}\n", line);
    }
}

// Renames a broken file to the first free "<path>.broken-<n>", taking its WAL and shared-memory
// files along: the WAL may hold the last writes, and left behind it would be deleted when the
// fresh profile is created. Returns the new name, or an empty string with `error` set.
std::string MoveAside(const std::string& path, std::error_code& error) {
    std::string aside;
    for (int n = 1; aside.empty() || fs::exists(fs::symlink_status(aside)); ++n) {
        aside = path + ".broken-" + std::to_string(n);
    }
    fs::rename(path, aside, error);
    if (error) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(path + suffix))) fs::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

// The values and, for a profile kept in a file, its connection and the prepared write.
struct ProfileData {
    ProfileData() = default;
    ProfileData(const ProfileData&) = delete;
    ProfileData& operator=(const ProfileData&) = delete;
    ~ProfileData() {
        sqlite3_finalize(write);
        sqlite3_close(db);
    }

    // The value under `key` when it holds a T, else nothing.
    template <class T>
    const T* Find(std::string_view key) const {
        auto found = values.find(key);
        return found == values.end() ? nullptr : std::get_if<T>(&found->second);
    }

    template <class T>
    T Read(std::string_view key) const {
        const T* value = Find<T>(key);
        return value ? *value : T{};
    }

    void Write(std::string_view key, Value value, const std::string& path) {
        auto found = values.find(key);
        if (found == values.end()) {
            found = values.emplace(std::string(key), std::move(value)).first;
        } else {
            found->second = std::move(value);
        }
        if (write) Store(found->first, found->second, path);
    }

    // Writes one row in its own transaction. A failed write (disk full, read-only file, a lock
    // held too long) keeps the value in memory for this run and says so to the log.
    void Store(const std::string& key, const Value& value, const std::string& path) {
        BindText(write, 1, key);
        sqlite3_bind_int(write, 2, static_cast<int>(value.index()));
        if (const int* number = std::get_if<int>(&value)) {
            sqlite3_bind_int(write, 3, *number);
        } else if (const float* real = std::get_if<float>(&value)) {
            sqlite3_bind_double(write, 3, *real);
        } else {
            BindText(write, 3, std::get<std::string>(value));
        }
        int rc = sqlite3_step(write);
        sqlite3_reset(write);
        if (rc != SQLITE_DONE) {
            log(LogLevel::Warn, fmt::format("profile {}: could not store \"{}\": {}; the value holds for this run only",
                                            path, key, sqlite3_errmsg(db)));
        }
    }

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;  // the prepared INSERT OR REPLACE, reused by every write
    LogSink log = StderrSink();
};

// What was wrong with a file that did not open as a profile. `leaveInPlace` tells a file that
// could not be used now (another connection holds it, the disk is full or failing, memory ran
// out) from one that is broken: such a file is sound, and moving it aside would lose the profile.
struct Problem {
    std::string what;
    bool leaveInPlace = false;
};

Problem Failure(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    const bool passing = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
                         primary == SQLITE_IOERR || primary == SQLITE_NOMEM || primary == SQLITE_READONLY;
    std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL) what += " (is the disk full?)";
    return {what, passing};
}

// Reads every row into `values`. Kinds are guaranteed by the table's CHECK; a float stored as
// NULL is a NaN (SQLite keeps NaN as NULL).
int Load(sqlite3* db, decltype(ProfileData::values)& values) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM profile", -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Value value;
        switch (sqlite3_column_int(statement, 1)) {
            case 0:
                value = sqlite3_column_int(statement, 2);
                break;
            case 1:
                value = sqlite3_column_type(statement, 2) == SQLITE_NULL
                            ? std::numeric_limits<float>::quiet_NaN()
                            : static_cast<float>(sqlite3_column_double(statement, 2));
                break;
            default:
                value = ColumnText(statement, 2);
                break;
        }
        values.insert_or_assign(ColumnText(statement, 0), std::move(value));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the values of a profile that cannot be used for writing now, and changes nothing in it:
// in exclusive locking mode a WAL is read through the heap, without the shared-memory file that a
// full disk has no room for (a read-only connection would need it), and closing checkpoints
// nothing. False when even that fails.
bool ReadValues(const std::string& path, decltype(ProfileData::values)& values) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    int applicationId = 0;
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", applicationId);
    if (rc == SQLITE_OK && applicationId == profileApplicationId) rc = Load(db, values);
    sqlite3_close(db);
    return rc == SQLITE_OK && applicationId == profileApplicationId;
}

// Opens `path` into `data`: a new file gets the schema, an existing one must be a sound profile.
std::optional<Problem> OpenFile(const std::string& path, ProfileData& data) {
    sqlite3*& db = data.db;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Until the file proves to be a profile, closing must not checkpoint a WAL into it: a broken
    // file is moved aside as it was found, its WAL beside it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Recognise the file before changing anything in it: the first read of the header also
    // catches a file that is not SQLite at all.
    int applicationId = 0, format = 0, objects = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = QueryInt(db, "PRAGMA user_version", format)) != SQLITE_OK ||
        (rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) {
        return Failure(db, rc);
    }
    bool fresh = applicationId == 0 && format == 0 && objects == 0;
    if (!fresh && applicationId != profileApplicationId) {
        return Problem{"not a Vornhelm profile (another SQLite database)"};
    }
    if (!fresh && format != profileFormat) return Problem{"unknown profile format " + std::to_string(format)};

    // Durability: each write is its own transaction in WAL mode with synchronous=NORMAL. A commit
    // is in the WAL file when the write returns, so a crashed or killed process (the usual end of
    // a game on a phone) keeps every write. Only a power cut or kernel crash can lose the last
    // commits, and the file stays consistent even then; synchronous=FULL would close that gap at
    // the cost of an fsync per write, stalling the frame that writes.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc);
    if (fresh) {
        std::string setup = std::string("BEGIN; ") + createSchema + "; PRAGMA application_id=" +
                            std::to_string(profileApplicationId) + "; PRAGMA user_version=" +
                            std::to_string(profileFormat) + "; COMMIT";
        rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Failure(db, rc);
    }

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : std::string();
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return Failure(db, rc);
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return Problem{"damaged: " + verdict};
    }

    if ((rc = Load(db, data.values)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, writeRow, -1, SQLITE_PREPARE_PERSISTENT, &data.write, nullptr)) != SQLITE_OK) {
        return Failure(db, rc);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::nullopt;
}

}  // namespace

struct ProfileStore::Impl : ProfileData {};

ProfileStore::ProfileStore(std::unique_ptr<Impl> impl, std::string path) : impl(std::move(impl)), path(std::move(path)) {}

ProfileStore::~ProfileStore() = default;

std::unique_ptr<ProfileStore> ProfileStore::Open(const std::string& path, std::string* message) {
    std::error_code error;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);

    auto impl = std::make_unique<Impl>();
    std::optional<Problem> problem = OpenFile(path, *impl);
    if (!problem) return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(impl), path));
    impl.reset();

    // A file that cannot be used now is left alone, and its values serve this run from memory.
    // A broken one is kept under another name for examination, and a fresh profile starts in its
    // place. A place where no file could be made gets a profile in memory.
    std::string report = "profile " + path + ": " + problem->what;
    if (problem->leaveInPlace) {
        report += "; left in place";
        auto store = InMemory();
        if (ReadValues(path, store->impl->values)) report += "; its values are read";
        Tell(report + "; this run's profile is kept in memory only", message);
        return store;
    }
    if (fs::exists(fs::symlink_status(path))) {
        std::string aside = MoveAside(path, error);
        if (aside.empty()) {
            report += "; could not move it aside (" + error.message() + ")";
        } else {
            report += "; moved to " + aside;
            impl = std::make_unique<Impl>();
            problem = OpenFile(path, *impl);
            if (!problem) {
                Tell(report + "; started a fresh profile", message);
                return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(impl), path));
            }
            report += "; a fresh profile failed too: " + problem->what;
        }
    }
    Tell(report + "; this run's profile is kept in memory only", message);
    return InMemory();
}

void ProfileStore::SetLog(LogSink sink) { impl->log = std::move(sink); }

std::unique_ptr<ProfileStore> ProfileStore::InMemory() {
    return std::unique_ptr<ProfileStore>(new ProfileStore(std::make_unique<Impl>(), std::string()));
}

std::string ProfileStore::DefaultPath() {
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = dataHome && dataHome[0] == '/' ? dataHome
                       : home && home[0]          ? std::string(home) + "/.local/share"
                                                  : std::string(".");
    return base + "/vornhelm/profile.db";
}

int ProfileStore::GetInt(std::string_view key) const { return impl->Read<int>(key); }
float ProfileStore::GetFloat(std::string_view key) const { return impl->Read<float>(key); }
std::string ProfileStore::GetString(std::string_view key) const { return impl->Read<std::string>(key); }

int ProfileStore::GetIntInRange(std::string_view key, int lo, int hi, int fallback) const {
    const int* value = impl->Find<int>(key);
    return value && *value >= lo && *value <= hi ? *value : fallback;
}

int ProfileStore::AddInt(std::string_view key, int delta, int lo, int hi) {
    long long sum = static_cast<long long>(GetIntInRange(key, lo, hi, lo)) + delta;
    int result = static_cast<int>(std::clamp<long long>(sum, lo, hi));
    SetInt(key, result);
    return result;
}

void ProfileStore::SetInt(std::string_view key, int value) { impl->Write(key, value, path); }
void ProfileStore::SetFloat(std::string_view key, float value) { impl->Write(key, value, path); }
void ProfileStore::SetString(std::string_view key, std::string_view value) {
    impl->Write(key, std::string(value), path);
}

}  // namespace vh
