#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine::ui {
class Image;
}

namespace dolljar {

// Fills a progress bar over three seconds of frame time, then loads "Main". The bar measures time,
// not loading work.
class LoaderScene : public engine::Component {
public:
    engine::Handle<engine::ui::Image> progressBar;

    engine::Sequence FillProgress();
    void SceneLoad();

protected:
    void OnFirstEnabled() override;

private:
    static constexpr float kFillSeconds = 3.0f;
};

}  // namespace dolljar
