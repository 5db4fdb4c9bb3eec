#include "engine/core/PreferenceStore.h"

#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The one place the journal is chosen. Desktop: write-ahead log, synchronous NORMAL: a committed write
// survives the game being killed at any moment; only a power cut can lose the last few, and the commit
// costs tens of microseconds instead of a multi-millisecond sync that would hitch a frame. Browser: its
// file system has no shared memory for a WAL, so a rollback journal, and the after-write hook persists
// the file to the page's storage.
#ifdef __EMSCRIPTEN__
constexpr const char* kJournalSettings = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
#else
constexpr const char* kJournalSettings = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
#endif

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT "
    "ROWID;";

enum Statement { kGet, kHas, kSet, kDelete, kDeleteAll, kStatementCount };
constexpr const char* kStatementText[kStatementCount] = {
    "SELECT value FROM preferences WHERE key = ?1;",
    "SELECT 1 FROM preferences WHERE key = ?1;",
    ("INSERT INTO preferences (key, value) VALUES (?1, ?2) "
     "ON CONFLICT(key) DO UPDATE SET value = excluded.value;"),
    "DELETE FROM preferences WHERE key = ?1;",
    "DELETE FROM preferences;",
};

std::mutex gHookMutex;
std::function<void()> gAfterWrite;

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An SQLite file of something else (another program's tables, or a `preferences` table of another
// shape) must not get our table added to it or be read as ours: it is treated like a damaged file.
// SQLITE_OK, or SQLITE_NOTADB with the reason.
int CheckSchema(sqlite3* db, std::string& message) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';", -1, &s,
            nullptr) != SQLITE_OK)
        return sqlite3_errcode(db);
    bool hasOurs = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (name == "preferences") {
            hasOurs = true;
        } else {
            message = "not a preference file (it holds a table '" + name + "')";
            sqlite3_finalize(s);
            return SQLITE_NOTADB;
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return rc;
    if (!hasOurs) return SQLITE_OK;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('preferences');", -1, &s, nullptr) !=
        SQLITE_OK)
        return sqlite3_errcode(db);
    std::string columns;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        columns += ' ';
        columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        columns += ';';
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return rc;
    if (columns != "key TEXT;value INTEGER;") {
        message = "not a preference file (its preferences table has the columns " + columns + ")";
        return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Moves the damaged file (and its journal files, which belong to it) out of the way.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt-" + Timestamp();
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = file;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        LogError() << "preference file '" << file.string() << "' cannot be moved aside: " << ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path companion = file;
        companion += suffix;
        if (!std::filesystem::exists(companion, ec)) continue;
        std::filesystem::path companionAside = aside;
        companionAside += suffix;
        std::filesystem::rename(companion, companionAside, ec);
    }
    return aside;
}

// A path inside a file: URI, with the characters a URI gives meaning escaped.
std::string UriPath(const std::filesystem::path& file) {
    std::string out;
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

struct PreferenceStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* statements[kStatementCount] = {};
    bool readOnly = false;

    ~Connection() {
        for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    // The first failing step's code, SQLITE_OK when all went well.
    int Prepare() {
        for (int i = 0; i < kStatementCount; ++i) {
            const int rc = sqlite3_prepare_v3(db, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT,
                                              &statements[i], nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // Opens and checks one file; SQLITE_OK or the code that stopped it.
    static int TryOpen(const std::filesystem::path& file, bool readOnly,
                       const PreferenceStore::Options& options, std::unique_ptr<Connection>& out,
                       std::string& message);
};

PreferenceStore::PreferenceStore(std::filesystem::path file) : PreferenceStore(std::move(file), Options{}) {}

PreferenceStore::PreferenceStore(std::filesystem::path file, Options options)
    : _file(std::move(file)), _options(std::move(options)) {
    if (!Open()) EnterOutage(_lastOpenError);
}

PreferenceStore::~PreferenceStore() = default;

double PreferenceStore::Now() const { return _options.clock ? _options.clock() : SteadySeconds(); }

// Opens the file for writing, or failing that for reading; true only when it can be written. The file's
// rows join the memory twin except where memory holds a change the file has not seen.
bool PreferenceStore::Open() {
    _db.reset();
    std::error_code ec;
    if (!_file.parent_path().empty()) std::filesystem::create_directories(_file.parent_path(), ec);

    std::string message;
    int rc = Connection::TryOpen(_file, false, _options, _db, message);
    if (IsDamage(rc)) {
        const std::filesystem::path aside = MoveAside(_file);
        LogError() << "preference file '" << _file.string() << "' is damaged (" << message << "); "
                   << (aside.empty() ? "keeping progress in memory"
                                     : "moved to '" + aside.string() + "', starting fresh");
        rc = aside.empty() ? SQLITE_CANTOPEN : Connection::TryOpen(_file, false, _options, _db, message);
    }
    if (rc == SQLITE_OK && !_db->readOnly) {
        LoadRows();
        return true;
    }
    if (rc == SQLITE_OK || (std::filesystem::is_regular_file(_file, ec) &&
                            Connection::TryOpen(_file, true, _options, _db, message) == SQLITE_OK)) {
        LoadRows();  // what was saved can still be played on
        _lastOpenError = "it is read-only";
        return false;
    }
    _lastOpenError = message.empty() ? "it cannot be opened" : message;
    _db.reset();
    return false;
}

void PreferenceStore::LoadRows() {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(_db->db, "SELECT key, value FROM preferences;", -1, &s, nullptr) != SQLITE_OK)
        return;
    if (_unsavedClear) {
        sqlite3_finalize(s);  // the file's rows are on their way out
        return;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const int length = sqlite3_column_bytes(s, 0);
        std::string name(key ? key : "", static_cast<size_t>(length));
        if (_unsaved.count(name)) continue;
        _values[std::move(name)] = static_cast<int>(sqlite3_column_int64(s, 1));
    }
    sqlite3_finalize(s);
}

int PreferenceStore::Connection::TryOpen(const std::filesystem::path& file, bool readOnly,
                                         const PreferenceStore::Options& options,
                                         std::unique_ptr<Connection>& out, std::string& message) {
    out.reset();
    auto c = std::make_unique<Connection>();
    // Read-only fallback opens the file as immutable: a WAL file needs no lock files written beside it.
    const std::string uri = readOnly ? "file:" + UriPath(file) + "?immutable=1" : file.string();
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(uri.c_str(), &c->db, flags, options.vfs.empty() ? nullptr : options.vfs.c_str());
    auto failed = [&](int code) {
        message = c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(code);
        return code;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(c->db, 1);
    // Another instance of the game may hold the lock; a frame must not wait on it for long.
    sqlite3_busy_timeout(c->db, options.lockWaitMs);
    if ((rc = CheckSchema(c->db, message)) != SQLITE_OK) return message.empty() ? failed(rc) : rc;
    if (!readOnly) {
        if ((rc = sqlite3_exec(c->db, kJournalSettings, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return failed(rc);
        if ((rc = sqlite3_exec(c->db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    }
    // A file that opens but whose pages are damaged only shows it when checked.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(c->db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool ok = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
    if (rc == SQLITE_ROW && !ok) {
        message = verdict ? reinterpret_cast<const char*>(verdict) : "integrity check failed";
        rc = SQLITE_CORRUPT;
    } else if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
    } else {
        message = sqlite3_errmsg(c->db);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return rc;
    if ((rc = c->Prepare()) != SQLITE_OK) return failed(rc);
    c->readOnly = readOnly || sqlite3_db_readonly(c->db, "main") == 1;
    out = std::move(c);
    return SQLITE_OK;
}

bool PreferenceStore::Writable() const { return _db && !_db->readOnly; }

// Healthy, a read asks the file (another store may have written it). In an outage, or when the file
// cannot answer in time, memory answers: it holds the latest write.
int PreferenceStore::Get(std::string_view key, int defaultValue) const {
    if (!_outage && _db) {
        sqlite3_stmt* s = _db->statements[kGet];
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        int value = defaultValue;
        if (rc == SQLITE_ROW) value = static_cast<int>(sqlite3_column_int64(s, 0));
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            EnterOutage(std::string("it cannot be read: ") + sqlite3_errmsg(_db->db));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_ROW) {
            _values[std::string(key)] = value;
            return value;
        }
        if (rc == SQLITE_DONE) {
            if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
            return defaultValue;
        }
    }
    const auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

bool PreferenceStore::Has(std::string_view key) const {
    if (!_outage && _db) {
        sqlite3_stmt* s = _db->statements[kHas];
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            EnterOutage(std::string("it cannot be read: ") + sqlite3_errmsg(_db->db));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc == SQLITE_ROW;
    }
    return _values.find(key) != _values.end();
}

bool PreferenceStore::Set(std::string_view key, int value) {
    _values[std::string(key)] = value;
    _unsaved.emplace(key);
    return Flush();
}

bool PreferenceStore::Delete(std::string_view key) {
    if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
    _unsaved.emplace(key);
    return Flush();
}

bool PreferenceStore::DeleteAll() {
    _values.clear();
    _unsaved.clear();
    _unsavedClear = true;
    return Flush();
}

void PreferenceStore::RetryPending() {
    if (_outage && Now() >= _retryAt) Flush();
}

// Writes every change memory holds that the file lacks, as one transaction. In an outage it only tries
// once the back-off has passed (reopening first), so a failing file costs a frame nothing in between.
bool PreferenceStore::Flush() {
    if (_outage) {
        if (Now() < _retryAt) return false;
        if (!Writable() && !Open()) {
            EnterOutage(_lastOpenError);
            return false;
        }
    }
    if (_unsaved.empty() && !_unsavedClear) {
        if (_outage) {
            _outage = false;
            LogInfo() << "preference file '" << _file.string() << "' can be written again";
        }
        return true;
    }
    std::string error;
    // One change is one statement in autocommit mode, itself a transaction; more go in one.
    const bool batch = _unsaved.size() + (_unsavedClear ? 1 : 0) > 1;
    bool ok = !batch || sqlite3_exec(_db->db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = sqlite3_errmsg(_db->db);
    if (ok && _unsavedClear) ok = WriteOne(kDeleteAll, {}, 0, error);
    for (auto it = _unsaved.begin(); ok && it != _unsaved.end(); ++it) {
        const auto value = _values.find(*it);
        ok = value == _values.end() ? WriteOne(kDelete, *it, 0, error)
                                    : WriteOne(kSet, *it, value->second, error);
    }
    if (ok && batch && sqlite3_exec(_db->db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ok = false;
        error = sqlite3_errmsg(_db->db);
    }
    if (!ok) {
        if (batch && !sqlite3_get_autocommit(_db->db))
            sqlite3_exec(_db->db, "ROLLBACK;", nullptr, nullptr, nullptr);
        EnterOutage("it cannot be written: " + error);
        return false;
    }
    const size_t written = _unsaved.size();
    _unsaved.clear();
    _unsavedClear = false;
    if (_outage) {
        _outage = false;
        LogInfo() << "preference file '" << _file.string() << "' can be written again; " << written
                  << " change(s) kept in memory are saved";
    }
    AfterWrite();
    return true;
}

bool PreferenceStore::WriteOne(int statement, std::string_view key, int value, std::string& error) {
    sqlite3_stmt* s = _db->statements[statement];
    if (statement != kDeleteAll)
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (statement == kSet) sqlite3_bind_int64(s, 2, value);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(_db->db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

void PreferenceStore::EnterOutage(const std::string& reason) const {
    if (!_outage) {
        LogError() << "preference file '" << _file.string() << "' cannot be written (" << reason
                   << "); progress is kept in memory and saved once the file can be written";
        _outage = true;
        _retryDelay = _options.firstRetrySeconds;
    } else {
        _retryDelay = std::min(_retryDelay * 2.0, _options.maxRetrySeconds);
    }
    _retryAt = Now() + _retryDelay;
}

void PreferenceStore::AfterWrite() const {
    std::function<void()> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gAfterWrite;
    }
    if (hook) hook();
}

void PreferenceStore::SetAfterWriteHook(std::function<void()> hook) {
    std::lock_guard lock(gHookMutex);
    gAfterWrite = std::move(hook);
}

namespace {
std::unique_ptr<PreferenceStore>& DefaultStore() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

PreferenceStore& PreferenceStore::Default() {
    std::unique_ptr<PreferenceStore>& store = DefaultStore();
    const std::filesystem::path file = DataFolder::Get() / kDefaultFileName;
    if (!store || store->File() != file) {
        store.reset();
        DataFolder::Ensure();
        store = std::make_unique<PreferenceStore>(file);
    }
    return *store;
}

PreferenceStore* PreferenceStore::DefaultIfOpen() { return DefaultStore().get(); }

}  // namespace engine
