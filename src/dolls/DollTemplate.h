#pragma once
#include "dolls/DollSkinView.h"
#include "engine/core/Template.h"

namespace dolljar {

// One skin's complete doll: the recipe cloned for every doll of that skin, and the skin it wears.
struct DollTemplate {
    engine::Template recipe;  // root carries Doll and Merger
    DollSkinView skinView;

    // Whether the player owns this skin (asks the progress store).
    bool SkinOpened() const;
};

}  // namespace dolljar
