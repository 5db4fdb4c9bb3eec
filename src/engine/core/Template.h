#pragma once
#include <functional>
#include <string>

#include "engine/core/SceneObject.h"

namespace engine {

// A recipe that builds a fresh object tree every time it is cloned. The builder fills in the root it is
// given (components, children); OnCreated runs for the whole tree only once the builder has finished, so
// components may look up siblings and children there.
class Template {
public:
    using Builder = std::function<void(SceneObject& root)>;

    Template() = default;
    Template(std::string name, Builder build) : _name(std::move(name)), _build(std::move(build)) {}

    const std::string& Name() const { return _name; }
    bool IsSet() const { return static_cast<bool>(_build); }

    SceneObject& Clone(World& world, Transform* parent = nullptr) const;
    // Places the clone at a world pose before its components are created.
    SceneObject& Clone(World& world, Transform* parent, const glm::vec3& position,
                       const glm::quat& rotation) const;

    // Clones and returns the root's component of type T (nullptr, logged, if the root has none).
    template <class T>
    T* CloneAs(World& world, Transform* parent = nullptr) const {
        return RootComponent<T>(Clone(world, parent));
    }
    template <class T>
    T* CloneAs(World& world, Transform* parent, const glm::vec3& position, const glm::quat& rotation) const {
        return RootComponent<T>(Clone(world, parent, position, rotation));
    }

private:
    template <class T>
    T* RootComponent(SceneObject& root) const {
        T* t = root.GetComponent<T>();
        if (!t) ReportMissingRoot();
        return t;
    }
    void ReportMissingRoot() const;

    std::string _name;
    Builder _build;
};

}  // namespace engine
