/*
 * Checks the ragdoll report from three sides: its JSON against golden files on disk, its body
 * counts, masses and text against a table of model variants, and its parts against the components
 * a live world gets from the same character. The warnings are tested on hand-made parts instead,
 * with no model loaded. The golden comparison walks both JSON trees together and carries the path
 * along, so a failure names the exact value that differs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/RagdollBuilder.h"
#include "ragdoll/RagdollControl.h"
#include "ragdoll/RagdollReport.h"

namespace ragdoll_test {
namespace {

using dolljar::BuildRagdollReport;
using dolljar::RagdollReportResult;

// Built from a source directory fixed at compile time, so the tests find the files from whatever
// directory they are run in, and an update writes into the source tree. The final slash matters:
// the model name is appended directly.
const std::string kGoldenDir = std::string(DOLLJAR_SOURCE_DIR) + "/tests/ragdoll/golden/";

// Equal up to `tolerance` in every number; the same keys, strings and array lengths everywhere else.
void ExpectJsonNear(const nlohmann::json& actual, const nlohmann::json& expected, const std::string& path,
                    double tolerance = 1e-3) {
    // Numbers come before the type check because the JSON library gives 1 and 1.0 different types;
    // compared by type first, a whole number in a golden file would fail against an equal float.
    if (expected.is_number() && actual.is_number()) {
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), tolerance) << path;
        return;
    }
    // ASSERT only returns from this call of the recursion, so a mismatch here skips this subtree
    // while the caller goes on with its siblings.
    ASSERT_EQ(actual.type(), expected.type()) << path;
    if (expected.is_array()) {
        // The lengths must agree before the loop, since indexing a const JSON array past its end
        // is undefined.
        ASSERT_EQ(actual.size(), expected.size()) << path;
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectJsonNear(actual[i], expected[i], path + "[" + std::to_string(i) + "]", tolerance);
    } else if (expected.is_object()) {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Guards the const lookup on the next line, which must not be given a missing key.
            ASSERT_TRUE(actual.contains(it.key())) << path << "." << it.key();
            ExpectJsonNear(actual[it.key()], it.value(), path + "." + it.key(), tolerance);
        }
        // Every expected key has been found by now, so a different size means that the actual
        // object has extra keys.
        EXPECT_EQ(actual.size(), expected.size()) << path;
    } else {
        EXPECT_EQ(actual, expected) << path;
    }
}

// Set DOLLJAR_UPDATE_GOLDENS=1 to rewrite the files after a deliberate change, then read the diff.
TEST(RagdollReport, JsonMatchesTheGoldenFiles) {
    for (const char* model : {"humanoid", "humanoid_no_upperchest", "humanoid_scale2"}) {
        const RagdollReportResult built = BuildRagdollReport(std::string("characters/") + model + ".glb");
        ASSERT_TRUE(built) << built.error;
        const std::string json = dolljar::ReportJson(built.report);
        const std::string golden = kGoldenDir + model + ".json";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the file is opened for reading below. In this mode the output is compared with
        // itself.
        if (std::getenv("DOLLJAR_UPDATE_GOLDENS")) std::ofstream(golden) << json;
        std::ifstream in(golden);
        ASSERT_TRUE(in) << "missing " << golden;
        std::stringstream expected;
        expected << in.rdbuf();
        ExpectJsonNear(nlohmann::json::parse(json), nlohmann::json::parse(expected.str()), model);
    }
}

TEST(RagdollReport, EveryVariantBuildsWhatItMaps) {
    // The full rig has 22 bodies: 6 along the spine and 4 in each of the 4 limbs. Leaving out the
    // neck or upper chest costs one; leaving out shoulders or toes costs two, left and right.
    struct Case {
        const char* model;
        size_t bodies;
    };
    const Case cases[] = {
        {"humanoid", 22},
        {"humanoid_no_neck", 21},
        {"humanoid_no_upperchest", 21},
        {"humanoid_no_shoulders", 20},
        {"humanoid_no_toes", 20},
        {"humanoid_scale2", 22},
        {"humanoid_separated_names", 22},
    };
    for (const Case& c : cases) {
        const RagdollReportResult built = BuildRagdollReport(std::string("characters/") + c.model + ".glb");
        ASSERT_TRUE(built) << built.error;
        EXPECT_EQ(built.report.ragdoll.description.parts.size(), c.bodies) << c.model;
        EXPECT_EQ(built.report.ragdoll.description.Validate(), "") << c.model;
        float total = 0.0f;
        for (const auto& part : built.report.ragdoll.description.parts) total += part.mass;
        // The total is 60 for every variant, so neither a left-out bone nor a doubled scale may
        // change the weight of the whole character.
        EXPECT_NEAR(total, 60.0f, 1e-3f) << c.model;
        const std::string text = dolljar::ReportText(built.report);
        // Every body but the root hangs from one joint, hence one joint fewer than bodies: "22
        // bodies, 21 joints" for the full rig.
        EXPECT_NE(
            text.find(std::to_string(c.bodies) + " bodies, " + std::to_string(c.bodies - 1) + " joints"),
            std::string::npos)
            << text;
    }
}

TEST(RagdollReport, AMissingModelIsAnErrorNamingIt) {
    const RagdollReportResult built = BuildRagdollReport("characters/nobody.glb");
    EXPECT_FALSE(built);
    EXPECT_NE(built.error.find("nobody.glb"), std::string::npos) << built.error;
}

// What the report prints is what a scene builds: the same bodies, masses and joint limits.
TEST(RagdollReport, PrintsWhatASceneBuilds) {
    const RagdollReportResult built = BuildRagdollReport("characters/humanoid.glb");
    ASSERT_TRUE(built) << built.error;
    engine::CharacterLoadResult loaded = engine::LoadCharacter("characters/humanoid.glb");
    ASSERT_TRUE(loaded) << loaded.error;
    engine::World world;
    engine::Animator& animator = engine::InstantiateCharacter(world, *loaded.character, "Scene hero");
    // Moves the character off the origin; masses and limits must not depend on where it stands.
    animator.sceneObject().transform().SetPosition({3, 0, 2});
    auto& builder = animator.sceneObject().AddComponent<dolljar::RagdollBuilder>();
    builder.TPose.asset = engine::CharacterTemplate(loaded.character, "t", engine::CharacterPose::TPose);
    builder.MusclesPose.asset =
        engine::CharacterTemplate(loaded.character, "m", engine::CharacterPose::MusclePose);
    // The builder has both pose templates before this first tick, and the checks below expect the
    // bodies and joints to exist right after it.
    world.Tick(engine::World::kFixedStep);
    for (const engine::RagdollPart& part : built.report.ragdoll.description.parts) {
        engine::SceneObject* bone = animator.sceneObject().FindDescendant(part.name);
        ASSERT_NE(bone, nullptr) << part.name;
        auto* body = bone->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr) << part.name;
        EXPECT_NEAR(body->Mass(), part.mass, 1e-4f) << part.name;
        // A negative parent marks the root, which has a body but no joint. Skipping it also keeps
        // the cast to size_t below from turning −1 into a huge index.
        if (part.parent < 0) continue;
        auto* joint = bone->GetComponent<engine::CharacterJoint>();
        ASSERT_NE(joint, nullptr) << part.name;
        EXPECT_NEAR(joint->LowTwistLimit().limit, part.joint.lowTwist.limit, 1e-4f) << part.name;
        EXPECT_NEAR(joint->HighTwistLimit().limit, part.joint.highTwist.limit, 1e-4f) << part.name;
        EXPECT_NEAR(joint->Swing1Limit().limit, part.joint.swing1.limit, 1e-4f) << part.name;
        EXPECT_NEAR(joint->Swing2Limit().limit, part.joint.swing2.limit, 1e-4f) << part.name;
        EXPECT_EQ(joint->ConnectedBody()->sceneObject().Name(),
                  built.report.ragdoll.description.parts[size_t(part.parent)].name);
    }
}

// Builds a chain of hips, thigh and shin in which only the thigh should draw warnings.
TEST(RagdollReport, WarnsOfExtremeMassRatiosAndTinyRanges) {
    dolljar::CharacterRagdoll r;
    r.description.parts.resize(3);
    r.description.parts[0].name = "hips";
    r.description.parts[0].mass = 30.0f;
    r.description.parts[1].name = "thigh";
    r.description.parts[1].parent = 0;
    r.description.parts[1].mass = 2.0f;  // 15 : 1
    r.description.parts[1].joint.lowTwist.limit = -10.0f;
    r.description.parts[1].joint.highTwist.limit = 10.0f;
    r.description.parts[1].joint.swing1.limit = 1.0f;  // 2 degrees wide: tiny
    r.description.parts[1].joint.swing2.limit = 0.0f;  // locked: fine
    // The shin is the quiet case: its ratio is 2 / 1.5, about 1.3 : 1, its first swing is 80
    // degrees wide, and its twist and second swing are locked at zero.
    r.description.parts[2].name = "shin";
    r.description.parts[2].parent = 1;
    r.description.parts[2].mass = 1.5f;
    r.description.parts[2].joint.lowTwist.limit = 0.0f;
    r.description.parts[2].joint.highTwist.limit = 0.0f;
    r.description.parts[2].joint.swing1.limit = 40.0f;
    r.description.parts[2].joint.swing2.limit = 0.0f;
    const std::vector<std::string> warnings = dolljar::RagdollWarnings(r);
    // Exactly two warnings also proves that the locked ranges and the shin stay silent; the
    // assertion protects the indexing below.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "'thigh' (2.000 kg) hangs from 'hips' (30.000 kg): mass ratio 15.0 : 1, the joint may stretch "
              "or jitter");
    // The swing limit is a half width, so a limit of 1 is reported as a range of 2.00 degrees.
    EXPECT_EQ(warnings[1], "'thigh' first swing range is only 2.00 degrees: lock it (0) or widen it");
}

}  // namespace
}  // namespace ragdoll_test
