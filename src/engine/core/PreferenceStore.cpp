#include "engine/core/PreferenceStore.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <sqlite3.h>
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
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;";

enum Statement { kGet, kHas, kSet, kDelete, kDeleteAll, kStatementCount };
constexpr const char* kStatementText[kStatementCount] = {
    "SELECT value FROM preferences WHERE key = ?1;",
    "SELECT 1 FROM preferences WHERE key = ?1;",
    "INSERT INTO preferences (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
    "DELETE FROM preferences WHERE key = ?1;",
    "DELETE FROM preferences;",
};

std::mutex gHookMutex;
std::function<void()> gAfterWrite;

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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
            const int rc = sqlite3_prepare_v3(db, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i],
                                              nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // Opens and checks one file; SQLITE_OK or the code that stopped it.
    static int TryOpen(const std::filesystem::path& file, bool readOnly, std::unique_ptr<Connection>& out,
                       std::string& message);
};

PreferenceStore::PreferenceStore(std::filesystem::path file) : _file(std::move(file)) { Open(); }

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::Open() {
    std::error_code ec;
    if (!_file.parent_path().empty()) std::filesystem::create_directories(_file.parent_path(), ec);

    std::string message;
    int rc = Connection::TryOpen(_file, false, _db, message);
    if (IsDamage(rc)) {
        const std::filesystem::path aside = MoveAside(_file);
        LogError() << "preference file '" << _file.string() << "' is damaged (" << message << "); "
                   << (aside.empty() ? "running on defaults" : "moved to '" + aside.string() + "', starting fresh");
        rc = aside.empty() ? SQLITE_CANTOPEN : Connection::TryOpen(_file, false, _db, message);
    }
    if (rc == SQLITE_OK) {
        if (_db->readOnly)
            LogError() << "preference file '" << _file.string() << "' is read-only; changes will not be kept";
        return;
    }
    // Cannot be written (read-only folder or medium, no space): keep whatever can be read.
    LogError() << "preference file '" << _file.string() << "' cannot be opened for writing (" << message
               << "); changes will not be kept";
    if (std::filesystem::exists(_file, ec) && Connection::TryOpen(_file, true, _db, message) == SQLITE_OK) return;
    _db.reset();
}

int PreferenceStore::Connection::TryOpen(const std::filesystem::path& file, bool readOnly,
                                         std::unique_ptr<Connection>& out, std::string& message) {
    out.reset();
    auto c = std::make_unique<Connection>();
    // Read-only fallback opens the file as immutable: a WAL file needs no lock files written beside it.
    const std::string uri = readOnly ? "file:" + UriPath(file) + "?immutable=1" : file.string();
    const int flags = (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(uri.c_str(), &c->db, flags, nullptr);
    auto failed = [&](int code) {
        message = c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(code);
        return code;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_busy_timeout(c->db, 2000);  // another instance (or a test's child) may hold the lock briefly
    if (!readOnly) {
        if ((rc = sqlite3_exec(c->db, kJournalSettings, nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
        if ((rc = sqlite3_exec(c->db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    }
    // A file that opens but whose pages are damaged only shows it when checked.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(c->db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
        const bool ok = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
        if (rc == SQLITE_ROW && !ok) {
            message = verdict ? reinterpret_cast<const char*>(verdict) : "integrity check failed";
            rc = SQLITE_CORRUPT;
        } else {
            rc = rc == SQLITE_ROW ? SQLITE_OK : rc;
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_OK) {
            if (message.empty()) message = sqlite3_errmsg(c->db);
            return rc;
        }
    } else {
        return failed(rc);
    }
    if ((rc = c->Prepare()) != SQLITE_OK) return failed(rc);
    c->readOnly = sqlite3_db_readonly(c->db, "main") == 1;
    out = std::move(c);
    return SQLITE_OK;
}

bool PreferenceStore::Writable() const { return _db && !_db->readOnly; }

int PreferenceStore::Get(std::string_view key, int defaultValue) const {
    if (!_db) return defaultValue;
    sqlite3_stmt* s = _db->statements[kGet];
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int value = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        value = static_cast<int>(sqlite3_column_int64(s, 0));
    else if (rc != SQLITE_DONE)
        LogError() << "preference '" << key << "' cannot be read from '" << _file.string()
                   << "': " << sqlite3_errmsg(_db->db) << "; using " << defaultValue;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return value;
}

bool PreferenceStore::Has(std::string_view key) const {
    if (!_db) return false;
    sqlite3_stmt* s = _db->statements[kHas];
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        LogError() << "preference '" << key << "' cannot be read from '" << _file.string()
                   << "': " << sqlite3_errmsg(_db->db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_ROW;
}

bool PreferenceStore::Set(std::string_view key, int value) { return Write("written", kSet, key, value); }
bool PreferenceStore::Delete(std::string_view key) { return Write("deleted", kDelete, key, 0); }
bool PreferenceStore::DeleteAll() { return Write("cleared", kDeleteAll, {}, 0); }

// One statement in autocommit mode is one transaction: committed (and synced) when step returns DONE.
bool PreferenceStore::Write(const char* what, int statement, std::string_view key, int value) {
    const std::string subject = statement == kDeleteAll ? "all preferences" : "preference '" + std::string(key) + "'";
    if (!Writable()) {
        LogError() << subject << " not " << what << ": '" << _file.string() << "' cannot be written";
        return false;
    }
    sqlite3_stmt* s = _db->statements[statement];
    if (statement != kDeleteAll) sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (statement == kSet) sqlite3_bind_int64(s, 2, value);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        LogError() << subject << " not " << what << " in '" << _file.string() << "': " << sqlite3_errmsg(_db->db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) return false;
    AfterWrite();
    return true;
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

PreferenceStore& PreferenceStore::Default() {
    static std::unique_ptr<PreferenceStore> store;
    const std::filesystem::path file = DataFolder::Get() / kDefaultFileName;
    if (!store || store->File() != file) {
        store.reset();
        DataFolder::Ensure();
        store = std::make_unique<PreferenceStore>(file);
    }
    return *store;
}

}  // namespace engine
