#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "playfield/Layers.h"

namespace engine {
class LineRenderer;
}

namespace dolljar {

// The jar: its left and right borders and its limit line, whose object also carries the limit zone
// (a box trigger tagged "Limit"). The zone can be suspended for a while (a grenade's blast).
class Colba : public engine::Component {
public:
    static constexpr const char* kLimitTag = layers::kLimitTag;

    void Intialize() { DrawLimitLine(); }
    void DrawLimitLine();
    engine::Transform* GetRightBorder() const;
    engine::Transform* GetLeftBorder() const;
    engine::LineRenderer* GetLimitLine() const { return _limitLine.Get(); }
    void DisableLimit(float time);
    engine::Sequence DisableLimitIE(float time);

    void SetBorders(engine::Transform& left, engine::Transform& right) {
        _leftBorder = &left.sceneObject();
        _rightBorder = &right.sceneObject();
    }
    void SetLimitLine(engine::LineRenderer& line);

private:
    void SetLimitZoneEnabled(bool enabled);

    engine::Handle<engine::SceneObject> _leftBorder;
    engine::Handle<engine::SceneObject> _rightBorder;
    engine::Handle<engine::LineRenderer> _limitLine;
};

}  // namespace dolljar
