/*
 * Loads the generated humanoid models and checks them in stages: the bone mapping and its report,
 * a live instance in a World, the skinned vertices, and the reference poses. The tests share the
 * Load helper, while each builds its own character and, where bones must move, its own World. A
 * load is asserted before its character is dereferenced. Clip playback advances through
 * World::Tick, so the tests that depend on time tick first and then read the bone transforms.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/anim/MuscleRanges.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

using engine::HumanBone;

engine::CharacterLoadResult Load(const std::string& file) {
    return engine::LoadCharacter("characters/" + file);
}

// The generated variants: each maps the bones it has and says why the others are absent.
TEST(Character, VariantsMapWhatTheyHaveAndReportWhatTheyLack) {
    // The missing list is the full set of body bones the model lacks; a body bone outside it must
    // be mapped.
    struct Case {
        const char* file;
        std::vector<HumanBone> missing;
    };
    const Case cases[] = {
        {"humanoid.glb", {}},
        {"humanoid_no_upperchest.glb", {HumanBone::UpperChest}},
        {"humanoid_no_neck.glb", {HumanBone::Neck}},
        {"humanoid_no_shoulders.glb", {HumanBone::LeftShoulder, HumanBone::RightShoulder}},
        {"humanoid_no_toes.glb", {HumanBone::LeftToes, HumanBone::RightToes}},
        {"humanoid_separated_names.glb", {}},
        {"humanoid_scale2.glb", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::CharacterLoadResult loaded = Load(c.file);
        ASSERT_TRUE(loaded) << loaded.error;
        const engine::Character& character = *loaded.character;
        for (int b = 0; b < engine::kBodyBoneCount; ++b) {
            const HumanBone bone = static_cast<HumanBone>(b);
            const bool absent = std::find(c.missing.begin(), c.missing.end(), bone) != c.missing.end();
            EXPECT_EQ(character.description->Find(bone) == nullptr, absent) << engine::HumanBoneName(bone);
            // The same absent flag drives both checks, so a bone that is missing without a reason
            // fails, and so does one that is mapped yet still reported.
            const bool reported =
                std::any_of(character.report.unmapped.begin(), character.report.unmapped.end(),
                            [&](const auto& u) { return u.bone == bone; });
            EXPECT_EQ(reported, absent) << engine::HumanBoneName(bone);
        }
        // The bones were looked up one by one above; the count also catches duplicate or extra
        // entries. Without shoulders it must be kBodyBoneCount - 2.
        EXPECT_EQ(character.description->human.size(),
                  static_cast<size_t>(engine::kBodyBoneCount) - c.missing.size());
        for (const char* clip : {"Idle", "Walk", engine::kMusclePoseClip})
            EXPECT_NE(character.FindClip(clip), nullptr) << clip;
    }
}

TEST(Character, InstanceAnswersBoneLookupsAndPlaysClips) {
    engine::CharacterLoadResult loaded = Load("humanoid_no_neck.glb");
    ASSERT_TRUE(loaded) << loaded.error;
    engine::World world;
    engine::Animator& rig = engine::InstantiateCharacter(world, *loaded.character, "Hero");
    ASSERT_NE(rig.GetBoneTransform(HumanBone::Head), nullptr);
    EXPECT_EQ(rig.GetBoneTransform(HumanBone::Neck), nullptr);
    EXPECT_EQ(rig.GetBoneTransform(HumanBone::Head)->sceneObject().Name(), "Head");
    // With no neck in the rig, the head hangs directly from the upper chest.
    EXPECT_EQ(rig.GetBoneTransform(HumanBone::Head)->Parent()->sceneObject().Name(), "UpperChest");
    ASSERT_NE(rig.CurrentClip(), nullptr);
    // No Play call has been made yet, so instantiating must itself have started Idle.
    EXPECT_EQ(rig.CurrentClip()->name, "Idle");

    engine::Transform* thigh = rig.GetBoneTransform(HumanBone::LeftUpperLeg);
    EXPECT_TRUE(rig.Play("Walk"));
    // This is a copy by value, so later ticks do not change it.
    const glm::quat start = thigh->LocalRotation();
    for (int frame = 0; frame < 15; ++frame)
        world.Tick(1.0f / 60.0f);  // a quarter of a stride: the leg has swung
    // The dot product of two unit quaternions is the cosine of half the angle between them. A
    // value of 0.99 is about 8 degrees of half angle, so the thigh must have turned by more than
    // about 16 degrees.
    EXPECT_LT(glm::dot(start, thigh->LocalRotation()), 0.99f);
    rig.SetPlaybackEnabled(false);
    const glm::quat held = thigh->LocalRotation();
    world.Tick(0.1f);
    EXPECT_EQ(thigh->LocalRotation(), held) << "playback off leaves the bones alone";
    // An unknown clip name is refused and leaves Walk as the current clip.
    EXPECT_FALSE(rig.Play("Dance"));
    EXPECT_EQ(rig.CurrentClip()->name, "Walk");
}

// Skinning of real vertices of the generated body against a hand computation: turning the lower arm
// about its elbow by R moves what hangs from it to J + R(v - J), the rest stays, blended by weight.
TEST(Character, SkinnedVerticesFollowTheirBonesByWeight) {
    engine::CharacterLoadResult loaded = Load("humanoid.glb");
    ASSERT_TRUE(loaded) << loaded.error;
    engine::World world;
    engine::Animator& rig =
        engine::InstantiateCharacter(world, *loaded.character, "Hero", nullptr, engine::CharacterPose::TPose);
    // A non-zero offset makes the check cover the object's placement in the world as well as the
    // bend.
    const glm::vec3 offset(1.0f, 0.0f, 2.0f);
    rig.transform().SetPosition(offset);
    engine::Transform* elbow = rig.GetBoneTransform(HumanBone::LeftLowerArm);
    // Read after SetPosition, because the formula below needs the elbow in world space with the
    // offset included.
    const glm::vec3 joint = elbow->Position();
    const glm::quat turn = glm::angleAxis(glm::radians(80.0f), glm::vec3(0, 1, 0));
    elbow->SetLocalRotation(turn);

    std::vector<engine::SkinnedMeshRenderer*> renderers;
    rig.sceneObject().GetComponentsInChildren(renderers);
    ASSERT_FALSE(renderers.empty());
    int checked = 0, blended = 0;
    for (const engine::SkinnedMeshRenderer* r : renderers) {
        std::vector<glm::mat4> skin;
        r->ComputeSkinMatrices(skin);
        const engine::Mesh& mesh = *r->GetMesh();
        // Tells whether a bone index of this renderer is carried by the elbow. The lower arm bone
        // itself has to count too, so this relies on IsChildOf being true for the transform
        // itself.
        auto moves = [&](unsigned index) {
            const engine::Transform& bone = r->bones[index]->transform();
            return bone.IsChildOf(*elbow);
        };
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            const glm::vec3 rest = mesh.positions[v];
            glm::vec3 expected(0.0f), skinned(0.0f);
            bool touched = false;
            for (int k = 0; k < 4; ++k) {
                const float w = mesh.boneWeights[v][k];
                // An unused slot must not set touched, whatever bone index it holds.
                if (w == 0.0f) continue;
                const unsigned bone = mesh.boneIndices[v][k];
                const bool moved = moves(bone);
                touched |= moved;
                // For a moved bone the two offsets cancel, leaving joint + turn * (world rest -
                // joint). A vertex exactly at the elbow has a zero difference and stays at joint.
                expected += w * (offset + (moved ? joint - offset + turn * (rest + offset - joint) : rest));
                skinned += w * glm::vec3(skin[bone] * glm::vec4(rest, 1.0f));
            }
            // Vertices no moving bone influences would only inflate the counts.
            if (!touched) continue;
            ++checked;
            if (mesh.boneWeights[v][0] < 0.99f) ++blended;
            ASSERT_NEAR(glm::distance(skinned, expected), 0.0f, 1e-4f) << mesh.name << " vertex " << v;
        }
    }
    // These floors stop the test from passing on a mesh where no vertex, or hardly any, reached
    // the comparison.
    EXPECT_GT(checked, 100);
    EXPECT_GT(blended, 10) << "the elbow blends the two arm bones";
}

TEST(Character, ReferencePosesComeFromTemplates) {
    engine::CharacterLoadResult loaded = Load("humanoid.glb");
    ASSERT_TRUE(loaded) << loaded.error;
    engine::World world;
    const engine::Template tPose =
        engine::CharacterTemplate(loaded.character, "T", engine::CharacterPose::TPose);
    const engine::Template musclePose =
        engine::CharacterTemplate(loaded.character, "M", engine::CharacterPose::MusclePose);
    engine::Animator* t = tPose.CloneAs<engine::Animator>(world);
    engine::Animator* m = musclePose.CloneAs<engine::Animator>(world);
    ASSERT_TRUE(t && m);
    EXPECT_FALSE(t->PlaybackEnabled());
    EXPECT_FALSE(m->PlaybackEnabled());
    // Half a second would be enough for a running clip to move the bones, so unchanged poses show
    // that playback is really off.
    world.Tick(0.5f);
    // The T pose keeps every bone at rest; the muscle pose bends the elbow to the middle of its range.
    EXPECT_EQ(t->GetBoneTransform(HumanBone::LeftLowerArm)->LocalRotation(), glm::quat(1, 0, 0, 0));
    const glm::quat elbow = m->GetBoneTransform(HumanBone::RightLowerArm)->LocalRotation();
    // The elbow bends about z, so the expected angle is the midpoint of the z limits; limits of 0
    // and 150 would give 75. glm::angle returns no negative value, so this comparison needs a
    // midpoint of zero or more.
    const float mid = 0.5f * (engine::DefaultLimitMin(HumanBone::RightLowerArm).z +
                              engine::DefaultLimitMax(HumanBone::RightLowerArm).z);
    EXPECT_NEAR(glm::degrees(glm::angle(elbow)), mid, 0.5f);
    EXPECT_EQ(m->GetBoneTransform(HumanBone::Hips)->LocalRotation(), glm::quat(1, 0, 0, 0));
}

}  // namespace
