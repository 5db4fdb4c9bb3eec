#pragma once
#include <glm/vec2.hpp>

namespace engine {
class JsonValue;
}

namespace dolljar {

// One obstacle of a level as its file describes it, in jar space: x from the jar's centre, y above its
// floor, angles in degrees about +z (counter-clockwise). Which fields a kind reads is listed at each.
struct ObstacleDescription {
    enum class Kind { Bumper, Mill, Saw, Platform, Petal, Pikes, Fan, Spring };
    enum class Shape { Box, Round };

    Kind kind = Kind::Bumper;
    Shape shape = Shape::Box;  // bumper
    glm::vec2 position{0.0f};
    // bumper box: width and height; round bumper and saw: diameter in x; mill: tip-to-tip span and
    // arm thickness; platform: distance between the posts and their diameter; petal: length and
    // thickness; pikes: row length and spike height; fan: blade span; spring: width and coil height.
    glm::vec2 size{1.0f};
    float angle = 0.0f;         // bumper, pikes, fan (the way it blows, 0 = up), petal (its rest pose)
    bool reward = true;         // on the reward layer: bumpers default to true, the others to false
    float speed = 0.0f;         // mill, saw, fan: degrees per second
    int arms = 2;               // mill: 2–4 arms through the hub
    float windForce = 0.0f;     // fan: newtons for one step on each body entering its wind
    float reach = 5.0f;         // fan: length of its wind, units
    float hitAngle = 30.0f;     // petal: the swung pose's z angle is −hitAngle
    float hitSpeed = 0.15f;     // petal: seconds each way
    float hitCooldown = 0.6f;   // petal: seconds from the start of the way back to the next swing
    float fireStrenght = 1.5f;  // spring: y scale of the coil at the top of a shot
    float fireTime = 0.3f;      // spring
    float cooldownTime = 1.0f;  // spring
    float fireDelay = 0.1f;     // spring
    bool constant = false;      // spring: fires again and again by itself
};

// Reads one obstacle of a level file ("kind" defaults to "bumper"); problems go to the item's reader,
// with the file and the JSON path.
void ReadObstacle(const engine::JsonValue& item, ObstacleDescription& out);

}  // namespace dolljar
