#include "ragdoll/LookRotation.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace dolljar {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float length = glm::length(forward);
    if (length <= 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / length;
    glm::vec3 right = glm::cross(up, f);
    if (glm::length(right) <= 1e-6f) {
        // Up along forward: any perpendicular serves.
        const glm::vec3 helper = std::fabs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        right = glm::cross(helper, f);
    }
    right = glm::normalize(right);
    const glm::vec3 u = glm::cross(f, right);
    glm::mat3 basis(right, u, f);  // columns: local x, y, z in world space
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace dolljar
