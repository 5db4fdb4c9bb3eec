#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "dolls/DollView.h"
#include "engine/core/LoadResult.h"

namespace dolljar {

// How one skin's doll looks: the pieces its template adds over the shared body.
struct DollSkinDescription {
    int index = 0;
    std::string name;                       // shown in the shop, a localisation term
    std::string hair;                       // "none", "bob", "pigtails", "bun", "spiky"
    std::string hat;                        // "none", "cap", "crown", "beanie", "bow"
    std::string face;                       // "smile", "wink", "surprised", "sleepy"
    std::string accessory;                  // "none", "scarf", "glasses", "backpack", "necklace"
    glm::vec3 hairColor{0.3f, 0.2f, 0.1f};  // linear RGB, 0–1; hair and hat keep their own colours
    glm::vec3 hatColor{0.9f, 0.9f, 0.9f};
    std::string sprite;  // skin picture, relative to content/
};

// The doll catalogue as the data files describe it: doll levels (level 0 smallest) and skins.
struct DollCatalogue {
    float scaleStep = 0.1f;
    std::vector<DollView> levels;
    std::vector<DollSkinDescription> skins;
};

// Reads levels.json and skins.json from `folder` (content/dolls).
engine::LoadResult<DollCatalogue> LoadDollCatalogue(const std::string& folder);
// Parses the two texts; the file names only label messages.
engine::LoadResult<DollCatalogue> ParseDollCatalogue(const std::string& levelsText,
                                                     const std::string& levelsFile,
                                                     const std::string& skinsText,
                                                     const std::string& skinsFile);
// The catalogue shipped in content/dolls, loaded once; a bad file is logged and yields an empty
// catalogue with the error set.
const engine::LoadResult<DollCatalogue>& ShippedDollCatalogue();

}  // namespace dolljar
