#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "dolls/DollTemplate.h"
#include "dolls/DollView.h"
#include "dolls/PartType.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
}

namespace dolljar {

class Doll;
class PlayField;
class SkinStore;

// The doll catalogue of a level: every doll level, every skin's template, and the one place dolls are
// made. Reached through `dollsManagerCls` once the level's flow controller has initialised it with its
// play field; the dolls it makes get the same field.
class DollsManager : public engine::Component {
public:
    static inline engine::Handle<DollsManager> dollsManagerCls;

    float scaleStep = 0.1f;  // size growth per doll level, 0–0.3 (level 5 is 1 + 5 × step)

    void Initialize(PlayField* field = nullptr);
    // Clones the active skin's doll at `position`, scaled about its hips by level, and initialises it.
    Doll* InstantiateDoll(int level, const glm::vec3& position, bool createdByMerge);

    glm::vec4 GetDollColor(int level) const;
    int GetDollScorePoints(int level) const;
    DollType GetDollType(int level) const;
    int GetDollsLevels() const { return _dollsLevels; }
    const std::vector<DollTemplate>& GetDolls() const { return _dolls; }
    // Points for the first hit of a part on a reward obstacle: 10, 8, 5, 5; 0 for anything else.
    int GetRewardForPartHit(PartType partType) const;

    void SetActiveSkin(int index);
    int GetCurrentSkin() const { return _currentSkin; }
    // Whether the player owns the skin of template `index` (false for an index with no template).
    bool SkinOpened(int index) const;
    bool AllSkinsBought() const;
    // Rewards of the lucky box and of the skin shop: unlock and wear a random locked skin (the game
    // shows it on what is still open). True when a skin was unlocked; with every skin owned nothing is
    // (logged) and the active skin stays.
    bool GetRandomDoll();
    bool GetRandomDollShop();

    // Tuning, set by the level's builder before Initialize.
    void SetDollViews(std::vector<DollView> views) { _dollViews = std::move(views); }
    void SetDolls(std::vector<DollTemplate> dolls) { _dolls = std::move(dolls); }
    void SetDollsHolder(engine::Transform& holder) { _dollsHolder = &holder.sceneObject(); }
    const std::vector<DollView>& GetDollViews() const { return _dollViews; }

protected:
    void OnDestroyed() override;

private:
    // Unlocks and activates one locked skin at random; false (logged) when every skin is owned.
    bool UnlockRandomSkin();
    // The skin that new dolls use: the active one, or 0 when the stored index names no template.
    int SkinForNewDolls() const;
    const DollView& ViewOf(int level) const;
    SkinStore* Skins() const;

    std::vector<DollView> _dollViews;
    engine::Handle<engine::SceneObject> _dollsHolder;
    std::vector<DollTemplate> _dolls;
    int _dollsLevels = 0;
    engine::Handle<engine::Camera> _camera;
    int _currentSkin = 0;
    engine::Handle<PlayField> _field;
};

}  // namespace dolljar
