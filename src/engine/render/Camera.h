#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/Ray.h"

namespace engine {

// Looks along its object's +z with +y up. Screen points are window pixels, origin at the top-left
// corner, y pointing down (the same as Input); the screen size is the input's screen size, which the
// app keeps equal to the window's pixel size.
class Camera : public Component {
public:
    // Listed by the world (see TypeSlot.h): Main is asked for several times a frame.
    static constexpr bool kListedByScene = true;

    bool orthographic = false;
    float fieldOfView = 40.0f;                        // vertical, degrees, 10–120
    float orthographicSize = 5.0f;                    // half the visible height in world units
    float nearClip = 0.1f;                            // world units
    float farClip = 200.0f;                           // world units
    glm::vec4 clearColor{0.55f, 0.78f, 0.95f, 1.0f};  // behind everything; the backdrop usually covers it
    bool isMain = true;                               // the main camera is the first enabled one marked main

    // The scene's main camera (first active one with isMain, else the first active one), or nullptr.
    static Camera* Main(World& world);
    static Camera* Main();  // of World::Current()

    glm::vec2 ScreenSize() const;
    float Aspect() const;  // width / height
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;  // GL clip space, depth -1..1
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // World point → (x, y) in screen pixels and z = distance in front of the camera along its view axis
    // (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // (x, y) in screen pixels and z = distance in front of the camera → world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the screen point, pointing away from the camera.
    Ray ScreenPointToRay(glm::vec2 screen) const;
};

}  // namespace engine
