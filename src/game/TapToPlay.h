#pragma once
#include "engine/core/Component.h"

namespace dolljar {

// Turns the first touch on the play field into the start of play, unless it lands on a widget.
class TapToPlay : public engine::Component {
public:
    bool IsTapToPlay() const;
    bool IsInteractingWithUI() const;

protected:
    void OnFrame(const engine::FrameTime& time) override;
};

}  // namespace dolljar
