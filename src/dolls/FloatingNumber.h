#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"

namespace engine::ui {
class Text;
}

namespace dolljar {

// A reward such as "+8" that jumps near where it was earned, rises and fades, then removes itself.
// Big, bright and outlined, so it reads over glass and dolls; a reward earned where a number still
// shows is added to that number ("+5" and "+8" read "+13"), so two numbers never overlap.
class FloatingNumber : public engine::Component {
public:
    void Initialize(const std::string& text);
    void Initialize(int amount);  // shows "+amount"

    void SetText(engine::ui::Text& text);
    float FadeTime() const { return _fadeTime; }
    float FadeHeight() const { return _fadeHeight; }
    int Amount() const { return _amount; }

    // The number still showing that a new one at `position` would run into: the same column, and
    // anywhere along the rise. nullptr when there is none.
    static FloatingNumber* Overlapping(const glm::vec3& position);
    // Adds a reward to this number and starts its rise and fade again from where it is.
    void Add(int amount);

    static constexpr float kWidth = 3.8f;   // world units a number takes sideways ("+888")
    static constexpr float kHeight = 1.8f;  // world units of its line

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void FadeOut(bool jump);
    // A new number at `position` would run into this one while both show.
    bool InTheWayOf(const glm::vec3& position) const;

    engine::Handle<engine::ui::Text> _text;
    engine::TweenSequence _fade;
    int _amount = 0;
    float _fadeTime = 2.0f;                             // seconds of the rise and the fade, 0.5–5
    float _fadeHeight = 3.0f;                           // world units risen, 0.5–6
    static inline std::vector<FloatingNumber*> _shown;  // main thread only
};

}  // namespace dolljar
