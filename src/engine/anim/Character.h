#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanDescription.h"
#include "engine/anim/HumanoidMapping.h"
#include "engine/core/Template.h"
#include "engine/render/GltfModel.h"

namespace engine {

class Animator;

// A humanoid character read from a glTF file: the model, its rig description (automatic mapping, then
// the file's humanoid extension, then a mapping file beside the model: "hero.glb" -> "hero.humanoid.json"),
// the mapping report and the file's animations as clips. Loaded once, shared by every instance.
struct Character {
    std::string path;
    std::shared_ptr<const GltfModel> model;
    std::shared_ptr<const HumanDescription> description;
    MappingReport report;
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    std::vector<SkeletonBone> skeleton;  // the file's nodes with their rest positions

    const AnimationClip* FindClip(const std::string& name) const;
};

// Names of the clips every generated humanoid carries.
inline constexpr const char* kMusclePoseClip = "MusclePose";  // one key: each bone mid-range

struct CharacterLoadResult {
    std::shared_ptr<const Character> character;
    std::string error;  // names the file and what is wrong; empty on success
    explicit operator bool() const { return character != nullptr; }
};

// `path` is content-relative ("characters/humanoid.glb") or absolute. A skeleton that lacks a required
// humanoid bone is an error that carries the mapping report.
[[nodiscard]] CharacterLoadResult LoadCharacter(const std::string& path);

// How a new instance stands.
enum class CharacterPose {
    Animated,    // playback on, the first clip (other than the muscle pose) looping
    TPose,       // the file's rest pose, playback off
    MusclePose,  // the muscle-pose clip applied, playback off
};

// Builds the character's scene objects under `parent`: a root named `name` carrying the Animator, the
// node tree below it, skinned meshes bound to the bones.
Animator& InstantiateCharacter(World& world, const Character& character, const std::string& name,
                               Transform* parent = nullptr, CharacterPose pose = CharacterPose::Animated);

// A template that builds the same (for the ragdoll builder's reference poses).
Template CharacterTemplate(std::shared_ptr<const Character> character, std::string name,
                           CharacterPose pose = CharacterPose::TPose);

}  // namespace engine
