#include "game/TapToPlay.h"

#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/internal/Widgets.h"

namespace dolljar {

bool TapToPlay::IsTapToPlay() const {
    const engine::Input& input = engine::Input::Of(world());
    return input.TouchSupported() && input.TouchBegan();
}

bool TapToPlay::IsInteractingWithUI() const { return !widgets::PressOnPlayField(world()); }

void TapToPlay::OnFrame(const engine::FrameTime&) {
    if (!IsTapToPlay() || IsInteractingWithUI()) return;
    // StartGame ignores every tap after the first of a level.
    if (GameManager::gameManagerCls) GameManager::gameManagerCls->StartGame();
}

}  // namespace dolljar
