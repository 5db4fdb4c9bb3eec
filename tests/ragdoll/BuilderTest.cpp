/*
 * Runs the ragdoll builder on generated characters and checks what it leaves on them: joint
 * records, collider holders, bodies, masses, limits and materials. The tests spawn a character in
 * a fresh world, add the builder, adjust its settings and tick the world once. The building
 * happens inside that tick, after which the builder is gone, so settings must be changed before
 * Frame and results read after it. Bones are looked up by their human names, and SkeletonName
 * gives the matching scene object name.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Character.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "ragdoll/BoneTable.h"
#include "ragdoll/ColliderSizing.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/RagdollControl.h"
#include "ragdoll/internal/Rig.h"

namespace ragdoll_test {
namespace {

using dolljar::RagdollBoneColliders;
using dolljar::RagdollBoneControl;
using dolljar::RagdollControl;

// One tick of exactly one physics step, which is all the builder needs to finish its work.
void Frame(engine::World& world) { world.Tick(engine::World::kFixedStep); }

// The pointers belong to the scene, so they are good only while its world lives.
template <class T>
std::vector<T*> All(engine::SceneObject& root) {
    std::vector<T*> out;
    root.GetComponentsInChildren(out, true);
    return out;
}

// An empty handle reads as "-", so a joint connected to nothing shows up as a wrong name in the
// failure text instead of a null dereference.
std::string NameOf(const engine::Handle<engine::SceneObject>& object) {
    return object ? object->Name() : "-";
}

// Compares axis by axis, so a failure tells which component is off. The same tolerance serves
// angles in degrees and unit axes.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// All missing inputs are reported in one go, T pose first, then muscles pose, then animator. Any
// single one is enough to stop the build before it touches the character.
TEST(RagdollBuilder, MissingInputsAreWarnedInOrderAndNothingIsBuilt) {
    const std::string t = "Dummy in 'RagdollBuilder' does not have 'T Pose' prefab.";
    const std::string m = "Dummy in 'RagdollBuilder' does not have 'Muscles Pose' prefab.";
    const std::string a = "Dummy in 'RagdollBuilder' does not have 'Animator'.";
    struct Case {
        bool tpose, muscles, rig;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {false, true, true, {t}},
        {true, false, true, {m}},
        {true, true, false, {a}},
        {false, false, false, {t, m, a}},
    };
    for (const Case& c : cases) {
        engine::World world;
        engine::SceneObject& root = SpawnCharacter(world, "Dummy", {});
        dolljar::RagdollBuilder& builder = AddBuilder(root, {});
        // Clearing the inputs after AddBuilder still counts, because the builder doesn't look at
        // them until the tick.
        if (!c.tpose) builder.TPose = {};
        if (!c.muscles) builder.MusclesPose = {};
        if (!c.rig) RemoveRig(root);
        // Capturing starts after the setup, so only what the tick logs is compared.
        engine::LogCapture log;
        Frame(world);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Warning) warnings.push_back(line.text);
        // Comparing whole lists checks the order and also that no further warning was given.
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(root.GetComponent<dolljar::RagdollBuilder>(), nullptr) << "the builder removes itself";
        EXPECT_TRUE(All<RagdollBoneControl>(root).empty());
        EXPECT_TRUE(All<RagdollBoneColliders>(root).empty());
        EXPECT_TRUE(All<engine::Rigidbody>(root).empty());
        EXPECT_EQ(root.GetComponent<RagdollControl>(), nullptr);
    }
}

TEST(RagdollBuilder, FullRigGetsTwentyOneJointsHoldersBodiesAndOneCloneOfEachPose) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    auto clones = std::make_shared<int>(0);
    AddBuilder(root, {}, clones);
    engine::LogCapture log;
    Frame(world);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(*clones, 2) << "one clone of each stored pose";
    EXPECT_EQ(world.FindObject("Hero T pose"), nullptr) << "clones are gone after the frame";
    EXPECT_EQ(world.FindObject("Hero muscles pose"), nullptr);
    EXPECT_EQ(root.GetComponent<dolljar::RagdollBuilder>(), nullptr);

    const auto controls = All<RagdollBoneControl>(root);
    // The table has 22 bones, but Hips is where the skeleton starts and has nothing to hang from.
    // It gets a holder and a body but no joint record, hence 21 against 22.
    EXPECT_EQ(controls.size(), 21u);
    EXPECT_EQ(BoneOf(root, "Hips")->GetComponent<RagdollBoneControl>(), nullptr);
    const auto holders = All<RagdollBoneColliders>(root);
    EXPECT_EQ(holders.size(), 22u);
    for (int layer = 0; layer < dolljar::kBoneLayers; ++layer)
        for (int cell = 0; cell < dolljar::kLayerCells[layer]; ++cell) {
            const std::string human(dolljar::BoneName(layer, cell));
            engine::SceneObject* bone = BoneOf(root, human);
            // Holders are named after the skeleton's bone, not the human name. A bone that isn't
            // found passes on as null, so the assertion below stops the test before either pointer
            // is used.
            engine::SceneObject* holder = bone ? bone->FindDescendant(bone->Name() + " Collider") : nullptr;
            ASSERT_NE(holder, nullptr) << human;
            // The ID is the table's bone number, which ties a holder to its bone whatever the
            // skeleton calls it.
            EXPECT_EQ(holder->GetComponent<RagdollBoneColliders>()->ID, dolljar::BoneNumber(layer, cell))
                << human;
            EXPECT_NE(bone->GetComponent<engine::Rigidbody>(), nullptr) << human;
        }
    RagdollControl* control = root.GetComponent<RagdollControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->Animate);
    EXPECT_NEAR(control->Mass, 60.0f, 1e-3f);
    // Both places where a limb meets the trunk are checked: an arm joins at UpperChest and a leg
    // at Hips.
    EXPECT_EQ(NameOf(BoneOf(root, "LeftShoulder")->GetComponent<RagdollBoneControl>()->ChJbodyToConnect),
              SkeletonName("UpperChest"));
    EXPECT_EQ(NameOf(BoneOf(root, "RightUpperLeg")->GetComponent<RagdollBoneControl>()->ChJbodyToConnect),
              SkeletonName("Hips"));
}

// The number of joints is 22 less the missing bones, less one for Hips: without Neck and both toes
// that is 22 − 3 − 1 = 18. Toes end their chains, so losing them changes no other bone's
// connection.
TEST(RagdollBuilder, PartialRigsHangFromTheNextBonePresent) {
    struct Case {
        std::set<std::string> missing;
        size_t joints;
        std::vector<std::pair<const char*, const char*>> hangs;
    };
    const Case cases[] = {
        {{"UpperChest"}, 20, {{"Neck", "Chest"}, {"LeftShoulder", "Chest"}, {"RightShoulder", "Chest"}}},
        {{"LeftShoulder", "RightShoulder"},
         19,
         {{"LeftUpperArm", "UpperChest"}, {"RightUpperArm", "UpperChest"}}},
        {{"Neck", "LeftToes", "RightToes"}, 18, {{"Head", "UpperChest"}}},
    };
    for (const Case& c : cases) {
        engine::World world;
        CharacterOptions options;
        options.missing = c.missing;
        engine::SceneObject& root = SpawnCharacter(world, "Partial", options);
        AddBuilder(root, options);
        Frame(world);
        EXPECT_EQ(All<RagdollBoneControl>(root).size(), c.joints);
        // The one extra holder is the one on Hips.
        EXPECT_EQ(All<RagdollBoneColliders>(root).size(), c.joints + 1);
        for (const auto& [bone, from] : c.hangs)
            EXPECT_EQ(NameOf(BoneOf(root, bone)->GetComponent<RagdollBoneControl>()->ChJbodyToConnect),
                      SkeletonName(from))
                << bone;
    }
}

// Reads the lower end of a bone's default range, so that the expected limits follow the rig's own
// numbers. Freedom 0 is the twist, 1 the first swing and 2 the second.
float DefaultMin(const char* bone, int freedom) {
    float min = 0, max = 0;
    dolljar::rig::DefaultRange(bone, freedom, min, max);
    return min;
}
// The upper end of the same range.
float DefaultMax(const char* bone, int freedom) {
    float min = 0, max = 0;
    dolljar::rig::DefaultRange(bone, freedom, min, max);
    return max;
}

// Worked by hand from the rig's default ranges: the left hand gets the lower arm's twist, mirrored, and
// its own swings, the second one mirrored; the lower arm keeps no twist and has no first swing.
TEST(RagdollBuilder, LimitsAndRestRotationsReachTheJointRecords) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    // Both ranges are centred on zero on all three axes, so they add no turn of their own to the
    // rest rotations checked at the end.
    SetLimits(root, "Spine", {-5, -30, -40}, {5, 30, 40});
    SetLimits(root, "RightLowerArm", {-5, -20, -10}, {5, 20, 10});
    AddBuilder(root, {});
    Frame(world);
    auto record = [&](const char* bone) { return BoneOf(root, bone)->GetComponent<RagdollBoneControl>(); };
    // Mirroring a range negates its ends and swaps them: −20 to 45 becomes −45 to 20. That is why
    // a mirrored minimum is expected as the negated maximum, and the other way round.
    ExpectNear(record("LeftHand")->LimitMin,
               {-DefaultMax("LeftLowerArm", 0), DefaultMin("LeftHand", 1), -DefaultMax("LeftHand", 2)},
               "left hand min");
    ExpectNear(record("LeftHand")->LimitMax,
               {-DefaultMin("LeftLowerArm", 0), DefaultMax("LeftHand", 1), -DefaultMin("LeftHand", 2)},
               "left hand max");
    // The twist is zero here because it has been handed on to the hand; keeping it in both places
    // would let the forearm twist twice.
    ExpectNear(record("LeftLowerArm")->LimitMin, {0, 0, DefaultMin("LeftLowerArm", 2)}, "left lower arm min");
    // Legs differ from arms: the foot takes the lower leg's twist as it is, and its first swing is
    // the mirrored one, not its second.
    ExpectNear(record("RightFoot")->LimitMin,
               {DefaultMin("RightLowerLeg", 0), -DefaultMax("RightFoot", 1), DefaultMin("RightFoot", 2)},
               "right foot: lower leg twist, first swing mirrored");
    ExpectNear(record("RightLowerLeg")->LimitMax, {0, 0, DefaultMax("RightLowerLeg", 2)}, "right lower leg");
    // Symmetric ranges on an unturned muscle pose: no turn; the elbow's 30° bend is kept.
    ExpectNear(record("Spine")->ChJLocalRotation, {0, 0, 0}, "spine");
    ExpectNear(record("RightLowerArm")->ChJLocalRotation, {0, 30, 0}, "right elbow");
    // The right arm runs along +x in the T pose: twist axis +x, swing axis −y in the bone's frame.
    ExpectNear(record("RightUpperArm")->axis, {1, 0, 0}, "right upper arm axis");
    // The swing axis has to stand at a right angle to the twist axis, as these two do.
    ExpectNear(record("RightUpperArm")->swingAxis, {0, -1, 0}, "right upper arm swing");
}

// The capsule is longer than its bone: 0.3 of bone plus a radius of 0.05 at each end gives a
// height of 0.4, and its centre lies halfway along the bone, at 0.15.
TEST(RagdollBuilder, CapsulesFollowBoneLengthsAtWorldScaleTwo) {
    struct Case {
        float scale;
        float upperArmHeight, upperArmCenter;
    };
    // Both scales expect the same height and centre, since these are in the holder's own units and
    // the world scale is already in its transform.
    for (const Case& c : {Case{1.0f, 0.4f, 0.15f}, Case{2.0f, 0.4f, 0.15f}}) {
        engine::World world;
        CharacterOptions options;
        options.scale = c.scale;
        engine::SceneObject& root = SpawnCharacter(world, "Hero", options);
        AddBuilder(root, options);
        Frame(world);
        // At scale 2 the bone is 0.6 apart in the world, 0.3 in the holder's units.
        auto* holder =
            BoneOf(root, "LeftUpperArm")->FindDescendant(SkeletonName("LeftUpperArm") + " Collider");
        auto* capsule = holder->GetComponent<engine::CapsuleCollider>();
        // Length, unlike the capsule's sizes, is in world units: 0.3 at scale 1 and 0.6 at scale
        // 2.
        EXPECT_NEAR(holder->GetComponent<RagdollBoneColliders>()->Length, 0.3f * c.scale, 1e-5f);
        EXPECT_NEAR(capsule->Height(), c.upperArmHeight, 1e-5f) << c.scale;
        EXPECT_NEAR(capsule->Center().z, c.upperArmCenter, 1e-5f) << c.scale;
        // Direction 2 is the z axis, the one along which the centre was moved.
        EXPECT_EQ(capsule->Direction(), 2);
    }
}

// Comparing the ratio of two masses leaves out the total mass and the number of other bones that
// share it.
TEST(RagdollBuilder, MassFollowsColliderVolume) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    AddBuilder(root, {});
    Frame(world);
    const float hand = BoneOf(root, "LeftHand")->GetComponent<engine::Rigidbody>()->Mass();
    const float upperArm = BoneOf(root, "LeftUpperArm")->GetComponent<engine::Rigidbody>()->Mass();
    EXPECT_NEAR(upperArm / hand,
                dolljar::CapsuleVolume(0.05f, 0.4f, 1) / dolljar::CapsuleVolume(0.05f, 0.1f, 1), 1e-3f);
}

// Without generated colliders and without holders there is no volume anywhere: the bodies share the
// mass equally instead of getting NaN.
TEST(RagdollBuilder, NoCollidersAtAllSharesTheMassEqually) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    // AddBuilder returns the builder, so the setting is in place before the tick that reads it.
    AddBuilder(root, {}).GenerateCollidersOnStart = false;
    Frame(world);
    EXPECT_TRUE(All<engine::Collider>(root).empty());
    // Joints and bodies don't depend on colliders and are still built in full.
    EXPECT_EQ(All<RagdollBoneControl>(root).size(), 21u);
    const auto bodies = All<engine::Rigidbody>(root);
    ASSERT_EQ(bodies.size(), 22u);
    // Hips has a body too, so the 60 kg are split 22 ways, about 2.73 kg each.
    for (engine::Rigidbody* body : bodies)
        EXPECT_NEAR(body->Mass(), 60.0f / 22.0f, 1e-4f) << body->sceneObject().Name();
    EXPECT_NEAR(root.GetComponent<RagdollControl>()->Mass, 60.0f, 1e-3f);
}

// A holder with two colliders counts each once: two spheres of volume V weigh as much as one of 2V.
TEST(RagdollBuilder, EachColliderCountsOnceInTheMassShareOut) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    // Puts a holder under the bone by hand, with one sphere per radius. Each sphere is also
    // entered in the holder's own list, as adding the component alone doesn't do that.
    auto holderWith = [&](const char* bone, std::vector<float> radii) {
        engine::SceneObject& holder = world.CreateObject("holder", &BoneOf(root, bone)->transform());
        auto& h = holder.AddComponent<RagdollBoneColliders>();
        for (float r : radii) {
            auto& sphere = holder.AddComponent<engine::SphereCollider>();
            sphere.SetRadius(r);
            h.colliders.emplace_back(&sphere);
        }
    };
    holderWith("LeftUpperLeg", {0.1f, 0.1f});
    // Volume grows with the cube of the radius, so a radius of 0.1 · ∛2, about 0.126, holds twice
    // the volume of 0.1.
    holderWith("RightUpperLeg", {0.1f * std::cbrt(2.0f)});
    AddBuilder(root, {}).GenerateCollidersOnStart = false;
    Frame(world);
    const float left = BoneOf(root, "LeftUpperLeg")->GetComponent<engine::Rigidbody>()->Mass();
    const float right = BoneOf(root, "RightUpperLeg")->GetComponent<engine::Rigidbody>()->Mass();
    // No other bone has any volume, so the two legs share the whole 60 kg. If a holder's total
    // were added once for each of its colliders, the left would count 4V against 2V and the masses
    // would be 40 and 20.
    EXPECT_NEAR(left, 30.0f, 1e-2f);
    EXPECT_NEAR(right, 30.0f, 1e-2f);
}

TEST(RagdollBuilder, JustRagdollStripsTheRootAndStaysPhysical) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Doll", {});
    // The root gets a body and a collider of its own first, so that there is something to strip.
    root.AddComponent<engine::Rigidbody>();
    root.AddComponent<engine::SphereCollider>();
    AddBuilder(root, {}).JustRagdoll = true;
    Frame(world);
    EXPECT_EQ(root.Name(), "Doll Ragdoll");
    EXPECT_TRUE(root.Components().empty()) << "the control leaves too, with no rig to switch";
    for (RagdollBoneControl* bone : All<RagdollBoneControl>(root)) {
        // The bones are taken out of their hierarchy and placed directly under the root.
        EXPECT_EQ(bone->sceneObject().Parent(), &root);
        // A kinematic body would ignore gravity and contacts, so a pure ragdoll needs this off on
        // its bones.
        EXPECT_FALSE(bone->RB->IsKinematic());
    }
    // A second tick shows that nothing is put back on the root later.
    Frame(world);
    EXPECT_TRUE(root.Components().empty());
}

TEST(RagdollBuilder, RootCollidersKeepTheirMaterialOrGetTheBuilders) {
    engine::World world;
    engine::SceneObject& root = SpawnCharacter(world, "Hero", {});
    // Two separate materials, told apart by pointer: the checks below ask for the same object, not
    // for equal settings.
    auto own = std::make_shared<engine::PhysicsMaterial>();
    auto given = std::make_shared<engine::PhysicsMaterial>();
    auto& withMaterial = root.AddComponent<engine::SphereCollider>();
    withMaterial.SetMaterial(own);
    auto& without = root.AddComponent<engine::SphereCollider>();
    AddBuilder(root, {}).CollidersMaterial = given;
    Frame(world);
    EXPECT_EQ(withMaterial.Material(), own);
    EXPECT_EQ(without.Material(), given);
    // In the ordinary mode a root collider stays in place and switched on, whereas JustRagdoll
    // removes it.
    EXPECT_TRUE(without.Enabled());
    // The colliders generated for the bones get the builder's material as well.
    auto* capsule = BoneOf(root, "Head")->GetComponentInChildren<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->Material(), given);
}

}  // namespace
}  // namespace ragdoll_test

namespace ragdoll_test {
namespace {

// The live rig lists its bones in another order and lacks one record: every bone still gets its own
// limits, none reads another's or past the end.
TEST(RagdollBuilder, LimitsComeFromTheBonesOwnRecordWhateverTheOrder) {
    CharacterOptions options;
    options.useDefaults = false;
    // Builds the same character in a new world on each call. The limits are copied out by object
    // name, because the world and its components are gone once the call returns.
    auto limitsOf = [&](bool reorder) {
        engine::World world;
        engine::SceneObject& root = SpawnCharacter(world, "Hero", options);
        // Turns the order of the live rig's records round and leaves the Neck without one, so a
        // lookup by position would give most bones another bone's limits.
        if (reorder) ReverseRecords(root, "Neck");
        AddBuilder(root, options);
        Frame(world);
        std::map<std::string, std::pair<glm::vec3, glm::vec3>> limits;
        for (RagdollBoneControl* r : All<RagdollBoneControl>(root))
            limits[r->sceneObject().Name()] = {r->LimitMin, r->LimitMax};
        return limits;
    };
    // The untouched rig serves as the reference, so no limit needs to be written out here.
    const auto usual = limitsOf(false);
    const auto reordered = limitsOf(true);
    // The Neck is the one bone whose joint may be absent from the second build.
    EXPECT_GE(reordered.size(), usual.size() - 1);
    for (const auto& [bone, limits] : reordered) {
        // A bone the rig still maps without a record of its own keeps zero limits.
        const bool recordless = bone == SkeletonName("Neck");
        // The Neck is held against zero rather than its usual limits. For other bones, at() throws
        // on a name the usual build didn't have, so an unexpected joint fails the test too.
        ExpectNear(limits.first, recordless ? glm::vec3(0.0f) : usual.at(bone).first, bone + " min");
        ExpectNear(limits.second, recordless ? glm::vec3(0.0f) : usual.at(bone).second, bone + " max");
    }
}

}  // namespace
}  // namespace ragdoll_test
