/*
 * Turns a level number and a position into a live doll: it picks the active skin's template, looks
 * up the level's record, clones and scales the doll, then hands it that record and the play field.
 * Initialize has to run after the level records are set, because it counts them and reads the
 * active skin from the store reached through the field. The skin index is kept here as well as in
 * the store, so dolls can still be made when there is no store.
 */
#include "dolls/DollsManager.h"

#include "dolls/Doll.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "playfield/PlayField.h"

namespace dolljar {
namespace {

constexpr float kHalfTurnDegrees = 180.0f;

}  // namespace

bool DollTemplate::SkinOpened(SkinStore* skins) const {
    return skins && skins->DollSkinOpened(skinView.index);
}

void DollsManager::Initialize(PlayField* field) {
    dollsManagerCls = this;
    _field = field;
    // A snapshot of the records set so far. Merger compares a doll's level with this count to tell
    // the top level, so records set later would not be counted.
    _dollsLevels = static_cast<int>(_dollViews.size());
    SkinStore* skins = Skins();
    _currentSkin = skins ? skins->GetActiveDollSkin() : 0;
}

SkinStore* DollsManager::Skins() const {
    PlayField* field = _field.Get();
    return field ? field->Skins() : nullptr;
}

void DollsManager::OnDestroyed() {
    // Another catalogue may have registered itself in the meantime; its handle must then stay.
    if (dollsManagerCls.Get() == this) dollsManagerCls.Reset();
}

int DollsManager::SkinForNewDolls() const {
    if (_currentSkin >= 0 && _currentSkin < static_cast<int>(_dolls.size())) return _currentSkin;
    return 0;
}

const DollView& DollsManager::ViewOf(int level) const {
    static const DollView kNone{};
    if (_dollViews.empty()) return kNone;
    // Levels out of range are clamped: with six records, 7 gives record 5 and -1 gives record 0.
    // The empty list has already returned, so size() - 1 cannot wrap round.
    if (level < 0 || level >= static_cast<int>(_dollViews.size())) {
        engine::LogWarning() << "doll catalogue: no doll level " << level << " (0.." << _dollViews.size() - 1
                             << "), using the nearest";
        return _dollViews[level < 0 ? 0 : _dollViews.size() - 1];
    }
    return _dollViews[static_cast<size_t>(level)];
}

Doll* DollsManager::InstantiateDoll(int level, const glm::vec3& position, bool createdByMerge) {
    if (_dolls.empty() || _dollViews.empty()) {
        engine::LogError() << "doll catalogue '" << sceneObject().Name()
                           << "' has no doll templates or levels";
        return nullptr;
    }
    const int skin = SkinForNewDolls();
    if (skin != _currentSkin)
        engine::LogWarning() << "doll catalogue: active skin " << _currentSkin << " names no template (0.."
                             << _dolls.size() - 1 << "), new dolls wear skin 0";
    const DollView& view = ViewOf(level);
    engine::World& w = world();
    engine::Transform* holder = _dollsHolder ? &_dollsHolder->transform() : &transform();
    const glm::quat halfTurn = engine::Transform::EulerToQuat({0.0f, kHalfTurnDegrees, 0.0f});

    // One creation batch around clone and scaling, so the parts' bodies and colliders are created at
    // their final size instead of being resized under a live simulation.
    w.BeginCreationBatch();
    engine::SceneObject& root = _dolls[static_cast<size_t>(skin)].recipe.Clone(w, holder, position, halfTurn);
    Doll* doll = root.GetComponent<Doll>();
    if (doll) {
        engine::Transform* hips = doll->GetHips();
        const glm::vec3 pivot = hips ? hips->Position() : root.transform().Position();
        // A temporary parent placed on the hips keeps that point fixed while the doll grows;
        // scaling the root directly would grow it about the root's own origin. With a step of 0.1,
        // a level 3 doll gets the factor 1.3.
        engine::SceneObject& scaler = w.CreateObject("DollScaler");
        scaler.transform().SetPosition(pivot);
        root.transform().SetParent(&scaler.transform(), true);
        const float factor = 1.0f + scaleStep * static_cast<float>(view.level);
        scaler.transform().SetLocalScale(glm::vec3(factor));
        // The doll goes back under its holder before the scaler is destroyed, or it would still
        // hang from it.
        root.transform().SetParent(holder, true);
        w.Destroy(scaler);
    }
    // Closed before the null check, so the batch ends whether or not a Doll was found.
    w.EndCreationBatch();
    if (!doll) {
        engine::LogError() << "doll template " << skin << " has no Doll on its root";
        w.Destroy(root);
        return nullptr;
    }
    doll->Initialize(view, createdByMerge, _field.Get());
    return doll;
}

glm::vec4 DollsManager::GetDollColor(int level) const { return ViewOf(level).color; }
int DollsManager::GetDollScorePoints(int level) const { return ViewOf(level).scorePoints; }
DollType DollsManager::GetDollType(int level) const { return ViewOf(level).type; }

int DollsManager::GetRewardForPartHit(PartType partType) const {
    switch (partType) {
        case PartType::Head:
            return 10;
        case PartType::Body:
            return 8;
        case PartType::Arm:
            return 5;
        case PartType::Leg:
            return 5;
    }
    return 0;
}

void DollsManager::SetActiveSkin(int index) {
    if (SkinStore* skins = Skins()) skins->SetActiveDollSkin(index);
    // Stored without a range check; SkinForNewDolls falls back to 0 when the index names no
    // template.
    _currentSkin = index;
}

bool DollsManager::SkinOpened(int index) const {
    if (index < 0 || index >= static_cast<int>(_dolls.size())) return false;
    return _dolls[static_cast<size_t>(index)].SkinOpened(Skins());
}

bool DollsManager::AllSkinsBought() const {
    // An empty catalogue counts as fully bought, while without a store a single template is enough
    // to make this false.
    for (const DollTemplate& t : _dolls)
        if (!t.SkinOpened(Skins())) return false;
    return true;
}

bool DollsManager::UnlockRandomSkin() {
    std::vector<int> locked;
    for (const DollTemplate& t : _dolls)
        if (!t.SkinOpened(Skins())) locked.push_back(t.skinView.index);
    if (locked.empty()) {
        engine::LogWarning() << "random skin reward: every skin is already owned, nothing unlocked";
        return false;
    }
    // Relies on Range leaving out its upper bound: with three locked skins the draw is 0, 1 or 2.
    const int index =
        locked[static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int>(locked.size())))];
    engine::LogDebug() << "New doll index is: " << index;
    if (SkinStore* skins = Skins()) skins->OpenDollSkin(index);
    SetActiveSkin(index);
    return true;
}

bool DollsManager::GetRandomDoll() { return UnlockRandomSkin(); }

bool DollsManager::GetRandomDollShop() { return UnlockRandomSkin(); }

}  // namespace dolljar
