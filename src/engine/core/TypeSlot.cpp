/*
 * Keeps one process-wide list of cast tests; a type's slot is its index there, so entries are
 * added at the end and stay put.
 */
#include "engine/core/TypeSlot.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::type_slots {

namespace {
std::vector<Test>& Tests() {
    static std::vector<Test> tests;
    return tests;
}
}  // namespace

int Register(Test test) {
    std::vector<Test>& tests = Tests();
    if (static_cast<int>(tests.size()) >= kMax) {
        LogWarning() << "more than " << kMax
                     << " listed component types; the newest is looked up by a cast instead";
        return -1;
    }
    tests.push_back(test);
    return static_cast<int>(tests.size()) - 1;
}

int Count() { return static_cast<int>(Tests().size()); }

// The index is unchecked, so a caller must not pass the -1 from Register.
bool Matches(int slot, const Component& component) { return Tests()[static_cast<size_t>(slot)](component); }

}  // namespace engine::type_slots
