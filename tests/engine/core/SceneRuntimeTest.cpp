/*
 * Drives a World frame by frame through Tick and checks what components, timed sequences, event
 * subscriptions and transforms do in response. Hook order is observed through Recorder components,
 * which append tagged lines to a journal owned by the test and compared with an expected list. The
 * Recorder tests declare the journal before the World, so it is destroyed later and the references
 * held by the components stay valid. Destroy only marks an object, so the tests run another Tick
 * before they look for the effects of its removal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace {

using engine::Component;
using engine::FrameTime;
using engine::Handle;
using engine::SceneObject;
using engine::World;

// Shorter than the 0.02 s physics step, so a frame of this length may run no step at all.
constexpr float kFrame = 1.0f / 60.0f;

// Writes every hook it gets into a shared journal, tagged with its name.
class Recorder : public Component {
public:
    // The journal is kept by reference and must outlive the component; the tag is taken by value
    // and moved in.
    explicit Recorder(std::vector<std::string>& journal, std::string tag = "r")
        : _journal(journal), _tag(std::move(tag)) {}

protected:
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstEnabled() override { Note("first"); }
    void OnPhysicsStep(const FrameTime&) override { Note("step"); }
    void OnFrame(const FrameTime&) override { Note("frame"); }
    void OnAfterFrame(const FrameTime&) override { Note("after"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }

private:
    // Joins tag and hook with a colon, as in "child:frame"; WithoutSteps relies on that colon to
    // recognise step lines whatever the tag.
    void Note(const char* hook) { _journal.push_back(_tag + ":" + hook); }
    std::vector<std::string>& _journal;
    std::string _tag;
};

using Journal = std::vector<std::string>;

// Physics steps come and go with how frame deltas add up to 0.02 s; these tests are about the rest.
Journal WithoutSteps(const Journal& j) {
    // Builds a filtered copy in the original order, so hook order can still be compared and the
    // caller's journal is untouched.
    Journal out;
    for (const auto& line : j)
        if (line.find(":step") == std::string::npos) out.push_back(line);
    return out;
}

TEST(SceneRuntime, HooksRunInTheirDocumentedOrder) {
    Journal j;
    World world;
    world.CreateObject("o").AddComponent<Recorder>(j);
    EXPECT_EQ(j, (Journal{"r:created", "r:enabled"}));  // at once, before any frame
    // A delta of exactly one fixed step gives exactly one "r:step", so this journal can be
    // compared unfiltered.
    world.Tick(World::kFixedStep);
    EXPECT_EQ(j, (Journal{"r:created", "r:enabled", "r:first", "r:step", "r:frame", "r:after"}));
}

TEST(SceneRuntime, DestroyedObjectStaysReachableUntilTheFrameEnds) {
    Journal j;
    World world;
    SceneObject& o = world.CreateObject("o");
    SceneObject& child = world.CreateObject("child", &o.transform());
    o.AddComponent<Recorder>(j, "parent");
    child.AddComponent<Recorder>(j, "child");
    world.Tick(kFrame);
    // Drops the creation lines and the first frame, leaving only what happens from Destroy
    // onwards.
    j.clear();

    // The references o and child dangle once the next Tick has deleted the objects, so from then
    // on only the handles and the lookup by name are used.
    Handle<SceneObject> parentHandle(&o), childHandle(&child);
    world.Destroy(o);
    EXPECT_TRUE(parentHandle);
    // Destroying the parent marks the child at once too, though Destroy was never called on it.
    EXPECT_TRUE(o.IsPendingDestroy() && child.IsPendingDestroy());
    EXPECT_EQ(world.FindObject("child"), &child);
    world.Tick(kFrame);  // this frame still runs their hooks
    // Frame hooks run across both objects before the first after-frame hook. Teardown goes object
    // by object instead: the parent is disabled and destroyed before the child is disabled.
    EXPECT_EQ(WithoutSteps(j),
              (Journal{"parent:frame", "child:frame", "parent:after", "child:after", "parent:disabled",
                       "parent:destroyed", "child:disabled", "child:destroyed"}));
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(world.FindObject("child"), nullptr);
}

TEST(SceneRuntime, ActivationDeliversEnableAndDisableAndDefersCreation) {
    Journal j;
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent.transform());
    parent.SetActive(false);
    // The child is active itself; its inactive parent alone holds back the created and enabled
    // hooks that AddComponent would otherwise deliver at once.
    child.AddComponent<Recorder>(j);
    world.Tick(kFrame);
    EXPECT_TRUE(j.empty()) << "nothing runs under an inactive parent, not even creation";

    parent.SetActive(true);
    // Both hooks arrive inside SetActive, before another Tick.
    EXPECT_EQ(j, (Journal{"r:created", "r:enabled"}));
    world.Tick(kFrame);
    EXPECT_EQ(j.back(), "r:after");
    j.clear();

    parent.SetActive(false);
    world.Tick(kFrame);
    // The child is already off through its parent, so this adds no second "r:disabled". Turning
    // the parent back on then adds nothing either, and only the child's own activation brings
    // "r:enabled".
    child.SetActive(false);
    parent.SetActive(true);  // still inactive in the hierarchy through itself
    world.Tick(kFrame);
    child.SetActive(true);
    world.Tick(kFrame);
    EXPECT_EQ(WithoutSteps(j), (Journal{"r:disabled", "r:enabled", "r:frame", "r:after"}))
        << "first-enabled runs once only";
}

// Enabled, then put away before its first frame: it starts on the first frame after it is back, by any
// route, and only once.
TEST(SceneRuntime, FirstEnabledWaitsForAComponentPutAwayBeforeItsFirstFrame) {
    // Both steps get the holder, the object and the component, so a route can act at whichever
    // level it is about and come back by a different one than it left by.
    struct Route {
        const char* name;
        std::function<void(SceneObject&holder, SceneObject&object, Component&c)> putAway, bringBack;
    };
    const std::vector<Route> routes = {
        {"its parent", [](SceneObject& h, SceneObject&, Component&) { h.SetActive(false); },
         [](SceneObject& h, SceneObject&, Component&) { h.SetActive(true); }},
        {"its object", [](SceneObject&, SceneObject& o, Component&) { o.SetActive(false); },
         [](SceneObject&, SceneObject& o, Component&) { o.SetActive(true); }},
        {"itself", [](SceneObject&, SceneObject&, Component& c) { c.SetEnabled(false); },
         [](SceneObject&, SceneObject&, Component& c) { c.SetEnabled(true); }},
        {"moved out from under an inactive parent",
         [](SceneObject& h, SceneObject&, Component&) { h.SetActive(false); },
         [](SceneObject&, SceneObject& o, Component&) { o.transform().SetParent(nullptr); }},
        {"inside a creation batch", [](SceneObject& h, SceneObject&, Component&) { h.SetActive(false); },
         [](SceneObject& h, SceneObject&, Component&) {
             h.world().BeginCreationBatch();
             h.SetActive(true);
             h.world().EndCreationBatch();
         }},
    };
    // Each route gets its own World and journal, so the counts of one cannot leak into the next;
    // the trace names the failing route.
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        Journal j;
        World world;
        SceneObject& holder = world.CreateObject("holder");
        SceneObject& object = world.CreateObject("object", &holder.transform());
        Component& c = object.AddComponent<Recorder>(j);
        // No Tick has run since AddComponent, so the component is created and enabled but its
        // first-enabled hook is still owed.
        route.putAway(holder, object, c);
        for (int i = 0; i < 3; ++i) world.Tick(kFrame);
        EXPECT_EQ(std::count(j.begin(), j.end(), "r:first"), 0);
        route.bringBack(holder, object, c);
        world.Tick(kFrame);
        // The second frame would expose a repeated hook: the count must be one over both frames.
        world.Tick(kFrame);
        EXPECT_EQ(std::count(j.begin(), j.end(), "r:first"), 1);
    }
}

TEST(SceneRuntime, TemplateCloneCreatesTheTreeOnlyOnceItIsBuilt) {
    Journal j;
    World world;
    // The root's OnCreated must already see the child the builder adds after it.
    struct FindsChild : Component {
        // Starts false and is set only by OnCreated, so it stays false if that hook runs before
        // the builder has added the head.
        bool sawChild = false;
        void OnCreated() override { sawChild = sceneObject().FindDescendant("head") != nullptr; }
    };
    engine::Template recipe("doll", [&j](SceneObject& root) {
        // The builder runs once per clone. On the second run the journal already holds the four
        // lines of the first, so the check compares sizes and does not expect an empty journal.
        const size_t before = j.size();
        root.AddComponent<Recorder>(j, "root");
        root.AddComponent<FindsChild>();
        EXPECT_EQ(j.size(), before) << "created while the clone was being built";
        SceneObject& head = root.world().CreateObject("head", &root.transform());
        head.AddComponent<Recorder>(j, "head");
        head.transform().SetLocalPosition({0, 1, 0});
    });
    SceneObject& a = recipe.Clone(world);
    // Once the tree is built, the root gets both its hooks before the head gets any. FindsChild
    // writes no lines, so the list has only the Recorder entries.
    EXPECT_EQ(j, (Journal{"root:created", "root:enabled", "head:created", "head:enabled"}));
    EXPECT_TRUE(a.GetComponent<FindsChild>()->sawChild);

    // The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
    SceneObject& b = recipe.Clone(world, nullptr, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(&a, &b);
    // Moves and then destroys the first clone to show that the second shares nothing with it: its
    // head stays at (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
    a.transform().Find("head")->SetLocalPosition({0, 5, 0});
    world.Destroy(a);
    world.Tick(kFrame);
    EXPECT_EQ(b.transform().Find("head")->Position(), glm::vec3(5, 1, 0));
    EXPECT_EQ(b.transform().Find("head")->sceneObject().Components().size(), 1u);
    // Only the second clone's root is left; its head has a parent and is not counted as a root.
    EXPECT_EQ(world.Roots().size(), 1u);
}

// ---- timed sequences ----

class Sequencer : public Component {
public:
    std::vector<double> wakes;  // scaled time at each resume
    int finished = 0;

    // The coroutine uses the component's members after each wait, so it must not be resumed once
    // the component is deleted. The finished counter rises only after the last wait.
    engine::Sequence Every(float seconds, int times) {
        const engine::WaitSeconds wait{seconds};  // built once, reused, as the game does
        for (int i = 0; i < times; ++i) {
            co_await wait;
            wakes.push_back(world().Time().time);
        }
        ++finished;
    }
    // Runs up to the first wait as soon as it is started. The journal reference is used again
    // after each wait, so the journal must live until the sequence ends.
    engine::Sequence FrameEvents(Journal& j) {
        j.push_back("start");
        co_await engine::NextFrame{};
        j.push_back("next frame");
        co_await engine::EndOfFrame{};
        j.push_back("end of frame");
    }
};

TEST(Sequence, BackToBackWaitsCarryTheirRemainderInsteadOfDrifting) {
    World world;
    auto& s = world.CreateObject("o").AddComponent<Sequencer>();
    s.StartSequence(s.Every(0.1f, 30));
    // 0.1 s waits on a 1/60 s clock overshoot by up to a frame each; without the carry that adds up.
    for (int i = 0; i < 200; ++i) world.Tick(kFrame);
    // 200 frames are about 3.33 s, enough for 30 waits of 0.1 s. If each wait took a seventh
    // frame, they would need 210 frames and this count would fall short.
    ASSERT_EQ(s.wakes.size(), 30u);
    for (size_t i = 0; i < s.wakes.size(); ++i) {
        // The third wake, for example, belongs at 0.3 s and must come before about 0.317 s. The
        // small tolerance below allows for rounding in the summed clock.
        const double ideal = 0.1 * (i + 1);
        EXPECT_GE(s.wakes[i] + 1e-6, ideal) << i;
        EXPECT_LT(s.wakes[i], ideal + kFrame) << "wake " << i << " drifted";
    }
    EXPECT_EQ(s.finished, 1);
}

// Timers of every clock end after the same physics time at any frame rate: a frame longer than the
// physics can follow is clipped for every clock alike, so the game's rules never outrun its bodies.
TEST(FrameClock, EveryClockKeepsPaceWithPhysicsAtAnyFrameRate) {
    // Measures time in physics steps: each timer stores the step count at the moment it ends, and
    // -1 means it never did. All four start in the same hook, so they share one starting point.
    class Timers : public Component {
    public:
        int steps = 0;                                                    // physics steps so far
        int waited = -1, called = -1, unscaledWaited = -1, tweened = -1;  // steps when each ended

    protected:
        void OnPhysicsStep(const FrameTime&) override { ++steps; }
        void OnFirstEnabled() override {
            StartSequence(Wait(engine::WaitSeconds{2.0f}, waited));
            StartSequence(Wait(engine::WaitSeconds{1.0f, engine::Clock::Unscaled}, unscaledWaited));
            InvokeAfter(3.0f, [this] { called = steps; });
            engine::Tween::Scale(transform(), glm::vec3(2.0f), 4.0f).OnComplete([this] { tweened = steps; });
        }

    private:
        // The wait is passed by value because the coroutine must keep its own copy while
        // suspended; the reference points at a member and is valid as long as the component lives.
        engine::Sequence Wait(engine::WaitSeconds wait, int& at) {
            co_await wait;
            at = steps;
        }
    };
    for (float fps : {2.0f, 5.0f, 10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        World world;
        Timers& timers = world.CreateObject("timers").AddComponent<Timers>();
        // Thirty seconds of frames are needed because long ones are clipped: at 2 fps, 60 frames
        // clipped to 0.1 s advance the clocks by only about 6 s, and the longest timer takes 4 s.
        for (int frame = 0; frame < static_cast<int>(fps * 30.0f); ++frame) world.Tick(1.0f / fps);
        // Timers start at the end of the first frame and end on the first frame at or past their time:
        // up to two frames' steps off.
        const int slack =
            2 * static_cast<int>(std::ceil(std::min(1.0f / fps, 0.1f) / World::kFixedStep - 1e-3f));
        // Expected counts are seconds divided by 0.02, so 2 s is 100 steps. The slack is 2 steps
        // at 60 fps, 4 at 30 fps and 10 at 10 fps and below; subtracting 1e-3 before rounding up
        // keeps a ratio just above 5 from becoming 6.
        EXPECT_NEAR(timers.waited, 100, slack);
        EXPECT_NEAR(timers.unscaledWaited, 50, slack);
        EXPECT_NEAR(timers.called, 150, slack);
        EXPECT_NEAR(timers.tweened, 200, slack);
        EXPECT_NEAR(world.Time().time, timers.steps * World::kFixedStep, World::kFixedStep);
        // The time scale is left alone, so the two clocks may only part if clipping treated them
        // differently.
        EXPECT_NEAR(world.Time().unscaledTime, world.Time().time, 1e-3);
    }
}

TEST(Sequence, DiesWithItsOwnerAndResumesAtFrameEvents) {
    World world;
    SceneObject& o = world.CreateObject("o");
    auto& s = o.AddComponent<Sequencer>();
    Journal j;
    s.StartSequence(s.FrameEvents(j));
    // Held weakly so that the test itself does not keep the sequence's state alive.
    std::weak_ptr<engine::SequenceState> running = s.StartSequence(s.Every(0.5f, 10));
    EXPECT_EQ(j, Journal{"start"});
    world.Tick(kFrame);
    // A single Tick carries the sequence through both waits, the next frame and then the end of
    // that same frame.
    EXPECT_EQ(j, (Journal{"start", "next frame", "end of frame"}));

    // With the earlier Tick this makes 41 frames, about 0.68 s: one 0.5 s wait is over and the
    // sequence is suspended in its second when the owner is destroyed.
    for (int i = 0; i < 40; ++i) world.Tick(kFrame);
    ASSERT_EQ(s.wakes.size(), 1u);
    world.Destroy(o);
    world.Tick(kFrame);
    EXPECT_TRUE(running.expired() || running.lock()->finished);
    for (int i = 0; i < 120; ++i) world.Tick(kFrame);  // a resume now would touch a deleted component
}

// ---- events ----

TEST(Event, SubscriptionEndsWithTheComponentThatHoldsIt) {
    engine::Event<int> merged;
    struct Listener : Component {
        // Nothing resets this explicitly; it goes when the component is deleted, and that ends the
        // subscription.
        engine::Subscription subscription;
        std::vector<int>* seen = nullptr;
    };
    std::vector<int> seen;
    World world;
    SceneObject& o = world.CreateObject("level");
    auto& listener = o.AddComponent<Listener>();
    listener.seen = &seen;
    // The handler captures the vector and not the listener, so it touches no component memory.
    listener.subscription = merged.Subscribe([&seen](int level) { seen.push_back(level); });
    merged.Invoke(2);
    world.Destroy(o);
    world.Tick(kFrame);
    merged.Invoke(3);
    EXPECT_EQ(seen, std::vector<int>{2});
    // Shows that the handler was removed from the event, not merely skipped.
    EXPECT_EQ(merged.SubscriberCount(), 0u);
}

TEST(Event, HandlersMayUnsubscribeThemselvesAndOthersWhileRaised) {
    engine::Event<> event;
    std::vector<std::string> calls;
    // Declared before the handlers because those capture them by reference to reset and assign
    // them during a raise.
    engine::Subscription a, b, c;
    a = event.Subscribe([&] {
        // First raise: "a" removes b before its turn and adds c, which is not called yet. Second
        // raise: "a" runs, b is still gone, c is active so it is not added again, and then "c"
        // runs. That gives a, a, c.
        calls.push_back("a");
        b.Reset();
        if (!c.Active()) c = event.Subscribe([&] { calls.push_back("c"); });  // waits for the next raise
    });
    b = event.Subscribe([&] { calls.push_back("b"); });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "c"}));
}

// ---- Euler angles ----

TEST(Transform, EulerAnglesRoundTripIntoTheirReadBackRange) {
    // Angles are in degrees; the read values are the same rotation brought into 0 up to but not
    // including 360, so -10 reads as 350 and 370 as 10.
    struct Case {
        glm::vec3 set, read;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},        {{0, 0, 720}, {0, 0, 0}},     {{45, 0, 90}, {45, 0, 90}},
        {{80, 300, 200}, {80, 300, 200}}, {{180, 0, 0}, {0, 180, 180}},  // the same rotation written the
                                                                         // canonical way
    };
    for (const Case& c : cases) {
        const glm::vec3 back = engine::Transform::QuatToEuler(engine::Transform::EulerToQuat(c.set));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
            // Compares around the circle: a reading of 359.9999 against an expected 0 differs by
            // 0.0001, not by almost a full turn.
            const float diff = std::fmod(std::abs(back[axis] - c.read[axis]), 360.0f);
            EXPECT_LT(std::min(diff, 360.0f - diff), 1e-3f)
                << "set (" << c.set.x << ", " << c.set.y << ", " << c.set.z << ") axis " << axis << " read "
                << back[axis];
        }
    }
}

TEST(Transform, EulerOrderIsZThenXThenYWithCounterClockwiseZ) {
    World world;
    SceneObject& o = world.CreateObject("o");
    o.transform().SetEulerAngles({0, 0, 90});
    const glm::vec3 right = o.transform().Right();
    EXPECT_NEAR(right.y, 1.0f, 1e-6f) << "+z turn takes +x toward +y";
    // These angles tell the orders apart: with y first, forward would swing onto the x axis, the x
    // turn would leave it there, and its y would be 0.
    o.transform().SetEulerAngles({90, 90, 0});
    // x first: forward (+z) goes to -y; then y about world up leaves -y alone.
    EXPECT_NEAR(o.transform().Forward().y, -1.0f, 1e-6f);
    // z then x: with z = 90 the right axis (+y after z) is then tilted by x toward +z.
    o.transform().SetEulerAngles({90, 0, 90});
    // With x first, the right axis would not move until z took it to +y, and its z would be 0.
    EXPECT_NEAR(o.transform().Right().z, 1.0f, 1e-6f);
}

}  // namespace
