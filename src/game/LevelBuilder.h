#pragma once
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/LevelDescription.h"

namespace dolljar {

struct DollCatalogue;
class GameManager;
class Level;

// What a clone gets beyond its description. Tests leave out the play field to drive the rules alone.
struct LevelBuildOptions {
    bool playField = true;  // jar, dolls, spawner, obstacles
    bool screens = true;    // canvas, screens and buttons
};

// Turns level descriptions into level templates: rules, flow controller, screens, the jar with its
// catalogue, spawner and drag controller, and the obstacles. Each clone is a complete play field.
class LevelBuilder {
public:
    using Options = LevelBuildOptions;

    // A level whose doll goal the catalogue cannot reach is refused, naming the file and the field.
    [[nodiscard]] static std::string CheckAgainstCatalogue(const LevelDescription& level,
                                                           const DollCatalogue& catalogue);
    static engine::Template Build(const LevelDescription& level, const DollCatalogue& catalogue,
                                  Options options);
    static engine::Template Build(const LevelDescription& level, const DollCatalogue& catalogue) {
        return Build(level, catalogue, Options{});
    }
    static std::vector<engine::Template> BuildAll(const std::vector<LevelDescription>& levels,
                                                  const DollCatalogue& catalogue,
                                                  Options options = Options{});

private:
    // Everything the player sees of one level; the flow controller gets every piece it switches.
    static void BuildScreens(engine::SceneObject& root, GameManager& gm, Level& level,
                             const LevelDescription& d);
};

}  // namespace dolljar
