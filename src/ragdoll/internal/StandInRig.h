#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "ragdoll/JointLimits.h"

namespace dolljar {

// Until the engine's humanoid rig is in: bone lookup by humanoid name, a description, playback on/off.
class StandInRig : public engine::Component {
public:
    std::map<std::string, engine::Handle<engine::SceneObject>> bones;
    std::vector<RigLimitRecord> description;
    bool playback = true;
    bool controller = true;
};

}  // namespace dolljar
