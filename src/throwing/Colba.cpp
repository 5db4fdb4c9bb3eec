/*
 * Stretches the limit line between the jar's borders and switches the limit zone's collider off
 * for a given time.
 */
#include "throwing/Colba.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"

namespace dolljar {

void Colba::DrawLimitLine() {
    engine::LineRenderer* line = _limitLine.Get();
    if (!line || !_leftBorder || !_rightBorder) return;
    // The line keeps its own height and takes only x and z from the borders, so it stays level
    // even when they stand at different heights.
    const float y = line->transform().Position().y;
    const glm::vec3 left = _leftBorder->transform().Position();
    const glm::vec3 right = _rightBorder->transform().Position();
    line->SetPositions({glm::vec3(left.x, y, left.z), glm::vec3(right.x, y, right.z)});
}

void Colba::SetLimitLine(engine::LineRenderer& line) { _limitLine = &line; }

engine::Transform* Colba::GetRightBorder() const {
    return _rightBorder ? &_rightBorder->transform() : nullptr;
}
engine::Transform* Colba::GetLeftBorder() const { return _leftBorder ? &_leftBorder->transform() : nullptr; }

void Colba::DisableLimit(float time) { StartSequence(DisableLimitIE(time)); }

void Colba::SetLimitZoneEnabled(bool enabled) {
    engine::LineRenderer* line = _limitLine.Get();
    if (!line) return;
    if (auto* zone = line->GetComponent<engine::BoxCollider>()) zone->SetEnabled(enabled);
}

engine::Sequence Colba::DisableLimitIE(float time) {
    SetLimitZoneEnabled(false);
    co_await engine::WaitSeconds{time};
    // The line is fetched from its handle again after the wait, so nothing is done if the handle
    // has become empty meanwhile.
    SetLimitZoneEnabled(true);
}

}  // namespace dolljar
