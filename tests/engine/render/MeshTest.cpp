/*
 * Builds each of the mesh generators' shapes and checks size, data layout and triangle winding
 * against a shared table. A further test checks that marking a mesh as changed gives it a
 * different version. A new shape only needs a row in the table to go through both shape tests.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>

#include "engine/render/Mesh.h"

namespace {

using engine::Mesh;

struct ShapeCase {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    // Shapes are centred on the origin, so the bounds must be plus and minus this value.
    glm::vec3 halfExtent;
    bool closed;  // convex and closed around the origin: every face must point away from it
};

// The capsule's height includes its caps: 3.0 gives a half extent of 1.5. A height of 0.4 is less
// than the two caps of radius 0.5 need, so the result is as high as a sphere, 0.5 each way.
std::vector<ShapeCase> Shapes() {
    return {
        {"box", Mesh::Box({1, 2, 3}), {0.5f, 1, 1.5f}, true},
        {"rounded box", Mesh::RoundedBox({2, 2, 4}, 0.5f, 8), {1, 1, 2}, true},
        {"sphere", Mesh::Sphere(0.5f, 16), {0.5f, 0.5f, 0.5f}, true},
        {"capsule", Mesh::Capsule(0.5f, 3.0f, 16), {0.5f, 1.5f, 0.5f}, true},
        {"capsule shorter than its caps", Mesh::Capsule(0.5f, 0.4f, 16), {0.5f, 0.5f, 0.5f}, true},
        {"cylinder", Mesh::Cylinder(1.0f, 2.0f, 24), {1, 1, 1}, true},
        {"open cylinder", Mesh::Cylinder(1.0f, 2.0f, 24, false, false), {1, 1, 1}, false},
        {"plane", Mesh::Plane({4, 6}), {2, 0, 3}, false},
        {"quad", Mesh::Quad({2, 4}), {1, 2, 0}, false},
    };
}

TEST(MeshTest, ShapesHaveTheirSizeAndConsistentData) {
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(m.BoundsMax(), c.halfExtent, 1e-3f)));
        EXPECT_TRUE(glm::all(glm::epsilonEqual(m.BoundsMin(), -c.halfExtent, 1e-3f)));
        // The sizes are asserted first, because the winding test and the index check rely on one
        // normal and one uv per position.
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
        for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
}

// Front faces are counter-clockwise seen from outside; a flipped triangle would be culled away.
TEST(MeshTest, EveryTriangleFacesTheWayItsNormalsPoint) {
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        int checked = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                            d = m.positions[m.indices[t + 2]];
            // The cross product points to the side from which a, b, d run counter-clockwise:
            // (0,0,0), (1,0,0), (0,1,0) gives +z.
            glm::vec3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-7f) continue;  // a pole or seam sliver
            glm::vec3 normal =
                m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
            ASSERT_GT(glm::dot(face, normal), 0.0f) << "triangle " << t / 3;
            if (c.closed) {
                // For a convex shape around the origin, the triangle's centre is itself an outward
                // direction. This catches a shape whose winding and normals are both flipped,
                // which the check above would accept.
                ASSERT_GT(glm::dot(face, (a + b + d) / 3.0f), 0.0f)
                    << "triangle " << t / 3 << " faces inwards";
            }
            ++checked;
        }
        // Without this, a shape made only of slivers would pass with nothing checked.
        EXPECT_GT(checked, 0);
    }
}

TEST(MeshTest, ChangedMakesTheRendererUploadAgain) {
    auto m = Mesh::Box();
    const uint32_t before = m->Version();
    m->Changed();
    EXPECT_NE(m->Version(), before);
}

}  // namespace
