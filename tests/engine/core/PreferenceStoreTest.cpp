/*
 * Tests the SQLite preference store through real files: ordinary reads and writes, damaged or
 * foreign files, places that cannot be written, and a process killed in mid-write. A common
 * pattern is to write through one store and open a second on the same file, which shows what
 * reached the disk and not just memory. Faults come from file permissions, a lock held by another
 * connection, or a faulty disk layer chosen in the options. Log captures check that the player's
 * trouble is reported, and not too often.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <random>
#include <vector>

#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "support/FaultyDisk.h"
#include "support/TempDir.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempDir;

// Finds files put aside by their name, which contains ".corrupt-". Only the given folder is
// searched, so it relies on the store leaving them next to the original.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
}

TEST(PreferenceStore, KeysAndValuesRoundTripExactlyAndSurviveReopening) {
    TempDir dir;
    const struct {
        const char* key;
        int value;
    } cases[] = {
        {"GameLevel", 7},
        {"gamelevel", -1},  // keys are case-sensitive
        {"DollSkin12", INT_MAX},
        {"GoldAmount", INT_MIN},
        {"'; DROP TABLE preferences; --", 3},  // a key is data, never SQL
        {"", 5},
        {"ключ", 9},
    };
    {
        // The inner scope closes this store before the next one opens, so the values read later
        // come from the file.
        PreferenceStore store(dir / "p.db");
        EXPECT_TRUE(store.Writable());
        for (const auto& c : cases) {
            EXPECT_FALSE(store.Has(c.key));
            // 42 is not among the stored values, so getting it proves the default was used.
            EXPECT_EQ(store.Get(c.key, 42), 42);
            EXPECT_TRUE(store.Set(c.key, c.value));
        }
    }
    PreferenceStore store(dir / "p.db");
    for (const auto& c : cases) {
        EXPECT_TRUE(store.Has(c.key)) << c.key;
        EXPECT_EQ(store.Get(c.key, 42), c.value) << c.key;
    }
    EXPECT_TRUE(store.Delete("GameLevel"));
    EXPECT_FALSE(store.Has("GameLevel"));
    EXPECT_EQ(store.Get("gamelevel"), -1);
    // Deleting a key that is not there is a success: the result tells whether the store could do
    // the work, not whether a row existed.
    EXPECT_TRUE(store.Delete("never there"));
    EXPECT_TRUE(store.DeleteAll());
    for (const auto& c : cases) EXPECT_FALSE(store.Has(c.key));
}

TEST(PreferenceStore, NothingIsCachedBetweenTwoStoresOnOneFile) {
    TempDir dir;
    PreferenceStore a(dir / "p.db");
    PreferenceStore b(dir / "p.db");
    EXPECT_TRUE(a.Set("rateus", 1));
    // Both stores stay open, so this read must go to the file. A value remembered by either store
    // would make the two disagree.
    EXPECT_EQ(b.Get("rateus"), 1);
    EXPECT_TRUE(b.Delete("rateus"));
    EXPECT_FALSE(a.Has("rateus"));
}

// Fixtures: what a damaged or foreign preference file can look like.
std::string Garbage() { return "this is a text file, not a database\n"; }
// Builds a real store and then spoils it, so the file still starts as a proper database. The
// result is returned as bytes, and each case writes its own copy.
std::string DamagedDatabase(const std::filesystem::path& scratch) {
    {
        PreferenceStore store(scratch);
        // Enough rows to make the file reach well past the range overwritten below.
        for (int i = 0; i < 2000; ++i) (void)store.Set("key" + std::to_string(i), i);
    }
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Overwrites bytes 4096 to 12287 and leaves the first 4096 alone, SQLite's file header
    // included. The damage therefore lies behind a header that looks right.
    for (size_t i = 4096; i < bytes.size() && i < 4096 * 3; ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}
std::string BadHeader() {
    std::string header = "SQLite format 3";
    // SQLite's magic text is 16 bytes long, counting a closing zero byte, which has to be added by
    // hand because a string built from a literal stops before it.
    header.push_back('\0');
    // The magic text is right and everything after it is filler, up to a total of 4096 bytes.
    header += std::string(4096 - header.size(), '\x7f');
    return header;
}

TEST(PreferenceStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", Garbage()},
        {"damaged pages", DamagedDatabase(dir / "scratch.db")},
        {"bad header", BadHeader()},
    };
    for (const Case& c : cases) {
        TempDir data;
        const auto file = data / "preferences.db";
        // Binary mode and a std::string keep zero bytes and the exact length, which the size check
        // below depends on.
        std::ofstream(file, std::ios::binary) << c.bytes;
        engine::LogCapture capture;
        PreferenceStore store(file);
        EXPECT_TRUE(capture.Contains(file.string())) << c.name;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << c.name;
        const auto aside = AsideFiles(data.path());
        // An assert, since the next line reads the first entry.
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(std::filesystem::file_size(aside[0]), c.bytes.size()) << "kept whole for a look later";
        EXPECT_TRUE(store.Writable()) << c.name;
        // key1 existed in the damaged database, so its absence shows that the new store starts
        // empty.
        EXPECT_FALSE(store.Has("key1"));
        EXPECT_TRUE(store.Set("GameLevel", 3));
        // The first store is still open; the second one reads the value from the fresh file.
        EXPECT_EQ(PreferenceStore(file).Get("GameLevel"), 3) << c.name;
    }
}

TEST(PreferenceStore, UnwritablePlaceKeepsTheGameRunningOnDefaults) {
    TempDir dir;
    std::ofstream(dir / "a-file") << "x";
    engine::LogCapture capture;
    // The parent here is a regular file, so no folder can be made at that path, whoever runs the
    // test.
    PreferenceStore store(dir / "a-file" / "preferences.db");  // a folder that cannot exist
    EXPECT_FALSE(store.Writable());
    EXPECT_EQ(store.Get("GameLevel", 4), 4);
    EXPECT_FALSE(store.Has("GameLevel"));
    // Writes report failure through their result and do not throw, so the game can go on.
    EXPECT_FALSE(store.Set("GameLevel", 1));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(capture.Contains("cannot be written"));
    EXPECT_TRUE(capture.Contains("a-file"));
}

TEST(PreferenceStore, ReadOnlyFolderStillReadsWhatWasSaved) {
    // Root passes permission checks, so the write below would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    const auto folder = dir / "data";
    std::filesystem::create_directory(folder);
    { ASSERT_TRUE(PreferenceStore(folder / "p.db").Set("GameLevel", 6)); }
    // Read and execute let the folder be listed and entered, but no file can be created in it,
    // which SQLite needs for its journal.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(folder / "p.db", std::filesystem::perms::owner_read);
    {
        engine::LogCapture capture;
        PreferenceStore store(folder / "p.db");
        EXPECT_EQ(store.Get("GameLevel"), 6);
        // False means "not on disk"; the value is still kept, as the next read shows.
        EXPECT_FALSE(store.Set("GameLevel", 7));
        EXPECT_EQ(store.Get("GameLevel"), 7) << "reads see the latest write, kept in memory";
        EXPECT_TRUE(capture.Contains("p.db"));
    }
    EXPECT_EQ(PreferenceStore(folder / "p.db").Get("GameLevel"), 6) << "the file itself is untouched";
    // Gives back write permission so that the temporary folder can be emptied and removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST(PreferenceStore, DefaultStoreLivesInTheDataFolder) {
    TempDir dir;
    // Neither folder level exists yet, so the store has to create both.
    engine::DataFolder::Set(dir / "nested" / "dolljar");
    PreferenceStore& store = engine::PreferenceStore::Default();
    EXPECT_TRUE(store.Set("IsFirstLoad", 1));
    EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "dolljar" / PreferenceStore::kDefaultFileName));
    TempDir other;
    // After the data folder changes, Default must serve a store for the new place, not the one
    // opened before.
    engine::DataFolder::Set(other.path());
    EXPECT_FALSE(engine::PreferenceStore::Default().Has("IsFirstLoad"));
    // Clears the folder chosen here, so later tests do not use a temporary path that is gone.
    engine::DataFolder::Set({});
}

TEST(PreferenceStore, AfterWriteHookRunsOncePerCommittedWrite) {
    TempDir dir;
    int syncs = 0;
    // The hook belongs to the class, not to one store, so it is set before the store is made and
    // would apply to others too.
    PreferenceStore::SetAfterWriteHook([&] { ++syncs; });
    PreferenceStore store(dir / "p.db");
    (void)store.Set("a", 1);
    (void)store.Delete("a");
    (void)store.DeleteAll();
    (void)store.Get("a");
    // The hook holds a reference to a local variable and has to go before this function returns.
    PreferenceStore::SetAfterWriteHook(nullptr);
    // Set, Delete and DeleteAll count once each; Get adds nothing.
    EXPECT_EQ(syncs, 3);
}

// The faults a device can have, each at start or mid-game: the game keeps playing with what it wrote in
// memory, no call waits on the store for more than a few milliseconds, and once the fault clears the next
// retry puts everything on disk.
TEST(PreferenceStore, FaultsKeepProgressInMemoryAndWriteItThroughOnceTheyClear) {
    using testing_support::FaultyDisk;
    FaultyDisk::Install();
    // One row per fault. The two functions switch it on and off, and get the file's path because
    // some faults work on the file itself.
    struct Fault {
        const char* name;
        bool atStart;  // the store is opened while the fault is on
        std::function<void(const std::filesystem::path& file)> on;
        std::function<void(const std::filesystem::path& file)> off;
    };
    // Captured by reference: the fault's on function opens it and its off function closes it.
    sqlite3* holder = nullptr;  // another process's connection holding the write lock
    const Fault faults[] = {
        {"disk full at start", true, [](const auto&) { FaultyDisk::SetFull(true); },
         [](const auto&) { FaultyDisk::SetFull(false); }},
        {"disk full mid-game", false, [](const auto&) { FaultyDisk::SetFull(true); },
         [](const auto&) { FaultyDisk::SetFull(false); }},
        {"read-only medium", true, [](const auto&) { FaultyDisk::SetReadOnly(true); },
         [](const auto&) { FaultyDisk::SetReadOnly(false); }},
        {"a directory in place of the file", true,
         [](const auto& file) {
             std::filesystem::remove(file);
             // A directory with the file's name blocks opening and creating it. The fault ends
             // when the directory is removed.
             std::filesystem::create_directory(file);
         },
         [](const auto& file) { std::filesystem::remove(file); }},
        {"lock held by another process", false,
         [&holder](const auto& file) {
             ASSERT_EQ(sqlite3_open(file.string().c_str(), &holder), SQLITE_OK);
             // An exclusive transaction keeps the store from writing until the COMMIT in the
             // matching off function.
             ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&holder](const auto&) {
             sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
             sqlite3_close(holder);
             holder = nullptr;
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        const auto file = dir / "p.db";
        // Decided by the word "directory" in the fault's name, so renaming that row changes what
        // is checked. That fault deletes the file, so there is no earlier value to expect.
        const bool fileSurvives = std::string(fault.name).find("directory") == std::string::npos;
        if (fileSurvives) {
            // Saves level 3 through a store without the faulty disk, before the fault begins.
            ASSERT_TRUE(PreferenceStore(file).Set("GameLevel", 3));
        }
        double now = 0.0;
        PreferenceStore::Options options;
        // The store reads this variable as its time, so the test can pass over retry delays
        // without sleeping.
        options.clock = [&now] { return now; };
        options.vfs = FaultyDisk::kName;
        engine::LogCapture capture;
        std::unique_ptr<PreferenceStore> store;
        // The order matters: a fault at start must be on before the store opens, and a mid-game
        // fault comes only after the first read.
        if (fault.atStart) fault.on(file);
        store = std::make_unique<PreferenceStore>(file, options);
        if (fileSurvives) {
            EXPECT_EQ(store->Get("GameLevel"), 3) << "what was saved is still played on";
        }
        if (!fault.atStart) fault.on(file);

        double slowest = 0.0;
        // Keeps the longest real time of any call. It uses the steady clock, as the store's own
        // clock moves only when the test moves it.
        auto timed = [&slowest](auto&& call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            slowest = std::max(
                slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
        // Five writes fail, for levels 4 to 8, and the clock moves half a second after each.
        // Retries are thus tried between 0.5 s and 2.5 s while the fault lasts.
        for (int level = 4; level <= 8; ++level) {
            timed([&] { EXPECT_FALSE(store->Set("GameLevel", level)); });
            timed([&] { EXPECT_EQ(store->Get("GameLevel"), level) << "reads see the latest write"; });
            now += 0.5;
            timed([&] { store->RetryPending(); });
        }
        // A pending delete must be remembered like a pending write; the key then reads as absent.
        timed([&] { (void)store->Delete("rateus"); });
        timed([&] { EXPECT_FALSE(store->Has("rateus")); });
        EXPECT_FALSE(store->KeepsProgress());
        EXPECT_LT(slowest, 0.25) << "a call waited on the faulty store";  // it used to wait 2 s on a lock
        // Six failed changes and five retries share this one error line.
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "one line per outage, not one per write";

        fault.off(file);
        now += 60.0;  // past the longest back-off
        // The single retry has to write the whole pending state, without another Set to set it
        // off.
        store->RetryPending();
        EXPECT_TRUE(store->KeepsProgress());
        EXPECT_EQ(store->Get("GameLevel"), 8);
        // This store uses the default options, so it reads the file without the faulty disk layer.
        // The -1 would show a missing key.
        EXPECT_EQ(PreferenceStore(file).Get("GameLevel", -1), 8) << "the memory state reached the file";
        EXPECT_TRUE(capture.Contains("can be written again"));
    }
    FaultyDisk::Clear();
}

// A valid SQLite file of another program, or a preference table of another shape, is not ours to write
// into: it is put aside like a damaged file, kept whole, and a fresh store starts.
TEST(PreferenceStore, AForeignDatabaseIsMovedAsideUntouched) {
    // The first has no preference table at all; the second has one with the expected name but
    // other columns. Checking the table's name alone would let the second through.
    const char* schemas[] = {
        "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT); INSERT INTO photos VALUES (1, 'a.jpg');",
        "CREATE TABLE preferences (name TEXT, value REAL, extra BLOB);",
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        TempDir dir;
        const auto file = dir / "p.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the store opens the file, so no connection of the test's own is in the way
        // when it is moved.
        sqlite3_close(db);
        // Taken before the store sees the file, to show later that the file set aside kept its
        // length.
        const auto size = std::filesystem::file_size(file);
        engine::LogCapture capture;
        PreferenceStore store(file);
        EXPECT_TRUE(capture.Contains("not a preference file"));
        const auto aside = AsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(aside[0]), size);
        EXPECT_TRUE(store.KeepsProgress());
        EXPECT_TRUE(store.Set("GameLevel", 2));
        EXPECT_EQ(PreferenceStore(file).Get("GameLevel"), 2);
    }
}

// A child writes numbered keys and reports each one that returned; it is killed at a random moment. Every
// reported write must be there on reopening, and the file must open cleanly (no recovery, no error).
TEST(PreferenceStore, WritesThatReturnedSurviveAKillAtAnyMoment) {
    // A fixed seed repeats the same counts and pauses in each run. Where the kill lands still
    // depends on the machine's timing.
    std::mt19937 random(20261223);
    for (int round = 0; round < 8; ++round) {
        TempDir dir;
        const auto file = dir / "p.db";
        int pipeFds[2];
        // Made before the fork so that both processes share it: the child reports through one end
        // and the parent reads the other.
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            PreferenceStore store(file);
            for (int i = 0;; ++i) {
                // _exit leaves at once, without running the test program's exit handlers in the
                // child. The codes 3 and 4 tell a failed store write from a failed report.
                if (!store.Set("k" + std::to_string(i), i * 7 + 1)) _exit(3);
                // Reported only after Set has returned, so each number read by the parent stands
                // for a finished write. So small a pipe write is atomic, and numbers do not arrive
                // in pieces.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        // The parent must drop its copy of the write end. Otherwise the pipe would never reach its
        // end after the child dies, and the second read loop would wait for ever.
        close(pipeFds[1]);
        std::vector<int> acknowledged;
        const int wanted = std::uniform_int_distribution<int>(1, 120)(random);
        int i = 0;
        // Ends early if the child stops by itself, because read then returns 0 and the status
        // check below reports it.
        while (static_cast<int>(acknowledged.size()) < wanted && read(pipeFds[0], &i, sizeof i) == sizeof i)
            acknowledged.push_back(i);
        // A random extra pause puts the kill anywhere inside the next write.
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        // Reports already in the pipe outlive the child. The loop after the kill collects them
        // too, since those writes had returned as well.
        kill(child, SIGKILL);
        while (read(pipeFds[0], &i, sizeof i) == sizeof i) acknowledged.push_back(i);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Death by signal is the expected end; a normal exit means the child met one of its own
        // errors.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);

        engine::LogCapture capture;
        PreferenceStore store(file);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << "round " << round;
        EXPECT_TRUE(AsideFiles(dir.path()).empty());
        ASSERT_FALSE(acknowledged.empty());
        // The value follows from the key's number, so a mixed-up row is noticed: k5 must hold 5 *
        // 7 + 1 = 36. The last write may be on disk without a report, and that is not checked.
        for (int k : acknowledged)
            ASSERT_EQ(store.Get("k" + std::to_string(k), -1), k * 7 + 1) << "round " << round;
    }
}

}  // namespace
