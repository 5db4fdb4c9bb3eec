#pragma once
#include "dolls/DollSkinView.h"
#include "engine/core/Template.h"

namespace dolljar {

class SkinStore;

// One skin's complete doll: the recipe cloned for every doll of that skin, and the skin it wears.
struct DollTemplate {
    engine::Template recipe;  // root carries Doll and Merger
    DollSkinView skinView;

    // Whether the player owns this skin; false without a store.
    bool SkinOpened(SkinStore* skins) const;
};

}  // namespace dolljar
