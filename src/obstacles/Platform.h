#pragma once
#include "engine/core/Handle.h"
#include "obstacles/Obstacle.h"

namespace dolljar {

// A bar with a round post at each end. The level places the cylinders with SetCylinder when it builds
// the platform; Initialize leaves them as they are.
class Platform : public Obstacle {
public:
    float _width = 3.0f;   // distance between the two posts, units
    float _height = 0.5f;  // the posts' diameter across (their x and z scale), units
    engine::Handle<engine::SceneObject> _platform;
    engine::Handle<engine::SceneObject> _rightCylinder;
    engine::Handle<engine::SceneObject> _leftCylinder;

    void Initialize() override {}
    // Puts `cylinder` at the platform's world position shifted by ∓_width / 2 along world x, scales it
    // to (_height, its own y scale, _height) and switches it on.
    void SetCylinder(engine::SceneObject& cylinder, bool isLeft);
};

}  // namespace dolljar
