/*
 * Keeps the scene tree consistent as objects are built, switched on or off, moved and destroyed.
 * Each object is owned by exactly one list, its parent's children or the world's roots, and
 * Siblings() picks which, so moving an object means moving its owning pointer between or within
 * those lists. The effective active flag is cached per object and pushed down the tree whenever an
 * own flag or a parent changes. The world is told about attached components, activity changes and
 * reordering, so its live-component records follow the tree.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : _world(world), _transform(*this), _name(std::move(name)) {
    ++_world._objectCount;
}

SceneObject::~SceneObject() {
    _children.clear();  // children first: their components may still look up the parent
    _components.clear();
    --_world._objectCount;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LogError() << "layer " << layer << " is outside 0-31 on '" << _name << "'; keeping " << _layer;
        return;
    }
    _layer = layer;
}

void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (const auto& child : _children) child->SetLayerRecursively(layer);
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActiveInHierarchy(!_parent || _parent->_activeInHierarchy);
}

// An unchanged result ends the walk here, since descendants depend on this object only through its
// cached flag. A child switched off itself therefore stays inactive when its parent comes back on.
void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    for (const auto& c : _components) _world.RefreshLive(*c);
    if (now)
        _world.ActivateTree(*this);
    else
        _world.DeactivateTree(*this);
    // Indexing rereads the size on each pass, so a child appended meanwhile cannot invalidate the
    // loop as it would an iterator.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->RefreshActiveInHierarchy(now);
}

void SceneObject::KeepAcrossSceneLoads() {
    if (_parent) {
        LogWarning() << "'" << _name << "' is kept across scene loads only with its root object";
        return;
    }
    _keepAcrossLoads = true;
}

bool SceneObject::IsLive(const Component& c) { return !c._destroyed; }

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner must be set before the world hears of the component.
    c._object = this;
    _components.push_back(std::move(component));
    _world._live.Attached(c);
    _world.OnComponentAttached(c);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) return child.get();
        if (SceneObject* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::Siblings() const {
    return _parent ? _parent->_children : _world._roots;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // The walk starts at the new parent itself, so passing this object as its own parent is
    // refused too.
    for (SceneObject* p = parent; p; p = p->_parent) {
        if (p == this) {
            LogError() << "cannot put '" << _name << "' under its own descendant '" << parent->_name << "'";
            return;
        }
    }
    // The world pose must be read while the old parent is still linked.
    const glm::vec3 worldPosition = _transform.Position();
    const glm::quat worldRotation = _transform.Rotation();
    const glm::vec3 worldScale = _transform.LossyScale();

    auto& from = Siblings();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& o) { return o.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    _parent = parent;
    // With _parent changed, Siblings() now yields the destination list.
    Siblings().push_back(std::move(self));

    if (worldPositionStays) {
        const Transform* p = _transform.Parent();
        _transform._localPosition =
            p ? glm::vec3(p->WorldToLocal() * glm::vec4(worldPosition, 1.0f)) : worldPosition;
        _transform._localRotation =
            p ? glm::normalize(glm::inverse(p->Rotation()) * worldRotation) : worldRotation;
        const glm::vec3 ps = p ? p->LossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of -2 gives 6 / 2 * -1 = -3; the floor avoids
        // dividing by zero.
        _transform._localScale = worldScale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
    }
    _transform.MarkDirty();
    _world._live.OrderChanged();
    RefreshActiveInHierarchy(!_parent || _parent->_activeInHierarchy);
}

void SceneObject::MoveToSiblingIndex(int index) {
    auto& siblings = Siblings();
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& o) { return o.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    // Clamped after removal: among four siblings, index 9 becomes 3, the last place.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, std::move(self));
    _world._live.OrderChanged();
}

}  // namespace engine
