#pragma once
#include <string>

namespace dolljar {

// The skin a doll template wears. `index` is also the template's position in the catalogue.
struct DollSkinView {
    int index = 0;
    std::string sprite;  // picture for the skin shop, a path under content/
};

}  // namespace dolljar
