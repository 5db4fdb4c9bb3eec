/*
 * Copies the main camera's rotation after each frame; the camera is looked up once, on first
 * enabling.
 */
#include "dolls/WorldspaceCanvas.h"

#include "engine/render/Camera.h"

namespace dolljar {

void WorldspaceCanvas::OnFirstEnabled() { _mainCamera = engine::Camera::Main(world()); }

void WorldspaceCanvas::OnAfterFrame(const engine::FrameTime&) {
    if (engine::Camera* camera = _mainCamera.Get()) transform().SetRotation(camera->transform().Rotation());
}

}  // namespace dolljar
