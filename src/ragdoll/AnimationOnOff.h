#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

// A button in the top-left corner that switches a set of characters between animation and ragdoll.
// It shows the mode it last set and does not read the characters back.
class AnimationOnOff : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> GO;  // character roots; empty entries are skipped

    bool Shows() const { return Animate; }
    // What a click does: flip the mode and hand it to every listed character.
    void Toggle();

protected:
    void OnImmediateGui() override;

private:
    bool Animate = true;
};

// A trigger volume that drops any animated character whose bone collider enters it into ragdoll.
class AnimationOffTrigger : public engine::Component {
protected:
    void OnTriggerEntered(const engine::Contact& contact) override;
};

// Holds an object at a fixed world depth, whatever pushes it along z.
class PositionCorection : public engine::Component {
public:
    float Z = 0.0f;  // world z, scene units

protected:
    void OnFrame(const engine::FrameTime& time) override;
};

}  // namespace dolljar
