#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// The device's key -> integer store: one SQLite table, with every value also held in memory.
//
// While the file works, every read asks the file and every write is a committed transaction before it
// returns, so a crash right after a write keeps it and two stores on one file see each other's writes.
// When the file stops working (a full disk, a read-only folder, a lock held by another process, a
// directory in its place), the game is never stalled and never loses what it wrote: reads see the latest
// write from memory, the failure is logged once, and opening and writing are retried with a growing
// back-off; the first retry that works writes the memory state through. Calls wait on another process's
// lock for a few milliseconds at most.
//
// A damaged file, or an SQLite file that is not a preference file, is moved aside to
// `<name>.corrupt-<timestamp>` (logged) and a fresh store starts. Keys are exact and case-sensitive, and
// always go in as bound parameters. Main thread only.
class PreferenceStore {
public:
    struct Options {
        int lockWaitMs = 3;               // longest one call waits on another process's lock, 0–20 ms
        double firstRetrySeconds = 0.25;  // first retry after a failure; doubles up to the next
        double maxRetrySeconds = 8.0;
        std::function<double()> clock;  // seconds for the back-off; steady wall clock when empty
        std::string vfs;                // SQLite VFS to open the file through; empty: the platform's
    };

    explicit PreferenceStore(std::filesystem::path file);
    PreferenceStore(std::filesystem::path file, Options options);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int Get(std::string_view key, int defaultValue = 0) const;
    bool Has(std::string_view key) const;
    // True once the change is committed to the file; false (logged once per outage) when it is only held
    // in memory until a retry can write it.
    bool Set(std::string_view key, int value);
    bool Delete(std::string_view key);
    bool DeleteAll();

    // Retries a failed open or write once its back-off has passed; costs nothing otherwise. Call it once
    // a frame.
    void RetryPending();
    // False while changes are held in memory only (the file cannot be opened or written).
    bool KeepsProgress() const { return !_outage; }

    const std::filesystem::path& File() const { return _file; }
    bool Writable() const;

    // The process-wide store, `preferences.db` in the DataFolder; reopened if the folder has changed.
    static PreferenceStore& Default();
    // The process-wide store if it has been made, else null.
    static PreferenceStore* DefaultIfOpen();
    static constexpr const char* kDefaultFileName = "preferences.db";

    // Called after every committed write. The browser build sets it to copy the in-memory file system
    // to the page's persistent storage.
    static void SetAfterWriteHook(std::function<void()> hook);

private:
    struct Connection;
    bool Open();
    void LoadRows();
    bool Flush();
    bool WriteOne(int statement, std::string_view key, int value, std::string& error);
    void EnterOutage(const std::string& reason) const;
    double Now() const;
    void AfterWrite() const;

    std::filesystem::path _file;
    Options _options;
    std::unique_ptr<Connection> _db;
    std::string _lastOpenError;  // why the last open could not give a writable file

    // Memory twin of the table. `_unsaved` names keys whose memory state (a value or its absence) the
    // file does not have yet; `_unsavedClear` means the file still holds rows a DeleteAll removed.
    mutable std::map<std::string, int, std::less<>> _values;
    std::set<std::string, std::less<>> _unsaved;
    bool _unsavedClear = false;

    // Outage state is touched by reads too (a read can find the file locked), hence mutable.
    mutable bool _outage = false;
    mutable double _retryAt = 0.0;
    mutable double _retryDelay = 0.0;
};

}  // namespace engine
