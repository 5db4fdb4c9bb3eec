#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
}

namespace dolljar {

// Keeps a world-space canvas turned like the main camera, so its text stays square to the screen.
class WorldspaceCanvas : public engine::Component {
protected:
    void OnFirstEnabled() override;
    void OnAfterFrame(const engine::FrameTime& time) override;

private:
    engine::Handle<engine::Camera> _mainCamera;
};

}  // namespace dolljar
