/*
 * Looks up a rig's records by humanoid bone, comparing names one by one.
 */
#include "engine/anim/HumanDescription.h"

namespace engine {

// The pointer leads into `human`, so adding or removing records invalidates it.
const HumanBoneRecord* HumanDescription::Find(HumanBone bone) const {
    const std::string_view name = HumanBoneName(bone);
    for (const HumanBoneRecord& record : human)
        if (record.humanName == name) return &record;
    return nullptr;
}

std::string HumanDescription::BoneName(HumanBone bone) const {
    const HumanBoneRecord* record = Find(bone);
    return record ? record->boneName : std::string();
}

}  // namespace engine
