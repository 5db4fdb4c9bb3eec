#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Text;
}

namespace dolljar {

// A reward such as "+8" that jumps near where it was earned, rises and fades, then removes itself.
class FloatingNumber : public engine::Component {
public:
    void Initialize(const std::string& text);

    void SetText(engine::ui::Text& text);
    float FadeTime() const { return _fadeTime; }
    float FadeHeight() const { return _fadeHeight; }

private:
    void FadeOut();

    engine::Handle<engine::ui::Text> _text;
    float _fadeTime = 2.0f;    // seconds of the rise and the fade, 0.5–5
    float _fadeHeight = 3.0f;  // world units risen, 0.5–6
};

}  // namespace dolljar
