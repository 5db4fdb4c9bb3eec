#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"

namespace dolljar {

// Draws what the physics sees over the scene: collider shapes, contact points and joint frames, as the
// physics layer's debug lines. P toggles it; `--physics-debug` starts with it on. Part of the developer
// tools, so every scene has it.
class PhysicsDebugView : public engine::Component {
public:
    bool shown = false;

protected:
    void OnCreated() override;
    void OnAfterFrame(const engine::FrameTime& time) override;
    void OnDestroyed() override;

private:
    void Clear();
    std::vector<engine::PhysicsDebugLine> _lines;  // kept to reuse their storage
    std::vector<engine::Renderer::DebugSegment> _segments;
    bool _drawn = false;  // the renderer holds segments of ours
};

}  // namespace dolljar
