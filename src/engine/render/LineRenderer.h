#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A polyline drawn as a flat ribbon that faces the camera. With no points (or one) nothing shows.
class LineRenderer : public Component {
public:
    // Listed by the world (see TypeSlot.h): the renderer draws every live one each frame.
    static constexpr bool kListedByScene = true;

    float width = 0.05f;        // world units, 0.005–1
    glm::vec4 color{1.0f};      // unlit; alpha below 1 blends
    bool useWorldSpace = true;  // false: points are in this object's local space

    int PositionCount() const { return static_cast<int>(_points.size()); }
    // Grows with copies of the last point (or the origin), shrinks from the end.
    void SetPositionCount(int count);
    // Index outside 0..count-1: logged, ignored.
    void SetPosition(int index, const glm::vec3& point);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(std::vector<glm::vec3> points) { _points = std::move(points); }
    const std::vector<glm::vec3>& Positions() const { return _points; }
    // The points in world space.
    void WorldPositions(std::vector<glm::vec3>& out) const;

private:
    std::vector<glm::vec3> _points;
};

}  // namespace engine
