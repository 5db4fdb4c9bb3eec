/*
 * Turns a glTF file into a GltfModel by letting tinygltf parse it and then copying out meshes,
 * nodes, skins and animations in turn. Vertex data, indices, bind matrices and key times all pass
 * through one accessor reader that yields plain floats. The order and count of meshes, nodes and
 * skins match the file's, so the file's own indices between them remain valid. The helpers return
 * false with a short error text, to which the loader adds the file and the item; the first error
 * ends the load with no model.
 */
#include "engine/render/GltfModel.h"

#include <tiny_gltf.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/ContentFile.h"
#include "engine/core/ContentPath.h"

namespace engine {

namespace {

// Reads accessor `index` as floats (components per element in `width`), whatever its stored type.
bool ReadFloats(const tinygltf::Model& model, int index, int width, std::vector<float>& out,
                std::string& error) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& acc = model.accessors[static_cast<size_t>(index)];
    if (acc.bufferView < 0) {
        error = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
    const tinygltf::Buffer& buffer = model.buffers[static_cast<size_t>(view.buffer)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
    // Callers step through the result in groups of `width`, so a different component count has to
    // fail here instead of shifting the values.
    if (components != width || componentSize <= 0) {
        error = "accessor " + std::to_string(index) + " has " + std::to_string(components) +
                " components, expected " + std::to_string(width);
        return false;
    }
    // A byteStride of 0 means tightly packed: a float VEC3 then advances by 3 * 4 = 12 bytes.
    // Interleaved data gives its own, larger stride.
    const size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(components * componentSize);
    const size_t start = view.byteOffset + acc.byteOffset;
    // The last element needs only its own bytes, not a full stride: 3 float VEC3s at stride 16
    // need 16 * 2 + 12 = 44 bytes after start. An empty accessor skips the test, because count - 1
    // would wrap round in unsigned arithmetic.
    if (acc.count > 0 && start + stride * (acc.count - 1) + static_cast<size_t>(components * componentSize) >
                             buffer.data.size()) {
        error = "accessor " + std::to_string(index) + " reads past the end of its buffer";
        return false;
    }
    out.resize(acc.count * static_cast<size_t>(components));
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = buffer.data.data() + start + stride * i;
        for (int c = 0; c < components; ++c) {
            const unsigned char* q = p + c * componentSize;
            float v = 0.0f;
            switch (acc.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied bytewise because nothing guarantees that the address is aligned for a
                    // float; the integer cases below do the same.
                    memcpy(&v, q, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = *q;
                    // Normalized integers stand for fractions, so 255 becomes 1.0 and 51 becomes
                    // 0.2. Without the flag the number is kept as it is, which joint and vertex
                    // indices need.
                    if (acc.normalized) v /= 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    memcpy(&s, q, 2);
                    v = s;
                    if (acc.normalized) v /= 65535.0f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t s;
                    memcpy(&s, q, 4);
                    v = static_cast<float>(s);
                    break;
                }
                // Signed bytes and shorts have a valid size, so they get past the earlier check
                // and are turned away here.
                default:
                    error = "accessor " + std::to_string(index) + " has an unsupported component type";
                    return false;
            }
            out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
        }
    }
    return true;
}

// Appends the primitives of one glTF mesh to a single Mesh, keeping positions, normals and uvs the
// same length. On failure the mesh is left partly filled, and the caller must discard it.
bool LoadMesh(const tinygltf::Model& model, const tinygltf::Mesh& source, Mesh& mesh, std::string& error) {
    mesh.name = source.name;
    for (const tinygltf::Primitive& prim : source.primitives) {
        // The mode is -1 when it is unset, which is taken as triangles. Strips and fans would need
        // their indices rewritten, so they are refused.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
            error = "a primitive is not made of triangles";
            return false;
        }
        // Gives the accessor index of a named attribute, or -1 when the primitive lacks it.
        auto attribute = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        std::vector<float> pos, nrm, uv, joints, weights, idx;
        if (attribute("POSITION") < 0) {
            error = "a primitive has no POSITION";
            return false;
        }
        if (!ReadFloats(model, attribute("POSITION"), 3, pos, error)) return false;
        const size_t count = pos.size() / 3;
        if (attribute("NORMAL") >= 0 && !ReadFloats(model, attribute("NORMAL"), 3, nrm, error)) return false;
        if (attribute("TEXCOORD_0") >= 0 && !ReadFloats(model, attribute("TEXCOORD_0"), 2, uv, error))
            return false;
        if (attribute("JOINTS_0") >= 0) {
            if (!ReadFloats(model, attribute("JOINTS_0"), 4, joints, error)) return false;
            if (attribute("WEIGHTS_0") < 0 || !ReadFloats(model, attribute("WEIGHTS_0"), 4, weights, error)) {
                // The error is still empty only when WEIGHTS_0 is absent; a failed read has
                // already set a more exact text.
                if (error.empty()) error = "JOINTS_0 without WEIGHTS_0";
                return false;
            }
        }
        if (prim.indices >= 0) {
            if (!ReadFloats(model, prim.indices, 1, idx, error)) return false;
        } else {
            // Without an index accessor the vertices are used in order, 0, 1, 2 and so on, so the
            // code below handles both forms alike.
            for (size_t i = 0; i < count; ++i) idx.push_back(static_cast<float>(i));
        }
        // Must be taken before this primitive's vertices are appended. If the first primitive
        // brought 24 vertices, base is 24 for the second and its index 0 is stored as 24.
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
        for (size_t i = 0; i < count; ++i) {
            mesh.positions.emplace_back(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]);
            // A missing normal array, or one whose length doesn't match the positions, is replaced
            // by straight up, and uvs likewise by zero, so each vertex still gets an entry in
            // both.
            mesh.normals.push_back(nrm.size() == 3 * count
                                       ? glm::vec3(nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2])
                                       : glm::vec3(0, 1, 0));
            mesh.uvs.push_back(uv.size() == 2 * count ? glm::vec2(uv[2 * i], uv[2 * i + 1])
                                                      : glm::vec2(0.0f));
            if (!joints.empty()) {
                glm::uvec4 j(joints[4 * i], joints[4 * i + 1], joints[4 * i + 2], joints[4 * i + 3]);
                for (int c = 0; c < 4; ++c)
                    if (j[c] >= static_cast<unsigned>(Mesh::kMaxBones)) {
                        error = "a vertex uses bone " + std::to_string(j[c]) + ", more than " +
                                std::to_string(Mesh::kMaxBones) + " bones";
                        return false;
                    }
                glm::vec4 w(weights[4 * i], weights[4 * i + 1], weights[4 * i + 2], weights[4 * i + 3]);
                // Weights are rescaled to add up to 1: four weights of 0.5 sum to 2 and become
                // 0.25 each. A vertex whose weights sum to zero follows its first joint alone,
                // which avoids dividing by zero.
                float sum = w.x + w.y + w.z + w.w;
                mesh.boneIndices.push_back(j);
                mesh.boneWeights.push_back(sum > 0.0f ? w / sum : glm::vec4(1, 0, 0, 0));
            }
        }
        // Tested after each primitive, so it catches both orders. Skinned 10 then plain 5 gives 10
        // bone entries against 15 positions; plain 10 then skinned 5 gives 5 against 15.
        if (!mesh.boneIndices.empty() && mesh.boneIndices.size() != mesh.positions.size()) {
            error = "some primitives are skinned and others are not";
            return false;
        }
        // Indices are checked against this primitive's own count, before base is added; otherwise
        // a bad one could land on a vertex of another primitive.
        for (float i : idx) {
            if (i >= static_cast<float>(count)) {
                error = "an index points past the primitive's vertices";
                return false;
            }
            mesh.indices.push_back(base + static_cast<uint32_t>(i));
        }
    }
    return true;
}

// Copies each channel that moves, turns or scales an existing node, pairing its key times with its
// values. A missing sampler is an error, while a channel with no valid target node is just
// skipped.
bool LoadAnimation(const tinygltf::Model& model, const tinygltf::Animation& source, GltfModel::Animation& out,
                   std::string& error) {
    using Animation = GltfModel::Animation;
    out.name = source.name;
    for (const tinygltf::AnimationChannel& src : source.channels) {
        if (src.sampler < 0 || src.sampler >= static_cast<int>(source.samplers.size())) {
            error = "a channel names sampler " + std::to_string(src.sampler) + ", which does not exist";
            return false;
        }
        if (src.target_node < 0 || src.target_node >= static_cast<int>(model.nodes.size())) continue;
        Animation::Channel channel;
        channel.node = src.target_node;
        // Floats per value: 3 for translation and scale, 4 for a rotation's quaternion.
        int width = 3;
        if (src.target_path == "translation")
            channel.path = Animation::Path::Translation;
        else if (src.target_path == "rotation")
            channel.path = Animation::Path::Rotation, width = 4;
        else if (src.target_path == "scale")
            channel.path = Animation::Path::Scale;
        else
            continue;  // morph weights: not used by the game
        const tinygltf::AnimationSampler& sampler = source.samplers[static_cast<size_t>(src.sampler)];
        // Other names, "LINEAR" among them, leave the channel at its default, Linear.
        if (sampler.interpolation == "STEP")
            channel.interpolation = Animation::Interpolation::Step;
        else if (sampler.interpolation == "CUBICSPLINE")
            channel.interpolation = Animation::Interpolation::CubicSpline;
        std::vector<float> values;
        if (!ReadFloats(model, sampler.input, 1, channel.times, error) ||
            !ReadFloats(model, sampler.output, width, values, error))
            return false;
        // A cubic key stores three values: in-tangent, value and out-tangent. Five cubic
        // translation keys therefore need 5 * 3 * 3 = 45 floats, while five linear rotation keys
        // need 5 * 1 * 4 = 20.
        const size_t perKey = channel.interpolation == Animation::Interpolation::CubicSpline ? 3 : 1;
        if (channel.times.empty() ||
            values.size() != channel.times.size() * perKey * static_cast<size_t>(width)) {
            error = "a " + src.target_path + " channel has " + std::to_string(channel.times.size()) +
                    " keys and " + std::to_string(values.size() / static_cast<size_t>(width)) + " values";
            return false;
        }
        // Equal neighbouring times are allowed. The test is written as a negated >= so that a NaN
        // on either side, for which comparisons are false, is also rejected.
        for (size_t k = 1; k < channel.times.size(); ++k)
            if (!(channel.times[k] >= channel.times[k - 1])) {
                error = "key times of a " + src.target_path + " channel do not ascend";
                return false;
            }
        // Three-component values get w = 0 so that all paths can share one vec4 array.
        for (size_t v = 0; v < values.size(); v += static_cast<size_t>(width))
            channel.values.emplace_back(values[v], values[v + 1], values[v + 2],
                                        width == 4 ? values[v + 3] : 0.0f);
        out.channels.push_back(std::move(channel));
    }
    return true;
}

}  // namespace

// The result's value is set only at the very end, so an early return carries an error text and no
// half-built model.
GltfLoadResult LoadGltf(const std::string& path) {
    GltfLoadResult result;
    const std::string file = ContentPath(path);
    if (file.empty()) {
        result.error = path + ": not a path inside the content folder";
        return result;
    }
    // A FIFO or a device would block or never end inside the glTF reader.
    if (LoadResult<> readable = CheckRegularFile(file, kMaxMediaFileBytes); !readable) {
        result.error = readable.error;
        return result;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    // Has to be set before loading: it makes tinygltf keep the extensions as JSON text, which is
    // copied into extensionsJson at the end.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    std::string err, warn;
    const bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        result.error = file + ": " + (err.empty() ? "could not be read as glTF 2.0" : err);
        return result;
    }
    auto out = std::make_unique<GltfModel>();
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        auto mesh = std::make_shared<Mesh>();
        std::string error;
        if (!LoadMesh(model, model.meshes[m], *mesh, error)) {
            result.error =
                file + ": mesh " + std::to_string(m) + " \"" + model.meshes[m].name + "\": " + error;
            return result;
        }
        // The merged mesh carries one colour, so the first primitive's material decides it and the
        // others' are not looked at. Mesh and colour are pushed together, which keeps the two
        // lists parallel.
        glm::vec4 color(1.0f);
        if (!model.meshes[m].primitives.empty()) {
            int mat = model.meshes[m].primitives[0].material;
            if (mat >= 0 && mat < static_cast<int>(model.materials.size())) {
                const auto& f =
                    model.materials[static_cast<size_t>(mat)].pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) color = glm::vec4(f[0], f[1], f[2], f[3]);
            }
        }
        out->meshes.push_back(mesh);
        out->meshColors.push_back(color);
    }
    // Sized up front because a node writes its index into its children, which may come later in
    // the list.
    out->nodes.resize(model.nodes.size());
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const tinygltf::Node& src = model.nodes[n];
        GltfModel::Node& node = out->nodes[n];
        node.name = src.name;
        node.mesh = src.mesh;
        node.skin = src.skin;
        // Splits the matrix into parts: column 3 is the translation, the lengths of columns 0 to 2
        // are the scale, and the columns divided by those lengths form the rotation. A column 0 of
        // (0, 2, 0) gives scale.x = 2 and the axis (0, 1, 0), so x is turned onto y.
        if (src.matrix.size() == 16) {
            glm::dmat4 m = glm::make_mat4(src.matrix.data());
            node.translation = glm::vec3(m[3]);
            node.scale = glm::vec3(glm::length(glm::dvec3(m[0])), glm::length(glm::dvec3(m[1])),
                                   glm::length(glm::dvec3(m[2])));
            glm::mat3 r(glm::vec3(m[0]) / node.scale.x, glm::vec3(m[1]) / node.scale.y,
                        glm::vec3(m[2]) / node.scale.z);
            node.rotation = glm::quat_cast(r);
        }
        // These arrays are empty when the file omits them, which leaves the defaults or the parts
        // taken from the matrix in place.
        if (src.translation.size() == 3)
            node.translation = glm::vec3(src.translation[0], src.translation[1], src.translation[2]);
        // glTF stores quaternions as x, y, z, w, but this glm constructor takes w first, hence
        // element 3 in front.
        if (src.rotation.size() == 4)
            node.rotation =
                glm::quat(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                          static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
        if (src.scale.size() == 3) node.scale = glm::vec3(src.scale[0], src.scale[1], src.scale[2]);
        // glTF lists children, while our nodes store their parent, so the link is turned round
        // here. If two nodes claim the same child, the later one wins.
        for (int child : src.children)
            if (child >= 0 && child < static_cast<int>(model.nodes.size()))
                out->nodes[static_cast<size_t>(child)].parent = static_cast<int>(n);
    }
    for (size_t s = 0; s < model.skins.size(); ++s) {
        const tinygltf::Skin& src = model.skins[s];
        // Each joint becomes a bone, so a skin is held to the same limit as the bone indices in
        // LoadMesh.
        if (src.joints.size() > static_cast<size_t>(Mesh::kMaxBones)) {
            result.error = file + ": skin " + std::to_string(s) + " has " +
                           std::to_string(src.joints.size()) + " joints, more than " +
                           std::to_string(Mesh::kMaxBones);
            return result;
        }
        GltfModel::Skin skin;
        skin.joints = src.joints;
        std::vector<float> matrices;
        std::string error;
        if (src.inverseBindMatrices >= 0 &&
            !ReadFloats(model, src.inverseBindMatrices, 16, matrices, error)) {
            result.error = file + ": skin " + std::to_string(s) + " inverse bind matrices: " + error;
            return result;
        }
        // One bind pose per joint, whatever was read: joints past the end of the matrices get the
        // identity. With two matrices (32 floats), joint 1 needs 32 and is read, while joint 2
        // would need 48 and isn't.
        for (size_t j = 0; j < src.joints.size(); ++j)
            skin.bindPoses.push_back(matrices.size() >= 16 * (j + 1) ? glm::make_mat4(&matrices[16 * j])
                                                                     : glm::mat4(1.0f));
        out->skins.push_back(std::move(skin));
    }
    for (size_t a = 0; a < model.animations.size(); ++a) {
        GltfModel::Animation animation;
        std::string error;
        if (!LoadAnimation(model, model.animations[a], animation, error)) {
            result.error =
                file + ": animation " + std::to_string(a) + " \"" + model.animations[a].name + "\": " + error;
            return result;
        }
        out->animations.push_back(std::move(animation));
    }
    if (!model.extensions.empty()) out->extensionsJson = model.extensions_json_string;
    result.value = std::move(out);
    return result;
}

}  // namespace engine
