#include <gtest/gtest.h>

#include "dolls/DollRig.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "throwing/DragRigidbody.h"

namespace {

using namespace dollrig;

class Drag : public ::testing::Test {
protected:
    Drag() : rig({.dollsAmount = 3}) {
        rig.level->SetLevelState(LevelState::Play);
        rig.spawner->Spawn();
        drag = rig.spawner->GetDragRigidbody();
        rig.Frame();  // the controller attaches the new throwable
    }
    engine::Input& In() { return engine::Input::Of(rig.world); }
    // The screen point over world point `p` (the press ray then hits what lies behind it).
    glm::vec2 Screen(const glm::vec3& p) { return glm::vec2(rig.camera->WorldToScreenPoint(p)); }
    glm::vec3 SpawnPoint() const { return drag->transform().Position(); }
    float LeftX() const { return rig.colba->GetLeftBorder()->Position().x; }
    float RightX() const { return rig.colba->GetRightBorder()->Position().x; }

    void Press(glm::vec3 at) {
        In().QueuePointerDown(Screen(at));
        rig.Frame();
    }
    void MoveTo(glm::vec3 at) {
        In().QueuePointerMove(Screen(at));
        rig.Frame();
    }
    void Release() {
        In().QueuePointerUp(In().PointerPosition());
        rig.Frame();
    }

    Rig rig;
    DragRigidbody* drag = nullptr;
};

TEST_F(Drag, AttachesTheNewThrowableOnItsFirstFrame) {
    EXPECT_EQ(drag->GetGrabState(), GrabState::InSlot);
    ASSERT_TRUE(drag->springJoint);
    EXPECT_EQ(drag->springJoint->Spring(), 50.0f);
    EXPECT_EQ(drag->springJoint->Damper(), 5.0f);
    EXPECT_EQ(drag->springJoint->MaxDistance(), 0.2f);
    EXPECT_EQ(drag->springJoint->ConnectedBody(), rig.spawner->GetThrowableEntity()->GetBaseRigidbody());
}

TEST_F(Drag, LimitedPositionKeepsThePaddingFromBothBorders) {
    const float y = SpawnPoint().y, z = SpawnPoint().z;
    struct Case {
        float x, expected;
    };
    const Case cases[] = {{0.5f, 0.5f}, {100.0f, RightX() - 2.0f}, {-100.0f, LeftX() + 2.0f}};
    for (const Case& c : cases) {
        const glm::vec3 p = drag->LimitedPosition({c.x, -50.0f, 9.0f});
        EXPECT_FLOAT_EQ(p.x, c.expected) << c.x;
        EXPECT_FLOAT_EQ(p.y, y);
        EXPECT_FLOAT_EQ(p.z, z);
    }
    // Borders closer than twice the padding: the left bound wins.
    rig.colba->GetRightBorder()->SetPosition({LeftX() + 3.0f, 0, 0});
    EXPECT_FLOAT_EQ(drag->LimitedPosition({LeftX() + 1.0f, 0, 0}).x, LeftX() + 2.0f);
    EXPECT_FLOAT_EQ(drag->LimitedPosition({100.0f, 0, 0}).x, LeftX() + 2.0f);
}

// Dragged past the glass, a doll of any size ends up just inside it: the aim reaches the whole jar.
TEST_F(Drag, ADollDraggedPastTheGlassHangsJustInsideIt) {
    rig.level->CurrrentDolls = 100;
    for (int level : {1, 3, 6})
        for (bool right : {true, false}) {
            SCOPED_TRACE("doll level " + std::to_string(level) + (right ? ", right" : ", left"));
            // The spawner's own doll (the first, or the one that follows a drop) makes way for ours.
            if (ThrowableEntity* spawned = rig.spawner->GetThrowableEntity())
                static_cast<Doll*>(spawned)->Death(false);
            Doll* doll = DollsManager::dollsManagerCls->InstantiateDoll(
                level, SpawnPoint() - glm::vec3(0, Spawner::kDollDropBelowSpawn, 0), false);
            ASSERT_NE(doll, nullptr);
            drag->SetEntity(doll).SetDragState(GrabState::Spawn);
            rig.Frame();
            Press(SpawnPoint());
            MoveTo(SpawnPoint() + glm::vec3(right ? 30.0f : -30.0f, 0, 0));
            rig.Seconds(2.0f);    // the swing dies down under the held drag
            float reach = -1e9f;  // the doll's collider nearest that wall
            std::vector<engine::Collider*> colliders;
            doll->sceneObject().GetComponentsInChildren(colliders);
            for (engine::Collider* c : colliders)
                reach = std::max(reach, (right ? 1.0f : -1.0f) * c->transform().Position().x);
            const float wall = right ? RightX() : -LeftX();
            EXPECT_LT(reach, wall);
            // The aim (the doll hangs under it) stops a doll's half width from the glass, not a fixed 2.
            EXPECT_GT((right ? 1.0f : -1.0f) * SpawnPoint().x, wall - 1.5f) << "stopped short of the glass";
            EXPECT_GT(reach, wall - 0.5f);
            Release();
            doll->Death(false);
            drag->transform().SetPosition({0.5f * (LeftX() + RightX()), SpawnPoint().y, SpawnPoint().z});
            rig.Seconds(2.1f);  // the next throwable comes
        }
}

TEST_F(Drag, DraggingMovesOnlyTheSpawnPointsXAndReleaseDrops) {
    const glm::vec3 start = SpawnPoint();
    Press(start + glm::vec3(1.0f, 0, 0));
    EXPECT_EQ(drag->GetGrabState(), GrabState::Drag);
    EXPECT_NEAR(SpawnPoint().x, start.x + 1.0f, 0.15f) << "a press moves the spawn point in its own frame";
    MoveTo(start + glm::vec3(50.0f, 3.0f, 0));
    EXPECT_LT(drag->Padding(), 2.0f) << "a small doll reaches nearer the glass than the default";
    EXPECT_FLOAT_EQ(SpawnPoint().x, RightX() - drag->Padding());
    EXPECT_FLOAT_EQ(SpawnPoint().y, start.y);
    EXPECT_FLOAT_EQ(SpawnPoint().z, start.z);
    engine::LineRenderer* line = rig.spawner->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 2);
    EXPECT_FLOAT_EQ(line->GetPosition(0).x, SpawnPoint().x);

    ThrowableEntity* held = rig.spawner->GetThrowableEntity();
    engine::Rigidbody* body = held->GetBaseRigidbody();
    EXPECT_FLOAT_EQ(body->Drag(), 10.0f);
    EXPECT_FLOAT_EQ(body->AngularDrag(), 5.0f);
    const int throws = rig.level->CurrrentDolls;
    Release();
    EXPECT_EQ(drag->GetGrabState(), GrabState::Release);
    EXPECT_EQ(rig.level->CurrrentDolls, throws - 1);
    EXPECT_TRUE(static_cast<Doll*>(held)->GetAbilityToMerge());
    EXPECT_EQ(drag->springJoint->ConnectedBody(), nullptr);
    EXPECT_NE(body->Drag(), 10.0f) << "the body's own drag is back";
    EXPECT_EQ(line->PositionCount(), 0);

    // Presses do nothing until the next throwable, which comes 2 s later above the release point.
    const float releasedX = SpawnPoint().x;
    Press(start);
    Release();
    EXPECT_FLOAT_EQ(SpawnPoint().x, releasedX);
    rig.Seconds(2.0f);
    ThrowableEntity* next = rig.spawner->GetThrowableEntity();
    ASSERT_NE(next, held);
    EXPECT_NEAR(next->transform().Position().x, releasedX, 1e-4f);
    EXPECT_EQ(drag->GetGrabState(), GrabState::InSlot);
    EXPECT_EQ(rig.levelRoot->FindDescendant("RigidbodyDragger"),
              drag->sceneObject().FindDescendant("RigidbodyDragger"));
    int draggers = 0;
    for (const auto& c : drag->sceneObject().Children()) draggers += c->Name() == "RigidbodyDragger";
    EXPECT_EQ(draggers, 1) << "one dragger per level, reused";
}

// A press under a pop-up belongs to the pop-up; the first press after it closes is a throw again.
TEST_F(Drag, PressesOverTheInterfaceAreIgnored) {
    engine::SceneObject& popup = rig.world.CreateObject("Popup");
    popup.AddComponent<engine::ui::RectTransform>();
    popup.AddComponent<engine::ui::Canvas>().modal = true;
    const glm::vec3 start = SpawnPoint();
    Press(start + glm::vec3(2.0f, 0, 0));
    Release();
    EXPECT_EQ(drag->GetGrabState(), GrabState::InSlot);
    EXPECT_FLOAT_EQ(SpawnPoint().x, start.x);
    popup.SetActive(false);
    Press(start + glm::vec3(2.0f, 0, 0));
    EXPECT_EQ(drag->GetGrabState(), GrabState::Drag);
    Release();
    EXPECT_EQ(drag->GetGrabState(), GrabState::Release);
}

TEST_F(Drag, AfterTheLastThrowNothingMoreComes) {
    rig.level->CurrrentDolls = 1;
    Press(SpawnPoint());
    Release();
    EXPECT_EQ(rig.level->CurrrentDolls, 0);
    ThrowableEntity* last = rig.spawner->GetThrowableEntity();
    rig.Seconds(2.5f);
    EXPECT_EQ(rig.spawner->GetThrowableEntity(), last);
    EXPECT_EQ(rig.spawner->GetComponent<engine::LineRenderer>()->PositionCount(), 0);
}

TEST_F(Drag, AThrowableLostInItsSlotMakesWayForTheNext) {
    ThrowableEntity* held = rig.spawner->GetThrowableEntity();
    rig.world.Destroy(held->sceneObject());
    rig.Frames(2);
    EXPECT_EQ(drag->GetGrabState(), GrabState::Release);
    rig.Seconds(2.1f);
    EXPECT_NE(rig.spawner->GetThrowableEntity(), nullptr);
    EXPECT_EQ(drag->GetGrabState(), GrabState::InSlot);
}

}  // namespace

namespace {

// A release and a new press inside one frame (a quick double tap) must not start a second drag that
// drops the same doll twice and asks for two throwables.
TEST_F(Drag, AReleaseAndPressInOneFrameDropsTheDollOnce) {
    const glm::vec3 start = SpawnPoint();
    Press(start);
    MoveTo(start + glm::vec3(1.0f, 0, 0));
    engine::Rigidbody* body = rig.spawner->GetThrowableEntity()->GetBaseRigidbody();
    In().QueuePointerUp(In().PointerPosition());
    In().QueuePointerDown(In().PointerPosition());
    rig.Frame();
    const int throws = rig.level->CurrrentDolls;
    Release();
    EXPECT_EQ(rig.level->CurrrentDolls, throws - 1) << "one throw for one doll";
    EXPECT_NE(body->Drag(), 10.0f) << "the body's own drag is back, not the held one";
    rig.Seconds(2.1f);
    EXPECT_EQ(rig.Dolls().size(), 2u) << "one doll dropped, one new in the slot";
}

}  // namespace
