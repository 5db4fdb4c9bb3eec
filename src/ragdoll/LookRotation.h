#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace dolljar {

// The rotation that turns local forward (0, 0, 1) onto `forward` and local up as close as it can to
// `up`. A zero forward gives no rotation; an up parallel to forward is replaced by a perpendicular one.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up);

}  // namespace dolljar
