#include "ragdoll/internal/Rig.h"

#include "engine/core/SceneObject.h"
#include "ragdoll/internal/StandInRig.h"

namespace dolljar::rig {

namespace {
StandInRig& As(engine::Component& rig) { return static_cast<StandInRig&>(rig); }
}  // namespace

engine::Component* Find(const engine::SceneObject& object) {
    StandInRig* rig = object.GetComponent<StandInRig>();
    return rig && rig->Enabled() ? rig : nullptr;
}

engine::SceneObject* Bone(engine::Component& rig, std::string_view humanBone) {
    auto& bones = As(rig).bones;
    auto it = bones.find(std::string(humanBone));
    return it == bones.end() ? nullptr : it->second.Get();
}

std::vector<RigLimitRecord> Description(engine::Component& rig) { return As(rig).description; }

void DefaultRange(const std::string&, int freedom, float& min, float& max) {
    min = -20.0f - 5.0f * freedom;
    max = 30.0f + 5.0f * freedom;
}

bool PlaybackEnabled(engine::Component& rig) { return As(rig).playback; }
void SetPlaybackEnabled(engine::Component& rig, bool enabled) { As(rig).playback = enabled; }
bool HasController(engine::Component& rig) { return As(rig).controller; }

}  // namespace dolljar::rig
