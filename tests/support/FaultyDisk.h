#pragma once
#include <string>

namespace testing_support {

// An SQLite VFS over the platform's own that plays the faults a player's device can have: a full disk
// (every write, truncate and sync fails with SQLITE_FULL) and a read-only medium (files open read-only).
// Open a store with `PreferenceStore::Options{.vfs = FaultyDisk::kName}`; the faults are process-wide.
class FaultyDisk {
public:
    static constexpr const char* kName = "faulty-disk";
    static void Install();  // registers the VFS once
    static void SetFull(bool full);
    static void SetReadOnly(bool readOnly);
    static void Clear() {
        SetFull(false);
        SetReadOnly(false);
    }
};

}  // namespace testing_support
