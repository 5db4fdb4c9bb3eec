/*
 * Checks that contact reports keep reaching a component that handles them, even when the base
 * class has retired its other hooks. For each kind, a new listener is sent all the kinds in turn,
 * several times over. Its overrides all go through one function, which either counts the report or
 * passes it to the base implementation.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace {

using Kind = engine::ContactDispatch::Kind;

constexpr Kind kKinds[] = {Kind::ContactBegan,   Kind::ContactStays, Kind::ContactEnded,
                           Kind::TriggerEntered, Kind::TriggerStays, Kind::TriggerExited};

// Handles exactly one kind of report and counts it; the other five are left to the base class, which
// retires them after their first call.
class OneKindListener : public engine::Component {
public:
    // The handled kind is fixed for the listener's life, so one class can serve all six cases.
    explicit OneKindListener(Kind kind) : _kind(kind) {}
    int received = 0;

protected:
    void OnContactBegan(const engine::Contact& c) override { Handle(Kind::ContactBegan, c); }
    void OnContactStays(const engine::Contact& c) override { Handle(Kind::ContactStays, c); }
    void OnContactEnded(const engine::Contact& c) override { Handle(Kind::ContactEnded, c); }
    void OnTriggerEntered(const engine::Contact& c) override { Handle(Kind::TriggerEntered, c); }
    void OnTriggerStays(const engine::Contact& c) override { Handle(Kind::TriggerStays, c); }
    void OnTriggerExited(const engine::Contact& c) override { Handle(Kind::TriggerExited, c); }

private:
    void Handle(Kind kind, const engine::Contact& c) {
        if (kind == _kind)
            ++received;
        else
            CallBase(kind, c);
    }
    // The qualified Component:: calls bypass virtual dispatch. A plain call would land in the
    // override above, return to Handle and recurse without end.
    void CallBase(Kind kind, const engine::Contact& c) {
        switch (kind) {
            case Kind::ContactBegan:
                Component::OnContactBegan(c);
                break;
            case Kind::ContactStays:
                Component::OnContactStays(c);
                break;
            case Kind::ContactEnded:
                Component::OnContactEnded(c);
                break;
            case Kind::TriggerEntered:
                Component::OnTriggerEntered(c);
                break;
            case Kind::TriggerStays:
                Component::OnTriggerStays(c);
                break;
            case Kind::TriggerExited:
                Component::OnTriggerExited(c);
                break;
        }
    }
    Kind _kind;
};

// Skipping the report hooks a component does not handle must never swallow one it does.
TEST(ContactDispatch, AHandledKindArrivesEveryTimeWhateverElseIsReported) {
    engine::World world;
    for (Kind handled : kKinds) {
        // A new listener for each handled kind starts with no hooks retired by an earlier case.
        auto& listener = world.CreateObject("part").AddComponent<OneKindListener>(handled);
        const engine::Contact contact;
        // One round would not do: the unhandled hooks retire during the first, so a handled hook
        // lost along with them shows up only in later rounds. Each listener gets 3 x 6 = 18
        // reports, of which 3 match.
        for (int round = 0; round < 3; ++round)
            for (Kind kind : kKinds) engine::ContactDispatch::Deliver(listener, kind, contact);
        EXPECT_EQ(listener.received, 3) << "kind " << static_cast<int>(handled);
    }
}

}  // namespace
