#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class LineRenderer;
}

namespace dolljar {

// Draws a built character's ragdoll on top of it, every frame: each bone's capsules, and at each joint
// its twist axis (red), swing axis (green), the twist range as an arc about the axis (yellow) and both
// swing ranges as arcs (cyan about the swing axis, magenta about the third axis). Arcs are laid in the
// joint's rest frame on the bone it hangs from, so a limb at a limit touches the arc's end.
class RagdollDebugView : public engine::Component {
public:
    float arcRadius = 0.08f;  // metres, 0.02–0.5
    bool visible = true;

protected:
    void OnAfterFrame(const engine::FrameTime& time) override;
    void OnDestroyed() override;

private:
    engine::LineRenderer& Line(size_t index);

    engine::Handle<engine::SceneObject> _holder;  // the lines' object, a root of its own
    std::vector<engine::Handle<engine::LineRenderer>> _lines;
};

}  // namespace dolljar
