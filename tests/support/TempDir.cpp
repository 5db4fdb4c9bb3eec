/*
 * Makes a uniquely named folder and deletes its whole tree on destruction.
 */
#include "support/TempDir.h"

#include <unistd.h>
#include <random>

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        _path = std::filesystem::temp_directory_path() /
                ("dolljar-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // False means the folder already exists, so another number is drawn.
        if (std::filesystem::create_directory(_path)) break;
    }
}

TempDir::~TempDir() {
    // Takes filesystem errors that would otherwise be thrown from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace testing_support
