#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace dolljar {

// The backdrop's look: a pattern on a plane in front of it and a pair of colours on its own gradient.
// The first level always wears look 0; every later level draws one of the four and keeps it under
// "background", so a restart or a skip keeps the look until a win deletes the key.
class BackgroundManager : public engine::Component {
public:
    static constexpr int kLooks = 4;
    static constexpr const char* kFirstColor = "Color_4426999063b847ddb3ca0200d0cd3a69";
    static constexpr const char* kSecondColor = "Color_c2df8d538a29426d87cca79e3feeba9c";

    // Tuning: two colours per look (2k, 2k + 1) and one pattern per look.
    engine::Handle<engine::MeshRenderer> _plane;
    std::vector<glm::vec4> colors;
    std::vector<std::shared_ptr<engine::Material>> patterns;
    // The 0-based index of the level in play (the game root's); without it, the first level.
    std::function<int()> levelInPlay;

    void SetBackGroundColor();
    int GetIndex() const { return index; }

protected:
    void OnFirstEnabled() override;

private:
    engine::Handle<engine::MeshRenderer> _mat;  // this backdrop's own renderer; colours go to its material
    int index = 0;
};

}  // namespace dolljar
