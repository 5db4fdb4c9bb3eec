#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanoidMapping.h"

namespace engine {

struct Character;

// A BVH motion capture file: a joint hierarchy with offsets and channel orders, and frames of channel
// values. Positions are converted to this engine's axes on load (a BVH's left is +x, ours -x): x is
// negated, and rotations follow the mirror, so a figure that faces +z there faces +z here.
struct BvhMotion {
    enum class Channel { Xposition, Yposition, Zposition, Xrotation, Yrotation, Zrotation };
    struct Joint {
        std::string name;
        int parent = -1;
        glm::vec3 offset{0.0f};         // from the parent, in the file's units
        std::vector<Channel> channels;  // in the file's order
        int firstChannel = 0;           // index of its first value within a frame
    };

    std::vector<Joint> joints;  // parents before children; end sites are not joints
    float frameTime = 0.0f;     // seconds per frame
    int frameCount = 0;
    int channelCount = 0;
    std::vector<float> values;  // frameCount × channelCount

    // A joint's local rotation and translation in a frame, in engine axes. Rotation channels compose
    // in the file's order: "Zrotation Xrotation Yrotation" is Rz · Rx · Ry.
    glm::quat LocalRotation(int joint, int frame) const;
    glm::vec3 LocalPosition(int joint, int frame) const;
    // The joints as a skeleton in the rest pose (every channel at zero), for the humanoid mapper.
    std::vector<SkeletonBone> Skeleton() const;
};

struct BvhLoadResult {
    std::shared_ptr<const BvhMotion> motion;
    std::string error;  // names the file, the line and what is wrong; empty on success
    explicit operator bool() const { return motion != nullptr; }
};

// `path` is content-relative or absolute.
[[nodiscard]] BvhLoadResult LoadBvh(const std::string& path);
// The same from text; `source` names it in errors.
[[nodiscard]] BvhLoadResult ParseBvh(const std::string& text, const std::string& source);

// A clip for `target` from a motion, matched bone by bone through both rigs' humanoid mappings. Both
// rest poses are taken as T poses: each humanoid bone turns in the world as the motion's bone turns
// away from its rest, and the Hips move as the motion's, scaled by the ratio of the hips' heights.
// Humanoid bones the motion lacks keep their rest pose; `report` tells how the motion was mapped.
std::shared_ptr<AnimationClip> RetargetBvh(const BvhMotion& motion, const Character& target,
                                           std::string clipName, MappingReport* report = nullptr);

}  // namespace engine
