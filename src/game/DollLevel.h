#pragma once
#include "game/Level.h"

namespace engine::ui {
class Image;
}

namespace dolljar {

// Goal: make a doll of a given level within the throws.
class DollLevel : public Level {
public:
    void Initialize() override;
    void CheckLevel(Doll& doll) override;

    int AimDollLevel() const { return _aimDollLevel; }

private:
    friend class LevelBuilder;

    int _aimDollLevel = 3;                            // doll level to reach, same numbering as the doll's
    engine::Handle<engine::ui::Image> _aimDollImage;  // goal picture, tinted with that level's colour
};

}  // namespace dolljar
