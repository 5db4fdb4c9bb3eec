#pragma once
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine::ui {

class RectTransform;

// Where the block of children sits inside the group's padded rect when it does not fill it.
enum class ChildAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;  // canvas units
};

// Places the active children of its object. A group lays its children out when it is enabled (so
// switching it off and on lays out anew children added meanwhile), when its active children or its
// size change, and when asked. It takes over the children's anchors and positions (top-left anchored);
// their sizes stay theirs unless the group controls them.
class LayoutGroup : public engine::Component {
public:
    // Looked up by type on every widget several times a frame: by bit, not by cast (see TypeSlot.h).
    static constexpr bool kListedByScene = true;

    Padding padding;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;

    void SetLayoutDirty() { _dirty = true; }
    // Lays the children out now if anything changed since the last time (the interface system calls it
    // before hit testing and drawing).
    void LayOutIfDirty();
    void LayOutNow();

protected:
    void OnEnabled() override { _dirty = true; }
    // Arranges `children` (active, each with a RectTransform) inside `area` (the padded rect, in the
    // group's own layout space).
    virtual void Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin,
                         glm::vec2 areaSize) = 0;
    // Offset that places a block of `content` inside `area` by the child alignment.
    glm::vec2 AlignBlock(glm::vec2 content, glm::vec2 area) const;
    // Lines the children up along `axis` (0 x, 1 y) in child order, `spacing` apart. `controlAlong` shares
    // the area's length among them; `controlAcross` gives each the area's full breadth.
    void ArrangeLine(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize,
                     int axis, float spacing, bool controlAlong, bool controlAcross) const;
    // Puts a child's top-left corner at `topLeft` of the group's layout space, with the given size.
    static void PlaceChild(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);

private:
    // What the last layout saw: the children with the sizes it left them, and the group's size. Any
    // difference lays out again, so the cost is a comparison per child per frame.
    struct Seen {
        const RectTransform* child;
        glm::vec2 size;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> _seen;
    glm::vec2 _seenSize{-1.0f};
    bool _dirty = true;
};

}  // namespace engine::ui
