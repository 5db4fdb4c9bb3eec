/*
 * While the view is on, hands the physics layer's debug lines to the renderer as opaque segments
 * after each frame. The flag _drawn records that the renderer holds some of them, so Clear empties
 * them once, when the view goes off, collecting fails or the component is destroyed, and otherwise
 * leaves the renderer alone.
 */
#include "tools/PhysicsDebugView.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LaunchOptions.h"

namespace dolljar {

void PhysicsDebugView::OnCreated() { shown = engine::LaunchOptions::Current().physicsDebug; }

void PhysicsDebugView::OnAfterFrame(const engine::FrameTime&) {
    // Read before the renderer is looked up, so the toggle also works in a world without one.
    if (engine::Input::Of(world()).KeyWentDown(engine::Key::P)) {
        shown = !shown;
        engine::LogInfo() << "physics debug view " << (shown ? "on" : "off");
    }
    engine::Renderer* renderer = engine::Renderer::Of(world());
    if (!renderer) return;  // a test world that draws nothing
    if (!shown) {
        Clear();
        return;
    }
    engine::PhysicsWorld* physics = world().GetSubsystem<engine::PhysicsWorld>();
    if (!physics || !physics->CollectDebugLines(_lines)) {
        Clear();
        return;
    }
    _segments.clear();
    _segments.reserve(_lines.size());
    for (const engine::PhysicsDebugLine& line : _lines)
        _segments.push_back({line.from, line.to, glm::vec4(line.color, 1.0f)});
    renderer->SetDebugSegments(_segments);
    _drawn = true;
}

void PhysicsDebugView::OnDestroyed() { Clear(); }

void PhysicsDebugView::Clear() {
    if (!_drawn) return;
    if (engine::Renderer* renderer = engine::Renderer::Of(world())) renderer->SetDebugSegments({});
    _drawn = false;
}

}  // namespace dolljar
