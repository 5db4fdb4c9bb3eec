#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Triangle mesh data, shared between renderers (std::shared_ptr<Mesh>). The render layer uploads it on
// first draw and again whenever `Changed()` was called.
class Mesh {
public:
    static constexpr int kMaxBones = 32;  // per skinned mesh; the skinning shader's bone array size

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;       // one per position
    std::vector<glm::vec2> uvs;           // empty or one per position
    std::vector<glm::uvec4> boneIndices;  // skinned meshes: up to 4 bones per vertex
    std::vector<glm::vec4> boneWeights;   // weights summing to 1
    std::vector<uint32_t> indices;        // triangles, counter-clockwise front faces

    // Bounds of the positions (both zero for an empty mesh).
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;
    size_t TriangleCount() const { return indices.size() / 3; }
    bool IsSkinned() const { return !boneIndices.empty(); }

    // Tells the render layer to upload it again.
    void Changed() { ++_version; }
    uint32_t Version() const { return _version; }

    // Procedural shapes centred on the origin. Sizes are full extents in world units; `segments` is
    // the number of steps around a circle (8–64).
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float cornerRadius, int segments = 16);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24);
    // Along +y; `height` includes both caps (as a capsule collider measures it).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 32,
                                          bool capTop = true, bool capBottom = true);
    // In the x–y plane facing -z (towards the default camera); `size` is width and height.
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));
    // In the x–z plane facing +y.
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(10.0f));

private:
    uint32_t _version = 1;
};

}  // namespace engine
