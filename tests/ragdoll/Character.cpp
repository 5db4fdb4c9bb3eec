/*
 * BuildCharacter walks a bone table from the Hips outwards, making a scene object for each bone
 * that is not left out and adding its record to the rig's description, then gives the Animator
 * that description and a clip. SpawnCharacter and the templates go through the same routine, so a
 * live character and its pose templates share names and offsets and differ in pose. AddBuilder
 * attaches those templates to a root. The helpers that edit or switch the rig need a root that has
 * been through BuildCharacter, because they use its Animator unchecked.
 */
#include "Character.h"

#include <map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanDescription.h"

namespace ragdoll_test {

namespace {

// A null parent marks the Hips, which hang directly under the character's root.
struct BoneSpec {
    const char* human;
    const char* parent;  // humanoid parent; the nearest present ancestor is used
    glm::vec3 offset;    // from the parent bone in T pose, unscaled
};

// Parents must stand before their children, because BuildCharacter looks a parent up among the
// bones already made and at() throws if it is not there. A row's position also sets its limits, so
// inserting a row shifts the limits of those after it. The table is built once, which keeps
// pointers from SpecOf valid.
const std::vector<BoneSpec>& Skeleton() {
    static const std::vector<BoneSpec> bones = {
        {"Hips", nullptr, {0, 1.0f, 0}},
        {"Spine", "Hips", {0, 0.1f, 0}},
        {"Chest", "Spine", {0, 0.1f, 0}},
        {"UpperChest", "Chest", {0, 0.1f, 0}},
        {"Neck", "UpperChest", {0, 0.15f, 0}},
        {"Head", "Neck", {0, 0.1f, 0}},
        {"LeftShoulder", "UpperChest", {-0.05f, 0.1f, 0}},
        {"LeftUpperArm", "LeftShoulder", {-0.1f, 0, 0}},
        {"LeftLowerArm", "LeftUpperArm", {-0.3f, 0, 0}},
        {"LeftHand", "LeftLowerArm", {-0.25f, 0, 0}},
        {"RightShoulder", "UpperChest", {0.05f, 0.1f, 0}},
        {"RightUpperArm", "RightShoulder", {0.1f, 0, 0}},
        {"RightLowerArm", "RightUpperArm", {0.3f, 0, 0}},
        {"RightHand", "RightLowerArm", {0.25f, 0, 0}},
        {"LeftUpperLeg", "Hips", {-0.1f, -0.05f, 0}},
        {"LeftLowerLeg", "LeftUpperLeg", {0, -0.45f, 0}},
        {"LeftFoot", "LeftLowerLeg", {0, -0.42f, 0}},
        {"LeftToes", "LeftFoot", {0, -0.06f, 0.15f}},
        {"RightUpperLeg", "Hips", {0.1f, -0.05f, 0}},
        {"RightLowerLeg", "RightUpperLeg", {0, -0.45f, 0}},
        {"RightFoot", "RightLowerLeg", {0, -0.42f, 0}},
        {"RightToes", "RightFoot", {0, -0.06f, 0.15f}},
    };
    return bones;
}

// Returns null for a name outside the table. BuildCharacter does not check for that, so each
// parent named in the table needs a row of its own.
const BoneSpec* SpecOf(const std::string& human) {
    for (const BoneSpec& b : Skeleton())
        if (human == b.human) return &b;
    return nullptr;
}

}  // namespace

std::string SkeletonName(const std::string& humanBone) { return humanBone + "_bone"; }

engine::SceneObject& BuildCharacter(engine::SceneObject& root, const CharacterOptions& options) {
    engine::World& world = root.world();
    auto& animator = root.AddComponent<engine::Animator>();
    auto description = std::make_shared<engine::HumanDescription>();
    std::map<std::string, engine::SceneObject*> made;
    // Only the root is scaled and the bone offsets stay local: at scale 2 the Hips stand 2.0 above
    // the root, not 1.0.
    root.transform().SetLocalScale(glm::vec3(options.scale));
    float index = 0.0f;
    for (const BoneSpec& b : Skeleton()) {
        // Explicit limits differ from bone to bone, so a bone given another's limits shows.
        const glm::vec3 min = glm::vec3(-1, -2, -3) - index, max = glm::vec3(10, 20, 30) + index;
        // Counting before the skip keeps a bone's limits the same whichever others are left out.
        // The Hips get (-1, -2, -3) to (10, 20, 30), and the Head, at index 5, gets (-6, -7, -8)
        // to (15, 25, 35).
        index += 1.0f;
        if (options.missing.count(b.human)) continue;
        // Offsets of left-out bones fold into their children.
        glm::vec3 offset = b.offset;
        const char* parentName = b.parent;
        // Several missing ancestors in a row are folded in turn. Without UpperChest, the Neck
        // hangs under the Chest at 0.15 + 0.1 = 0.25, the same place in T pose as with it.
        while (parentName && options.missing.count(parentName)) {
            const BoneSpec* p = SpecOf(parentName);
            offset += p->offset;
            parentName = p->parent;
        }
        engine::Transform* parent = parentName ? &made.at(parentName)->transform() : &root.transform();
        engine::SceneObject& bone = world.CreateObject(SkeletonName(b.human), parent);
        bone.transform().SetLocalPosition(offset);
        // The muscle pose bends elbows, knees and the neck by a known amount.
        if (options.musclePose) {
            // Rotating a joint carries its children along. The left hand's offset (-0.25, 0, 0)
            // turns to about (-0.217, 0, 0.125) from the elbow, and the left foot's (0, -0.42, 0)
            // to about (0, -0.395, 0.144) from the knee.
            const std::string h = b.human;
            if (h == "LeftLowerArm" || h == "RightLowerArm")
                bone.transform().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
            if (h == "LeftLowerLeg" || h == "RightLowerLeg")
                bone.transform().SetLocalRotation(glm::angleAxis(glm::radians(-20.0f), glm::vec3(1, 0, 0)));
        }
        made[b.human] = &bone;
        // The explicit limits are stored even when the record asks for defaults; the flag beside
        // them tells which apply.
        description->human.push_back({SkeletonName(b.human), b.human, {min, max, options.useDefaults}});
    }
    animator.SetHumanDescription(description);
    // Something to play, so the rig has a controller: the Hips held still.
    auto still = std::make_shared<engine::AnimationClip>();
    still->name = "Still";
    // The channel finds its bone by the skeleton name, not the humanoid one. Its single key is the
    // identity rotation, which matches how the Hips are built.
    still->channels.push_back({SkeletonName("Hips"),
                               engine::ClipChannel::Property::Rotation,
                               engine::ClipChannel::Interpolation::Linear,
                               {0.0f},
                               {glm::vec4(0, 0, 0, 1)}});
    animator.AddClip(still);
    animator.Play("Still");
    return root;
}

engine::SceneObject& SpawnCharacter(engine::World& world, const std::string& name,
                                    const CharacterOptions& options, const glm::vec3& position) {
    engine::SceneObject& root = world.CreateObject(name);
    root.transform().SetPosition(position);
    return BuildCharacter(root, options);
}

// Options are captured by value, so the caller's copy may go away before a clone is made. Each
// clone is built afresh, and the shared counter goes up before the bones are made.
engine::Template CharacterTemplate(const std::string& name, const CharacterOptions& options,
                                   std::shared_ptr<int> clones) {
    return engine::Template(name, [options, clones](engine::SceneObject& root) {
        if (clones) ++*clones;
        BuildCharacter(root, options);
    });
}

// The musclePose passed in is ignored, as each template sets its own. Both share one counter, so
// cloning each of them once adds 2.
dolljar::RagdollBuilder& AddBuilder(engine::SceneObject& root, const CharacterOptions& options,
                                    std::shared_ptr<int> clones) {
    auto& builder = root.AddComponent<dolljar::RagdollBuilder>();
    CharacterOptions tpose = options, muscles = options;
    tpose.musclePose = false;
    muscles.musclePose = true;
    builder.TPose.asset = CharacterTemplate(root.Name() + " T pose", tpose, clones);
    builder.MusclesPose.asset = CharacterTemplate(root.Name() + " muscles pose", muscles, clones);
    return builder;
}

// Works on a copy of the description and then installs it. The flag is cleared along with the new
// limits, or the record would still ask for defaults. A name with no record changes nothing, and
// the pose templates keep their own limits.
void SetLimits(engine::SceneObject& root, const std::string& humanBone, const glm::vec3& min,
               const glm::vec3& max) {
    auto& animator = *root.GetComponent<engine::Animator>();
    auto description = std::make_shared<engine::HumanDescription>(animator.GetHumanDescription());
    for (engine::HumanBoneRecord& r : description->human)
        if (r.humanName == humanBone) r.limit = {min, max, false};
    animator.SetHumanDescription(description);
}

// Hips, Spine, Chest with Spine dropped becomes Chest, Hips. The old records are read to the end
// before the new description replaces them.
void ReverseRecords(engine::SceneObject& root, const std::string& drop) {
    auto& animator = *root.GetComponent<engine::Animator>();
    auto description = std::make_shared<engine::HumanDescription>();
    const auto& records = animator.GetHumanDescription().human;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->humanName != drop) description->human.push_back(*it);
    animator.SetHumanDescription(description);
}

// The Animator is disabled, not removed, so the other helpers can still fetch it.
void RemoveRig(engine::SceneObject& root) { root.GetComponent<engine::Animator>()->SetEnabled(false); }
// Playback is a separate switch from the enabled flag that RemoveRig clears.
void SetPlayback(engine::SceneObject& root, bool playing) {
    root.GetComponent<engine::Animator>()->SetPlaybackEnabled(playing);
}
bool Playback(engine::SceneObject& root) { return root.GetComponent<engine::Animator>()->PlaybackEnabled(); }

// The search starts at the given root, so characters in one world can share bone names without
// being mixed up.
engine::SceneObject* BoneOf(engine::SceneObject& root, const std::string& humanBone) {
    return root.FindDescendant(SkeletonName(humanBone));
}

}  // namespace ragdoll_test
