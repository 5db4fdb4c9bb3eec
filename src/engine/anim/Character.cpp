/*
 * Loads a glTF file into a shared, read-only Character and builds scene objects from it. Loading
 * reads the nodes as a skeleton, maps them to humanoid bones, lets the embedded extension and then
 * the neighbouring mapping file override that mapping, and copies the animations into clips.
 * Direct instantiation and templates both go through Build, so they give the same objects for the
 * same pose. Failures come back as text in the result, and no character is handed out then.
 */
#include "engine/anim/Character.h"

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/ContentPath.h"
#include "engine/core/World.h"
#include "engine/render/GltfInstance.h"

namespace engine {

namespace {

// The humanoid data a character file may carry among its extensions, in the mapping file's format.
constexpr const char* kHumanoidExtension = "DOLLJAR_humanoid";

// Gives each node its rest position in model space by multiplying local matrices down from the
// root. Nodes may come in any order: a parent not yet resolved is computed first and kept for its
// other children.
std::vector<SkeletonBone> Skeleton(const GltfModel& model) {
    std::vector<SkeletonBone> out(model.nodes.size());
    std::vector<glm::mat4> world(model.nodes.size());
    std::vector<char> done(model.nodes.size(), 0);
    // Returns a reference into `world`, which stays valid because the vector is sized up front and
    // does not grow during the recursion.
    auto resolve = [&](auto&& self, size_t n, int guard) -> const glm::mat4& {
        if (done[n]) return world[n];
        const GltfModel::Node& node = model.nodes[n];
        glm::mat4 local = glm::translate(glm::mat4(1.0f), node.translation) * glm::mat4_cast(node.rotation) *
                          glm::scale(glm::mat4(1.0f), node.scale);
        // A parent index outside the model makes the node a root. The guard ends the climb after
        // as many steps as there are nodes, so a parent cycle cannot recurse forever.
        const bool hasParent = node.parent >= 0 && static_cast<size_t>(node.parent) < model.nodes.size() &&
                               guard < static_cast<int>(model.nodes.size());
        world[n] = hasParent ? self(self, static_cast<size_t>(node.parent), guard + 1) * local : local;
        done[n] = 1;
        return world[n];
    };
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        out[n].name = model.nodes[n].name;
        out[n].parent = model.nodes[n].parent;
        // Column 3 of the world matrix is its translation. Rotation and scale of the ancestors are
        // already worked into it.
        out[n].position = glm::vec3(resolve(resolve, n, 0)[3]);
    }
    return out;
}

// Channels name their bone by node name, not by node index. Times and values are copied, so the
// clip does not depend on the model's lifetime.
std::shared_ptr<AnimationClip> ToClip(const GltfModel& model, const GltfModel::Animation& animation) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = animation.name;
    for (const GltfModel::Animation::Channel& source : animation.channels) {
        ClipChannel c;
        c.bone = model.nodes[static_cast<size_t>(source.node)].name;
        // The casts carry the number over unchanged, so both enums must list their values in the
        // same order. The static_asserts below check the last value of each.
        c.property = static_cast<ClipChannel::Property>(source.path);
        c.interpolation = static_cast<ClipChannel::Interpolation>(source.interpolation);
        c.times = source.times;
        c.values = source.values;
        clip->channels.push_back(std::move(c));
    }
    return clip;
}

// The node tree must be under `root` before a pose is applied, and the clips must be added before
// Play looks one up by name.
void Build(const Character& character, SceneObject& root, CharacterPose pose) {
    InstantiateGltf(*character.model, root);
    Animator& animator = root.AddComponent<Animator>();
    animator.SetHumanDescription(character.description);
    for (const auto& clip : character.clips) animator.AddClip(clip);
    switch (pose) {
        case CharacterPose::Animated:
            // Goes on to the next clip when Play refuses one, and leaves nothing playing when none
            // is accepted.
            for (const auto& clip : character.clips)
                if (clip->name != kMusclePoseClip && animator.Play(clip->name)) break;
            break;
        case CharacterPose::TPose:
            animator.SetPlaybackEnabled(false);
            break;
        case CharacterPose::MusclePose:
            // A file without this clip is not an error: the instance keeps its rest pose, with
            // playback off as well.
            if (const AnimationClip* clip = character.FindClip(kMusclePoseClip))
                animator.ApplyPose(*clip, 0.0f);
            animator.SetPlaybackEnabled(false);
            break;
    }
}

}  // namespace

// Breaks the build if a value is inserted into one enum and not the other, which would shift the
// casts in ToClip.
static_assert(static_cast<int>(ClipChannel::Property::Scale) ==
              static_cast<int>(GltfModel::Animation::Path::Scale));
static_assert(static_cast<int>(ClipChannel::Interpolation::CubicSpline) ==
              static_cast<int>(GltfModel::Animation::Interpolation::CubicSpline));

// With duplicate names the first clip wins. The pointer is owned by the character, so it must not
// outlive it.
const AnimationClip* Character::FindClip(const std::string& name) const {
    for (const auto& clip : clips)
        if (clip->name == name) return clip.get();
    return nullptr;
}

// The mapping sources run from weakest to strongest, each changing just the bones it lists. Any
// error returns before `result.character` is set.
CharacterLoadResult LoadCharacter(const std::string& path) {
    CharacterLoadResult result;
    GltfLoadResult loaded = LoadGltf(path);
    if (!loaded) {
        result.error = loaded.error;
        return result;
    }
    auto character = std::make_shared<Character>();
    character->path = path;
    character->skeleton = Skeleton(*loaded.value);
    auto description =
        std::make_shared<HumanDescription>(MapHumanoid(character->skeleton, &character->report));
    if (!loaded.value->extensionsJson.empty()) {
        // Parsing without exceptions gives a discarded value on bad JSON. That is not an object,
        // so the extension is passed over and loading goes on.
        const nlohmann::json extensions = nlohmann::json::parse(loaded.value->extensionsJson, nullptr, false);
        if (extensions.is_object() && extensions.contains(kHumanoidExtension)) {
            LoadResult<> applied = ApplyMappingJson(extensions[kHumanoidExtension].dump(),
                                                    path + ": extensions/" + kHumanoidExtension,
                                                    character->skeleton, *description, &character->report);
            if (!applied) {
                result.error = applied.error;
                return result;
            }
        }
    }
    std::filesystem::path mapping = ContentPath(path);
    mapping.replace_extension(".humanoid.json");
    std::error_code ec;
    // The error_code overload reports a missing file as false and does not throw, which makes the
    // mapping file optional. One that exists but does not apply fails the load.
    if (std::filesystem::is_regular_file(mapping, ec)) {
        LoadResult<> applied =
            ApplyMappingFile(mapping.string(), character->skeleton, *description, &character->report);
        if (!applied) {
            result.error = applied.error;
            return result;
        }
    }
    // Judged after all overrides, so a mapping file can supply a required bone that the names did
    // not give, or take one away.
    if (!character->report.Usable()) {
        result.error = path + ": not a humanoid skeleton:\n" + character->report.Text();
        return result;
    }
    character->description = std::move(description);
    for (const GltfModel::Animation& animation : loaded.value->animations)
        character->clips.push_back(ToClip(*loaded.value, animation));
    // Must follow the clip conversion above, which still reads the model through `loaded.value`.
    character->model = std::move(loaded.value);
    result.character = std::move(character);
    return result;
}

// The returned Animator is the one Build put on the root, so the dereference holds for each pose.
Animator& InstantiateCharacter(World& world, const Character& character, const std::string& name,
                               Transform* parent, CharacterPose pose) {
    world.BeginCreationBatch();
    SceneObject& root = world.CreateObject(name, parent);
    Build(character, root, pose);
    world.EndCreationBatch();
    return *root.GetComponent<Animator>();
}

// The lambda holds its own shared_ptr, which keeps the character alive for as long as the template
// can still build from it.
Template CharacterTemplate(std::shared_ptr<const Character> character, std::string name, CharacterPose pose) {
    return Template(std::move(name), [character, pose](SceneObject& root) { Build(*character, root, pose); });
}

}  // namespace engine
