/*
 * Runs a timed progress bar as a frame-by-frame sequence, then switches scene.
 */
#include "game/LoaderScene.h"

#include "engine/core/World.h"
#include "game/internal/Widgets.h"

namespace dolljar {

void LoaderScene::OnFirstEnabled() {
    widgets::SetFill(progressBar, 0.0f);
    StartSequence(FillProgress());
}

engine::Sequence LoaderScene::FillProgress() {
    float i = 0.0f;
    for (;;) {
        if (i > 1.0f) {
            SceneLoad();
            co_return;
        }
        widgets::SetFill(progressBar, i);
        co_await engine::NextFrame{};
        // At 60 frames a second each frame adds about 0.0056, so frame rate does not change the
        // duration.
        i += world().Time().delta / kFillSeconds;
    }
}

void LoaderScene::SceneLoad() { world().LoadScene("Main"); }

}  // namespace dolljar
