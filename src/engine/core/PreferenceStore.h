#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace engine {

// The device's key -> integer store: one SQLite table. Nothing is cached: every read asks the file and
// every write is a committed transaction before it returns, so a crash right after a write keeps it.
// Keys are exact and case-sensitive, and always go in as bound parameters.
//
// Bad files never stop the game: a corrupt or foreign file is moved aside to
// `<name>.corrupt-<timestamp>` (logged) and a fresh store starts; a store that cannot be written (a
// read-only folder, a full disk) logs the failure and keeps going, reads returning what can still be
// read or the default. Main thread only.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int Get(std::string_view key, int defaultValue = 0) const;
    bool Has(std::string_view key) const;
    // True once the value is committed; false (logged) when it could not be written.
    bool Set(std::string_view key, int value);
    bool Delete(std::string_view key);
    bool DeleteAll();

    const std::filesystem::path& File() const { return _file; }
    bool Writable() const;

    // The process-wide store, `preferences.db` in the DataFolder; reopened if the folder has changed.
    static PreferenceStore& Default();
    static constexpr const char* kDefaultFileName = "preferences.db";

    // Called after every committed write. The browser build sets it to copy the in-memory file system
    // to the page's persistent storage.
    static void SetAfterWriteHook(std::function<void()> hook);

private:
    struct Connection;
    void Open();
    bool Write(const char* what, int statement, std::string_view key, int value);
    void AfterWrite() const;

    std::filesystem::path _file;
    std::unique_ptr<Connection> _db;
};

}  // namespace engine
