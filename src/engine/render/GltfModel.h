#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LoadResult.h"
#include "engine/render/Mesh.h"

namespace engine {

// What a glTF 2.0 file (.gltf or .glb) holds that the game uses: its meshes (each primitive merged into
// one Mesh per glTF mesh), the node tree with rest poses, the skin's joints with bind poses, the
// animations as raw keyframe channels and the humanoid extension's text.
struct GltfModel {
    struct Node {
        std::string name;
        int parent = -1;  // index into nodes, -1 for a root
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        int mesh = -1;  // index into meshes, or -1
        int skin = -1;  // index into skins for a skinned mesh, or -1
    };
    struct Skin {
        std::vector<int> joints;           // node indices; bone i of the skinned mesh is nodes[joints[i]]
        std::vector<glm::mat4> bindPoses;  // inverse bind matrices, one per joint
    };

    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<glm::vec4> meshColors;  // base colour factor of each mesh's first material (white if none)
    // One animation: keyframe channels that each drive one property of one node.
    struct Animation {
        enum class Path { Translation, Rotation, Scale };
        enum class Interpolation { Step, Linear, CubicSpline };
        struct Channel {
            int node = -1;
            Path path = Path::Translation;
            Interpolation interpolation = Interpolation::Linear;
            std::vector<float> times;       // seconds, ascending
            std::vector<glm::vec4> values;  // xyz, or a quaternion as xyzw; cubic: in-tangent, value,
                                            // out-tangent for each key
        };
        std::string name;
        std::vector<Channel> channels;
    };

    std::vector<Node> nodes;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    // The file's top-level "extensions" object as JSON text (a character's humanoid data lives there),
    // empty when the file has none.
    std::string extensionsJson;
};

// The model, or what is wrong in the file, naming it.
using GltfLoadResult = LoadResult<std::unique_ptr<GltfModel>>;

// `path` is content-relative ("models/doll.glb") or absolute; only a regular file of at most
// kMaxMediaFileBytes is read. A skin with more than Mesh::kMaxBones joints, a primitive that is not
// triangles, or a missing attribute is an error naming the mesh.
GltfLoadResult LoadGltf(const std::string& path);

}  // namespace engine
