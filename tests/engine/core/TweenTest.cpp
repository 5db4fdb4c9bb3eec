/*
 * Starts tweens through the Tween factories, advances them by ticking a World a counted number of
 * frames, and checks the animated values, completion callbacks and handles. Frame counts stand for
 * time, so the expected values follow from how far into a tween, loop or sequence the count
 * reaches. Delays, easing, loops and callbacks are set before the frames run. The returned handle
 * is kept only where a test kills a tween, asks whether it is active or adds it to a sequence;
 * without one the tween runs all the same.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Tween;
using engine::TweenSequence;
using engine::World;

// Lets frame counts be read as time: 15 frames are 0.25 s and 30 are 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// A count of zero runs nothing, which the loop test relies on for its two-loop cases.
void Frames(World& world, int frames, float delta = kFrame) {
    for (int i = 0; i < frames; ++i) world.Tick(delta);
}

// Every easing, and awkward durations that float frame deltas do not sum to exactly.
struct EndCase {
    Ease ease;
    float seconds;
    // Must equal seconds times 60, as 0.35 s is 21 frames; the test checks both this frame and the
    // one before it.
    int frames;  // at 1/60 s
};

// Holds no state and exists only to carry the parameter into the test.
class TweenEndsOnTarget : public ::testing::TestWithParam<EndCase> {};

TEST_P(TweenEndsOnTarget, LandsExactlyAtItsDurationAndNotBefore) {
    const EndCase c = GetParam();
    World world;
    SceneObject& o = world.CreateObject("o");
    // Most of these coordinates have no exact float form, so adding a difference to the start
    // could miss the target by a rounding error; the exact comparison at the end would show that.
    o.transform().SetPosition({0.1f, -3.3f, 7.7f});
    const glm::vec3 target{1.3f, 0.7f, -2.9f};
    bool completed = false;
    Tween t =
        Tween::Move(o.transform(), target, c.seconds).SetEase(c.ease).OnComplete([&] { completed = true; });

    // Stops one frame short, so a tween that ends early through rounding is caught here.
    Frames(world, c.frames - 1);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.IsActive());
    EXPECT_NE(o.transform().Position(), target);

    Frames(world, 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(o.transform().Position(), target);  // bit for bit, not merely near
    EXPECT_FALSE(t.IsActive());
    t.SetEase(Ease::Linear).Kill(true);  // a handle to an ended tween is harmless
}

INSTANTIATE_TEST_SUITE_P(EveryEase, TweenEndsOnTarget,
                         ::testing::Values(EndCase{Ease::Linear, 1.0f, 60}, EndCase{Ease::OutQuad, 0.5f, 30},
                                           EndCase{Ease::OutBounce, 0.7f, 42}, EndCase{Ease::InSine, 0.1f, 6},
                                           EndCase{Ease::OutSine, 2.0f, 120},
                                           EndCase{Ease::InOutSine, 0.35f, 21}));

TEST(Tween, EasingCurvesMatchTheirClosedForms) {
    struct Point {
        Ease ease;
        float t, expected;
    };
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InSine at 0.5 is 1 - cos(45 degrees) = 0.2929.
    // OutBounce first touches 1 at 1 / 2.75; at 0.5 it is already in the second arc, 0.75 +
    // 0.015625.
    const Point points[] = {
        {Ease::Linear, 0.25f, 0.25f},          {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InSine, 0.5f, 0.29289322f},     {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Point& p : points)
        EXPECT_NEAR(engine::Evaluate(p.ease, p.t), p.expected, 1e-6f) << int(p.ease);
    for (Ease e :
         {Ease::Linear, Ease::OutQuad, Ease::OutBounce, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
        // The ends are compared exactly, not nearly: a sine or cosine left slightly off 0 or 1
        // would keep a tween from landing on its target.
        EXPECT_EQ(engine::Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(engine::Evaluate(e, 1.0f), 1.0f);
    }
}

TEST(Tween, DelayAndTimeScaleFollowTheNamedClock) {
    World world;
    SceneObject& scaled = world.CreateObject("scaled");
    SceneObject& unscaled = world.CreateObject("unscaled");
    // Both the delay and the duration are counted in scaled time, so at half speed the move begins
    // after 1 s of real time and ends after 2 s.
    Tween::MoveLocal(scaled.transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    Tween::MoveLocal(unscaled.transform(), {1, 0, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .SetClock(engine::Clock::Unscaled);
    world.SetTimeScale(0.5f);
    Frames(world, 30);  // 0.5 s real, 0.25 s scaled: the delayed one has not begun
    EXPECT_EQ(scaled.transform().LocalPosition().x, 0.0f);
    // 30 frames are the full 0.5 s on the unscaled clock; on the scaled one this tween would be
    // only halfway.
    EXPECT_EQ(unscaled.transform().LocalPosition().x, 1.0f);
    Frames(world, 60);  // 0.75 s scaled in all: the delay and half the tween
    EXPECT_NEAR(scaled.transform().LocalPosition().x, 0.5f, 1e-4f);
}

TEST(Tween, DiesWithItsTargetWithoutCompleting) {
    World world;
    SceneObject& o = world.CreateObject("o");
    SceneObject& other = world.CreateObject("other");
    bool completed = false;
    bool gone = false;
    int setsAfterDeath = 0;
    Tween t = Tween::Scale(o.transform(), glm::vec3(2.0f), 1.0f).OnComplete([&] { completed = true; });
    // Adding the bool counts a setter call only once gone is true, so calls made while the object
    // still lives do not matter.
    Tween color = Tween::Vector4(
        other, [] { return glm::vec4(0.0f); }, [&](const glm::vec4&) { setsAfterDeath += gone; },
        glm::vec4(1.0f), 1.0f);
    Frames(world, 10);
    world.Destroy(o);
    world.Destroy(other);
    Frames(world, 1);  // the objects go at the end of this frame
    // Set after the Tick because the setter may still be called during the frame in which the
    // object goes.
    gone = true;
    // 2 s is well past both 1 s durations, so a surviving tween would have completed by now.
    Frames(world, 120);
    EXPECT_EQ(setsAfterDeath, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(color.IsActive());
    EXPECT_FALSE(completed);
}

TEST(Tween, YoyoLoopsGoThereAndBackAndEndWhereTheLastLoopEnds) {
    struct Case {
        int loops;
        LoopType type;
        float endX;
    };
    // Yoyo ends at the start after an even number of loops and at the target after an odd one;
    // Restart ends at the target.
    for (const Case& c :
         {Case{2, LoopType::Yoyo, 0.0f}, Case{3, LoopType::Yoyo, 1.0f}, Case{2, LoopType::Restart, 1.0f}}) {
        World world;
        SceneObject& o = world.CreateObject("o");
        int completions = 0;
        Tween::MoveLocal(o.transform(), {1, 0, 0}, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        // 0.75 s in, both types stand at 0.5: Yoyo on its way back, Restart on its second way out.
        Frames(world, 45);  // halfway through the second loop
        EXPECT_NEAR(o.transform().LocalPosition().x, 0.5f, 1e-4f);
        // 1 s in, the second loop ends. The three-loop case is at its turning point, so it is
        // compared with a tolerance and not exactly.
        Frames(world, 15);
        EXPECT_NEAR(o.transform().LocalPosition().x, c.type == LoopType::Yoyo ? 0.0f : 1.0f, 1e-4f);
        // Runs what is left after two loops: no frames for two loops, 30 for three.
        Frames(world, 30 * (c.loops - 2));
        EXPECT_EQ(o.transform().LocalPosition().x, c.endX) << c.loops;
        EXPECT_EQ(completions, 1);
        Frames(world, 60);
        // Completion belongs to the whole run, not to each loop, and does not come again in a
        // further second.
        EXPECT_EQ(completions, 1);
    }
}

TEST(Tween, YoyoMirrorsTheEasedCurveOnTheWayBack) {
    World world;
    SceneObject& o = world.CreateObject("o");
    // A loop count of -1 repeats without end, so this tween is still running when the test
    // finishes.
    Tween::MoveLocal(o.transform(), {1, 0, 0}, 1.0f).SetEase(Ease::OutQuad).SetLoops(-1, LoopType::Yoyo);
    Frames(world, 15);  // 0.25 s out
    const float out = o.transform().LocalPosition().x;
    Frames(world, 30 + 60);  // 0.75 s into the way back: the mirror time of 0.25 s
    // Both readings should be 1 - 0.75 * 0.75 = 0.4375. If the way back were eased afresh from the
    // far end, it would read 1 - 0.9375 = 0.0625 here.
    EXPECT_NEAR(o.transform().LocalPosition().x, out, 1e-4f);
    EXPECT_NEAR(out, engine::Evaluate(Ease::OutQuad, 0.25f), 1e-4f);
}

TEST(Tween, KillStopsWhereItStandsOrJumpsToTheEnd) {
    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    int completions = 0;
    Tween ta = Tween::MoveLocal(a.transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    Tween tb = Tween::MoveLocal(b.transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    Frames(world, 30);
    // A plain Kill leaves the value where it is and does not call the completion callback;
    // Kill(true) sets the end value and calls it, so the count below is one and not two.
    ta.Kill();
    tb.Kill(true);
    EXPECT_NEAR(a.transform().LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(b.transform().LocalPosition().x, 1.0f);
    EXPECT_EQ(completions, 1);
    Frames(world, 60);
    // Another second of frames must neither move the killed tween nor complete it late.
    EXPECT_NEAR(a.transform().LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, RotationTakesTheShortWayOrTheFullTurnsAsked) {
    World world;
    SceneObject& shortWay = world.CreateObject("short");
    SceneObject& spin = world.CreateObject("spin");
    Tween::Rotate(shortWay.transform(), {0, 0, 350}, 1.0f).SetEase(Ease::Linear);
    // 720 degrees is the same orientation as the start, so a tween that only blended between the
    // two orientations would not move; the turns have to be kept as an angle.
    Tween::Rotate(spin.transform(), {0, 0, 720}, 1.0f, engine::RotateMode::FullTurn).SetEase(Ease::Linear);
    Frames(world, 15);
    // Short way: -10 degrees in all, so a quarter is -2.5 (reads 357.5).
    EXPECT_NEAR(shortWay.transform().EulerAngles().z, 357.5f, 1e-2f);
    // Two turns: a quarter of the way is half a turn.
    EXPECT_NEAR(spin.transform().EulerAngles().z, 180.0f, 1e-2f);
    Frames(world, 45);
    const glm::quat end = engine::Transform::EulerToQuat({0, 0, 350});
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1 and not the components.
    EXPECT_NEAR(glm::abs(glm::dot(shortWay.transform().Rotation(), end)), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::abs(glm::dot(spin.transform().Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
}

TEST(Tween, SequenceAppendsJoinsAndHonoursIntervals) {
    World world;
    SceneObject& o = world.CreateObject("o");
    float alpha = 1.0f;
    std::vector<std::string> events;
    TweenSequence seq = Tween::NewSequence(o);
    seq.Append(Tween::MoveLocal(o.transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        events.push_back("first");
    }));
    // Join starts this together with the move appended just before, so it adds no length: both
    // take the same 0.5 s while alpha falls from 1 to 0.
    seq.Join(Tween::Float(
                 o, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f)
                 .SetEase(Ease::Linear));
    seq.AppendInterval(0.5f);
    seq.Append(Tween::MoveLocal(o.transform(), {1, 2, 0}, 0.5f).SetEase(Ease::Linear));  // starts at 1.5 s
    // Pushes back everything already in the sequence: the pair now runs from 0.25 to 0.75 s, the
    // gap to 1.25 s and the last move to 1.75 s.
    seq.PrependInterval(0.25f);
    seq.OnComplete([&] { events.push_back("sequence"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.75f);

    // 14 frames are about 0.233 s, just short of the 0.25 s lead; the next frame reaches its end.
    Frames(world, 14);  // still in the leading gap
    EXPECT_EQ(o.transform().LocalPosition().x, 0.0f);
    Frames(world, 1);
    Frames(world, 15);  // 0.5 s: halfway through the first pair
    EXPECT_NEAR(o.transform().LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    Frames(world, 30);  // 1.0 s: the pair is done, the gap runs
    EXPECT_EQ(o.transform().LocalPosition(), glm::vec3(1, 0, 0));
    EXPECT_EQ(alpha, 0.0f);
    // A tween inside a sequence still calls its own completion callback, here well before that of
    // the sequence.
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    Frames(world, 45);  // 1.75 s: the last one (which starts from where the first ended) is done
    EXPECT_EQ(o.transform().LocalPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"first", "sequence"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST(Tween, SequenceDiesWithAnyTargetAndRefusesLateOrEndlessTweens) {
    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    bool completed = false;
    // Bound to the world and not to an object, so what ends it below is the loss of a tween's
    // target.
    TweenSequence seq = Tween::NewSequence(world);
    seq.Append(Tween::MoveLocal(a.transform(), {1, 0, 0}, 0.5f));
    seq.Append(Tween::MoveLocal(b.transform(), {1, 0, 0}, 0.5f));
    seq.OnComplete([&] { completed = true; });
    {
        // Each capture has its own block, so its count covers only the one refused call.
        engine::LogCapture capture;
        // A tween without an end has no length after which the next one could start, so the
        // sequence refuses it with one error.
        Tween endless = Tween::MoveLocal(a.transform(), {5, 0, 0}, 0.5f).SetLoops(-1);
        seq.Append(endless);
        endless.Kill();  // refused, so it would run on its own
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    }
    // Still the two accepted moves of 0.5 s each; the refused one added nothing.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Frames(world, 10);
    {
        engine::LogCapture capture;
        Tween late = Tween::MoveLocal(a.transform(), {5, 0, 0}, 0.5f);
        // The sequence has already run for 10 frames, so even a finite tween is refused now.
        seq.Append(late);
        late.Kill();
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    }
    // At about 0.17 s the move of b has not begun, for it starts at 0.5 s, yet losing b ends the
    // whole sequence.
    world.Destroy(b);
    Frames(world, 2);
    EXPECT_FALSE(seq.IsActive());
    Frames(world, 120);
    EXPECT_FALSE(completed);
    // The first move was cut off partway and was not taken to its end.
    EXPECT_LT(a.transform().LocalPosition().x, 1.0f);
}

TEST(Tween, RestartingSequenceRewindsBeforeEachLoop) {
    World world;
    SceneObject& o = world.CreateObject("o");
    TweenSequence seq = Tween::NewSequence(o);
    seq.Append(Tween::MoveLocal(o.transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear));
    seq.Append(Tween::MoveLocal(o.transform(), {1, 1, 0}, 0.5f).SetEase(Ease::Linear));
    seq.SetLoops(2, LoopType::Restart);
    // One loop lasts 1 s, so 75 frames are 0.25 s into the second: x is halfway through the first
    // move. The first loop left y at 1, and it reads 0 only because the sequence was rewound.
    Frames(world, 75);  // a quarter into the second loop
    EXPECT_NEAR(o.transform().LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(o.transform().LocalPosition().y, 0.0f);
    Frames(world, 45);
    EXPECT_EQ(o.transform().LocalPosition(), glm::vec3(1, 1, 0));
}

TEST(Tween, ColorFormTweensAPublicColorField) {
    struct Label : engine::Component {
        glm::vec4 color{1, 1, 1, 1};
    };
    World world;
    SceneObject& o = world.CreateObject("o");
    Label& label = o.AddComponent<Label>();
    // Takes the component itself, with no getter or setter, and works on its public color field.
    Tween::Color(label, {1, 1, 1, 0}, 0.2f);
    // 12 frames are the full 0.2 s, so the end color is compared exactly.
    Frames(world, 12);
    EXPECT_EQ(label.color, glm::vec4(1, 1, 1, 0));
}

}  // namespace
