/*
 * Edits a line's points with index checks and converts them to world space on request.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    // Copied out before the resize, which may move the storage. Growing {a, b} to four points
    // gives {a, b, b, b}.
    glm::vec3 fill = _points.empty() ? glm::vec3(0.0f) : _points.back();
    _points.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const glm::vec3& point) {
    if (index < 0 || index >= PositionCount()) {
        LogWarning() << "LineRenderer on \"" << sceneObject().Name() << "\": point " << index
                     << " is outside 0.." << PositionCount() - 1 << "; ignored";
        return;
    }
    _points[static_cast<size_t>(index)] = point;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return glm::vec3(0.0f);
    return _points[static_cast<size_t>(index)];
}

// Replaces what `out` held, so a caller can reuse one vector for several lines.
void LineRenderer::WorldPositions(std::vector<glm::vec3>& out) const {
    out.clear();
    if (useWorldSpace) {
        out = _points;
        return;
    }
    for (const glm::vec3& p : _points) out.push_back(transform().TransformPoint(p));
}

}  // namespace engine
