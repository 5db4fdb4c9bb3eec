/*
 * Builds tiny glTF files in memory, writes them to a temporary folder and checks what the loader
 * makes of them. TriangleFile lays out one binary buffer, describes it with views and accessors,
 * and embeds it as a base64 data URI, so each model is a single file. Changing one of its fields
 * turns a valid model into a particular bad one. Good files are checked for meshes, nodes and
 * skins, and bad ones for an error that names the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/GltfModel.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form one 24-bit group that is cut into four 6-bit digits. Missing bytes
        // count as zero and their digits become '='. A lone byte 0x4D gives digits 19 and 16, so
        // the text is "TQ==".
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
}

template <class T>
void Append(std::vector<uint8_t>& buffer, const std::vector<T>& values) {
    // The values are copied as they lie in memory, so T must be a plain type, and the machine must
    // be little-endian as glTF expects.
    const size_t at = buffer.size();
    buffer.resize(at + values.size() * sizeof(T));
    std::memcpy(buffer.data() + at, values.data(), values.size() * sizeof(T));
}

// One triangle, optionally skinned to `joints` joints (every vertex on joint `jointOfVertices`).
struct TriangleFile {
    // The bad-file cases fill these four fields by position, so their order matters: {4, 33, 2, 0}
    // is triangles, 33 joints, last index 2 and joint 0.
    int mode = 4;  // triangles
    int joints = 0;
    // Three vertices make 2 the highest valid index.
    uint16_t lastIndex = 2;
    // The default needs at least two joints, since joints are counted from 0.
    uint8_t jointOfVertices = 1;

    json Build() const {
        std::vector<uint8_t> buffer;
        Append(buffer, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 2, 0});  // 36 bytes of positions
        // The fourth index is padding that brings the buffer to 44 bytes, a multiple of 4, so the
        // float data appended later stays aligned. The index view covers only the first 6 bytes.
        Append(buffer, std::vector<uint16_t>{0, 1, lastIndex, 0});      // 6 bytes of indices + padding
        json gltf = {{"asset", {{"version", "2.0"}}}};
        json views = json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                  {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}});
        // The component types must match what was appended: 5126 for float, 5123 for uint16_t and,
        // for the joints further down, 5121 for uint8_t. The stated bounds are those of the three
        // positions.
        json accessors =
            json::array({{{"bufferView", 0},
                          {"componentType", 5126},
                          {"count", 3},
                          {"type", "VEC3"},
                          {"min", {0, 0, 0}},
                          {"max", {1, 2, 0}}},
                         {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}});
        json primitive = {{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"mode", mode}};
        json nodes = json::array({{{"name", "root"}, {"mesh", 0}, {"translation", {1, 2, 3}}}});
        // The skin data goes behind the 44 bytes already there: joints at 44, weights at 56 and
        // matrices at 104, with 64 bytes per joint. The new views and accessors take the numbers
        // 2, 3 and 4 from the order in which they are pushed, and the attributes and the skin
        // refer to them by those numbers.
        if (joints > 0) {
            const size_t jointsAt = buffer.size();
            Append(buffer, std::vector<uint8_t>(12, 0));
            // Each vertex has four joint slots of one byte. Only the first is set, and the weights
            // below give that slot the full 1.
            for (int v = 0; v < 3; ++v) buffer[jointsAt + static_cast<size_t>(v) * 4] = jointOfVertices;
            const size_t weightsAt = buffer.size();
            Append(buffer, std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
            const size_t matricesAt = buffer.size();
            std::vector<float> matrices;
            // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this writes one
            // identity per joint.
            for (int j = 0; j < joints; ++j)
                for (int i = 0; i < 16; ++i) matrices.push_back(i % 5 == 0 ? 1.0f : 0.0f);
            matrices[12] = -5.0f;  // joint 0's bind pose moves x by -5
            Append(buffer, matrices);
            views.push_back({{"buffer", 0}, {"byteOffset", jointsAt}, {"byteLength", 12}});
            views.push_back({{"buffer", 0}, {"byteOffset", weightsAt}, {"byteLength", 48}});
            views.push_back({{"buffer", 0}, {"byteOffset", matricesAt}, {"byteLength", joints * 64}});
            accessors.push_back({{"bufferView", 2}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
            accessors.push_back({{"bufferView", 3}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
            accessors.push_back(
                {{"bufferView", 4}, {"componentType", 5126}, {"count", joints}, {"type", "MAT4"}});
            primitive["attributes"]["JOINTS_0"] = 2;
            primitive["attributes"]["WEIGHTS_0"] = 3;
            json skinJoints = json::array();
            for (int j = 0; j < joints; ++j) {
                nodes.push_back({{"name", "bone" + std::to_string(j)}});
                // Node 0 is the root that carries the mesh, so joint j is node j + 1.
                skinJoints.push_back(j + 1);
            }
            nodes[0]["children"] = json::array({1});
            nodes[0]["skin"] = 0;
            gltf["skins"] = json::array({{{"joints", skinJoints}, {"inverseBindMatrices", 4}}});
        }
        // The buffer is encoded last, because the skin data may have made it longer.
        gltf["buffers"] = json::array({{{"byteLength", buffer.size()},
                                        {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}});
        gltf["bufferViews"] = views;
        gltf["accessors"] = accessors;
        gltf["meshes"] = json::array({{{"name", "tri"}, {"primitives", json::array({primitive})}}});
        gltf["nodes"] = nodes;
        gltf["scenes"] = json::array({{{"nodes", {0}}}});
        return gltf;
    }
};

class GltfTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::string Write(const json& gltf, const std::string& name = "model.gltf") {
        const std::string path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the path is returned. Writing the same name again replaces the file.
        std::ofstream(path) << gltf.dump();
        return path;
    }
};

TEST_F(GltfTest, TriangleLoadsWithItsNodeAndBounds) {
    engine::GltfLoadResult loaded = engine::LoadGltf(Write(TriangleFile{}.Build()));
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_EQ(loaded.value->meshes.size(), 1u);
    const engine::Mesh& mesh = *loaded.value->meshes[0];
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    EXPECT_EQ(mesh.BoundsMax(), glm::vec3(1, 2, 0));
    EXPECT_FALSE(mesh.IsSkinned());
    ASSERT_EQ(loaded.value->nodes.size(), 1u);
    EXPECT_EQ(loaded.value->nodes[0].translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(loaded.value->nodes[0].mesh, 0);
}

TEST_F(GltfTest, SkinnedTriangleKeepsWeightsJointsAndBindPoses) {
    TriangleFile file;
    file.joints = 2;
    engine::GltfLoadResult loaded = engine::LoadGltf(Write(file.Build()));
    ASSERT_TRUE(loaded) << loaded.error;
    const engine::Mesh& mesh = *loaded.value->meshes[0];
    ASSERT_TRUE(mesh.IsSkinned());
    EXPECT_EQ(mesh.boneIndices[0], glm::uvec4(1, 0, 0, 0));
    EXPECT_EQ(mesh.boneWeights[0], glm::vec4(1, 0, 0, 0));
    ASSERT_EQ(loaded.value->skins.size(), 1u);
    const auto& skin = loaded.value->skins[0];
    // A skin lists its joints as node indices, so bones 0 and 1 appear as nodes 1 and 2.
    EXPECT_EQ(skin.joints, (std::vector<int>{1, 2}));
    ASSERT_EQ(skin.bindPoses.size(), 2u);
    // Matrices are stored column by column, so element 12 of the file is the x of column 3, the
    // translation.
    EXPECT_EQ(skin.bindPoses[0][3], glm::vec4(-5, 0, 0, 1));
    EXPECT_EQ(loaded.value->nodes[1].parent, 0);
}

TEST_F(GltfTest, BadFilesAreErrorsNamingFileAndPlace) {
    // Each case breaks one thing: mode 1 is lines, index 7 exceeds the three vertices, 33 joints
    // exceed the limit of 32, and joint 40 does not exist in a skin of two.
    struct Case {
        const char* what;
        TriangleFile file;
        const char* expected;
    } cases[] = {
        {"lines instead of triangles", {1, 0, 2, 0}, "not made of triangles"},
        {"an index past the vertices", {4, 0, 7, 0}, "index"},
        {"more joints than the shader takes", {4, 33, 2, 0}, "more than 32"},
        {"a vertex on bone 40", {4, 2, 2, 40}, "bone 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write(c.file.Build());
        engine::GltfLoadResult loaded = engine::LoadGltf(path);
        ASSERT_FALSE(loaded);
        // The message must carry both the full path and the reason, so that a user can find the
        // broken file.
        EXPECT_NE(loaded.error.find(path), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.expected), std::string::npos) << loaded.error;
    }
}

TEST_F(GltfTest, MissingOrUnreadableFileIsAnError) {
    const std::string missing = (dir / "missing.gltf").string();
    engine::GltfLoadResult loaded = engine::LoadGltf(missing);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("missing.gltf"), std::string::npos);

    std::ofstream(dir / "broken.gltf") << "{ not json";
    loaded = engine::LoadGltf((dir / "broken.gltf").string());
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("broken.gltf"), std::string::npos);

    loaded = engine::LoadGltf("../outside.gltf");
    EXPECT_FALSE(loaded);

    // A FIFO with no writer would block the reader for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.glb").c_str(), 0600), 0);
    loaded = engine::LoadGltf((dir / "pipe.glb").string());
    EXPECT_NE(loaded.error.find("pipe.glb: not a regular file"), std::string::npos) << loaded.error;
}

}  // namespace
