/*
 * Builds procedural shapes as indexed triangle meshes and measures their bounds. Each shape starts
 * from a fresh Mesh, appends vertices through AddVertex so that positions, normals and uvs stay
 * equally long, adds indices without caring about their winding, and ends in Finish, which turns
 * the triangles to face along their normals. Finish has to come last because it reads the
 * completed vertices and indices. Spheres, capsules and cylinder walls are profiles spun by
 * Revolve; boxes are six face grids.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

// One point of a profile revolved around +y: radius, height, and the profile's outward normal.
struct ProfilePoint {
    float radius, y;
    glm::vec2 normal;  // (radial, y)
    float v;           // texture coordinate along the profile
};

// The normal may have any length except zero, which would normalize to NaNs. The returned index is
// the new vertex's own, and Disc uses it as the hub of its fan.
uint32_t AddVertex(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(glm::normalize(n));
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Winding is made to agree with the normals here, once, instead of being reasoned out per shape:
// a triangle whose geometric normal points against its vertex normals is flipped.
void OrientTriangles(Mesh& m) {
    // Testing i + 2 skips a leftover of one or two indices. The three normals are summed without
    // averaging because only the sign of the dot product counts; a triangle without area gives 0
    // and keeps its order.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3& a = m.positions[m.indices[i]];
        const glm::vec3& b = m.positions[m.indices[i + 1]];
        const glm::vec3& c = m.positions[m.indices[i + 2]];
        glm::vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), n) < 0.0f) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Needs at least one segment, since the angle is divided by it. A profile of k points adds k *
// (segments + 1) vertices, ring after ring, and each pair of neighbouring rings is joined by two
// triangles per step.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const int ring = segments + 1;  // the seam is duplicated so texture coordinates wrap cleanly
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float a = u * glm::two_pi<float>();
            glm::vec3 radial{std::cos(a), 0.0f, std::sin(a)};
            AddVertex(m, radial * p.radius + glm::vec3(0, p.y, 0),
                      radial * p.normal.x + glm::vec3(0, p.normal.y, 0), {u, p.v});
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // With base 0, 4 segments, r = 1 and s = 2, a ring holds 5 vertices, so i0 = 7 and i1
            // = 8 lie on this ring and j0 = 12 and j1 = 13 right above them on the next.
            uint32_t i0 = base + static_cast<uint32_t>(r * ring + s), i1 = i0 + 1;
            uint32_t j0 = i0 + static_cast<uint32_t>(ring), j1 = j0 + 1;
            m.indices.insert(m.indices.end(), {i0, j0, i1, i1, j0, j1});
        }
    }
}

// The rim gets its own vertices instead of sharing the wall's: their normals point along y while
// the wall's point outwards, which keeps the edge of a cylinder sharp.
void Disc(Mesh& m, float radius, float y, float normalY, int segments) {
    uint32_t centre = AddVertex(m, {0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
        AddVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, {0, normalY, 0},
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(s),
                                           centre + 2 + static_cast<uint32_t>(s)});
}

// Gives steps + 1 points that run upwards for both halves, so a bottom half followed by a top half
// forms one continuous profile. With 3 steps the bottom half has the angles -90°, -60°, -30° and
// 0°.
std::vector<ProfilePoint> HemisphereProfile(float radius, float centreY, bool top, int steps, float vFrom,
                                            float vTo) {
    std::vector<ProfilePoint> out;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // bottom: from the pole (-90°) up to the equator; top: from the equator up to the pole
        float angle = top ? t * glm::half_pi<float>() : -glm::half_pi<float>() + t * glm::half_pi<float>();
        float c = std::cos(angle), s = std::sin(angle);
        out.push_back({radius * c, centreY + radius * s, {c, s}, vFrom + (vTo - vFrom) * t});
    }
    return out;
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
    OrientTriangles(*m);
    return m;
}

}  // namespace

glm::vec3 Mesh::BoundsMin() const {
    if (positions.empty()) return glm::vec3(0.0f);
    // Starting from a real point rather than from zero keeps the origin out of the bounds of a
    // mesh that lies wholly to one side of it.
    glm::vec3 lo = positions.front();
    for (const glm::vec3& p : positions) lo = glm::min(lo, p);
    return lo;
}

glm::vec3 Mesh::BoundsMax() const {
    if (positions.empty()) return glm::vec3(0.0f);
    glm::vec3 hi = positions.front();
    for (const glm::vec3& p : positions) hi = glm::max(hi, p);
    return hi;
}

// A radius of 0 reduces each face to a single cell, giving 24 vertices and 12 triangles with flat
// normals.
std::shared_ptr<Mesh> Mesh::Box(const glm::vec3& size) { return RoundedBox(size, 0.0f, 1); }

std::shared_ptr<Mesh> Mesh::RoundedBox(const glm::vec3& size, float cornerRadius, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = cornerRadius > 0.0f ? "RoundedBox" : "Box";
    const glm::vec3 half = size * 0.5f;
    // The radius cannot exceed the smallest half extent: size (2, 1, 4) with radius 0.8 gives r =
    // 0.5 and an inner box of half size (0.5, 0, 1.5). Sizes must not be negative, because
    // std::clamp needs its upper bound to be at least the lower one.
    const float r = std::clamp(cornerRadius, 0.0f, std::min({half.x, half.y, half.z}));
    const glm::vec3 inner = half - glm::vec3(r);
    const int n = r > 0.0f ? std::max(segments, 2) : 1;
    // Each face is a grid on the box; with rounding, a grid point is pushed out from the inner box by
    // the radius along the direction from its nearest inner point, which rounds edges and corners.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // The two other axes in cyclic order, so u × v points along +axis. The triangles below
            // therefore face outwards for sign +1, and Finish flips those of the -1 faces.
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const uint32_t base = static_cast<uint32_t>(m->positions.size());
            for (int j = 0; j <= n; ++j) {
                for (int i = 0; i <= n; ++i) {
                    glm::vec2 uv{static_cast<float>(i) / static_cast<float>(n),
                                 static_cast<float>(j) / static_cast<float>(n)};
                    glm::vec3 p{0.0f};
                    p[axis] = half[axis] * static_cast<float>(sign);
                    p[ua] = (uv.x * 2.0f - 1.0f) * half[ua];
                    p[va] = (uv.y * 2.0f - 1.0f) * half[va];
                    glm::vec3 normal{0.0f};
                    normal[axis] = static_cast<float>(sign);
                    if (r > 0.0f) {
                        // For size 2 and r = 0.5 the corner (1, 1, 1) has its core at (0.5, 0.5,
                        // 0.5) and moves to about 0.789 on each axis. Faces that meet at an edge
                        // compute the same point and normal there, so no crack or shading seam
                        // appears.
                        glm::vec3 core = glm::clamp(p, -inner, inner);
                        glm::vec3 d = p - core;
                        // A tiny radius can leave d almost zero; the flat face normal then stays
                        // instead of a division by zero.
                        if (glm::length(d) > 1e-6f) {
                            normal = glm::normalize(d);
                            p = core + normal * r;
                        }
                    }
                    AddVertex(*m, p, normal, uv);
                }
            }
            const uint32_t row = static_cast<uint32_t>(n + 1);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    uint32_t a = base + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
                    m->indices.insert(m->indices.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
                }
        }
    }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
    // A height of twice the radius leaves no straight body, so Capsule names the result "Sphere".
    return Capsule(radius, 2.0f * radius, segments);
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = height > 2.0f * radius ? "Capsule" : "Sphere";
    segments = std::max(segments, 6);
    // A height below two radii counts as a full sphere, so the shape can end up taller than asked.
    // The defaults, radius 0.5 and height 2, put the hemisphere centres at y = -0.5 and 0.5.
    const float halfBody = std::max(0.0f, height * 0.5f - radius);
    const int steps = std::max(segments / 4, 3);
    std::vector<ProfilePoint> profile = HemisphereProfile(radius, -halfBody, false, steps, 0.0f, 0.5f);
    std::vector<ProfilePoint> top = HemisphereProfile(radius, halfBody, true, steps, 0.5f, 1.0f);
    // The last bottom point and the first top point both have v = 0.5, so the straight body
    // between them has a constant v. In a sphere these two rings coincide and the band between
    // them has no area.
    profile.insert(profile.end(), top.begin(), top.end());
    Revolve(*m, profile, segments);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, bool capTop, bool capBottom) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    Revolve(*m, {{radius, -h, {1, 0}, 0.0f}, {radius, h, {1, 0}, 1.0f}}, segments);
    if (capTop) Disc(*m, radius, h, 1.0f, segments);
    if (capBottom) Disc(*m, radius, -h, -1.0f, segments);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Quad(const glm::vec2& size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const glm::vec2 h = size * 0.5f;
    AddVertex(*m, {-h.x, -h.y, 0}, {0, 0, -1}, {0, 0});
    AddVertex(*m, {h.x, -h.y, 0}, {0, 0, -1}, {1, 0});
    AddVertex(*m, {h.x, h.y, 0}, {0, 0, -1}, {1, 1});
    AddVertex(*m, {-h.x, h.y, 0}, {0, 0, -1}, {0, 1});
    // In this order the triangles face +z, against the normals, so Finish stores them as 0, 2, 1
    // and 0, 3, 2. The same happens in Plane.
    m->indices = {0, 1, 2, 0, 2, 3};
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(const glm::vec2& size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    const glm::vec2 h = size * 0.5f;
    AddVertex(*m, {-h.x, 0, -h.y}, {0, 1, 0}, {0, 0});
    AddVertex(*m, {h.x, 0, -h.y}, {0, 1, 0}, {1, 0});
    AddVertex(*m, {h.x, 0, h.y}, {0, 1, 0}, {1, 1});
    AddVertex(*m, {-h.x, 0, h.y}, {0, 1, 0}, {0, 1});
    m->indices = {0, 1, 2, 0, 2, 3};
    return Finish(m);
}

}  // namespace engine
