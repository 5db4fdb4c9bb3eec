/*
 * Answers the ragdoll code's questions about a humanoid rig by forwarding them to the engine's
 * Animator. Callers hold the rig as a plain Component, obtained from Find, and hand it back to the
 * other functions, so the Animator type stays out of the header.
 */
#include "ragdoll/internal/Rig.h"

#include "engine/anim/Animator.h"
#include "engine/anim/MuscleRanges.h"
#include "engine/core/SceneObject.h"

namespace dolljar::rig {

namespace {
// The cast is unchecked: the component must really be an Animator, as those returned by Find are.
engine::Animator& As(engine::Component& rig) { return static_cast<engine::Animator&>(rig); }
}  // namespace

// A switched-off rig counts as none: a pure ragdoll's rig is switched off as it leaves.
engine::Component* Find(const engine::SceneObject& object) {
    engine::Animator* animator = object.GetComponent<engine::Animator>();
    return animator && animator->Enabled() ? animator : nullptr;
}

// Null has two causes: the name is no humanoid bone, or the rig has no transform for it.
engine::SceneObject* Bone(engine::Component& rig, std::string_view humanBone) {
    const std::optional<engine::HumanBone> bone = engine::HumanBoneFromName(humanBone);
    engine::Transform* t = bone ? As(rig).GetBoneTransform(*bone) : nullptr;
    return t ? &t->sceneObject() : nullptr;
}

std::vector<RigLimitRecord> Description(engine::Component& rig) {
    std::vector<RigLimitRecord> records;
    for (const engine::HumanBoneRecord& r : As(rig).GetHumanDescription().human)
        records.push_back({r.boneName, r.humanName, r.limit.min, r.limit.max, r.limit.useDefaultValues});
    return records;
}

// An unknown bone, or one without a muscle for this freedom, yields the range 0 to 0.
void DefaultRange(const std::string& humanBone, int freedom, float& min, float& max) {
    const std::optional<engine::HumanBone> bone = engine::HumanBoneFromName(humanBone);
    const int muscle = bone ? engine::MuscleIndex(*bone, freedom) : -1;
    min = muscle >= 0 ? engine::DefaultMuscleMin(muscle) : 0.0f;
    max = muscle >= 0 ? engine::DefaultMuscleMax(muscle) : 0.0f;
}

bool PlaybackEnabled(engine::Component& rig) { return As(rig).PlaybackEnabled(); }
void SetPlaybackEnabled(engine::Component& rig, bool enabled) { As(rig).SetPlaybackEnabled(enabled); }
bool HasController(engine::Component& rig) { return As(rig).HasController(); }

}  // namespace dolljar::rig
