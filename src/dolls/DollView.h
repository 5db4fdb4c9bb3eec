#pragma once
#include <glm/vec4.hpp>

namespace dolljar {

// Body type of a doll level; shown by the catalogue, no rule depends on it.
enum class DollType { Normal = 0, Fat = 1 };

// One doll level of the catalogue. `level` equals the record's position in the catalogue.
struct DollView {
    int level = 0;
    int scorePoints = 0;    // added for a merge of two dolls of this level
    glm::vec4 color{1.0f};  // tint of the doll, its spawn burst and its loose parts (linear RGBA, 0–1)
    DollType type = DollType::Normal;
};

}  // namespace dolljar
