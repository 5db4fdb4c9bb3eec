/*
 * Owns the scene objects and drives their components, sequences, delayed calls and subsystems
 * through each frame. Tick limits the frame's time, runs as many fixed steps as have built up,
 * then starts, frame hooks, sequences, delayed calls, tweens, after-frame hooks and rendering.
 * Destruction is in two stages: Destroy only marks and queues, and RemoveDestroyed at the end of
 * the frame calls the hooks and frees the memory. The hook lists hold raw component pointers, so
 * they must be compacted before a component is freed. A scene change waits until that clean-up is
 * done.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Sequence.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
}

// Worlds nest: each new one becomes current and remembers the one before, which its destructor
// puts back.
World::World() : _live(*this), _previousCurrent(gCurrent) { gCurrent = this; }

World::~World() {
    // Objects go first: their components unregister from subsystems on the way out.
    for (auto& root : _roots) RetireTree(*root);
    _roots.clear();
    // Cancelled as well as dropped, because another holder of the shared pointer could keep a
    // state alive.
    for (auto& s : _sequences) s->Cancel();
    _sequences.clear();
    _subsystems.clear();
    if (gCurrent == this) gCurrent = _previousCurrent;
}

World& World::Current() {
    // Callers that can do without a world must ask HasCurrent first, since this ends the program.
    if (!gCurrent) {
        LogError() << "no world exists yet; create an engine::World before any scene object";
        std::abort();
    }
    return *gCurrent;
}
bool World::HasCurrent() { return gCurrent != nullptr; }

// ---- objects ----

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    _live.OrderChanged();
    if (parent) {
        SceneObject& p = parent->sceneObject();
        o._parent = &p;
        // A child made under an inactive parent starts inactive, so its components are not created
        // until it is activated.
        o._activeInHierarchy = p._activeInHierarchy;
        p._children.push_back(std::move(owned));
    } else {
        _roots.push_back(std::move(owned));
    }
    return o;
}

SceneObject* World::FindObject(std::string_view name) const {
    // Each root's own name is tested before its descendants, and the first match in root order
    // wins. Objects waiting to be destroyed are not filtered out here.
    for (const auto& root : _roots) {
        if (root->_name == name) return root.get();
        if (SceneObject* found = root->FindDescendant(name)) return found;
    }
    return nullptr;
}

void World::MarkPendingDestroy(SceneObject& o) {
    // The whole subtree is marked, so a later Destroy on a child of this object returns early
    // instead of queueing it again.
    o._pendingDestroy = true;
    for (const auto& child : o._children) MarkPendingDestroy(*child);
}

void World::Destroy(SceneObject& object) {
    if (object._pendingDestroy) return;
    MarkPendingDestroy(object);
    _destroyQueue.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (component._pendingDestroy) return;
    component._pendingDestroy = true;
    _componentDestroyQueue.emplace_back(&component);
}

void World::DestroyImmediate(SceneObject& object) {
    DOLLJAR_CHECK(!_inFrame,
                  "DestroyImmediate is for tools and tests between frames; inside a frame's hooks use "
                  "Destroy, which removes the object at the end of the frame");
    MarkPendingDestroy(object);
    // The order matters: hooks run while the object is still in the tree, and the lists are
    // compacted while the components can still be read. Only then is the memory freed.
    RetireTree(object);
    std::unique_ptr<SceneObject> owned = Detach(object);
    CompactLists();
    owned.reset();
}

void World::RetireComponent(Component& c) {
    if (c._destroyed) return;
    // OnDisabled runs before the component counts as destroyed, and OnDestroyed comes last, only
    // for a component that had OnCreated. The _destroyed flag makes a second retirement do
    // nothing.
    NotifyDisabled(c);
    c._destroyed = true;
    RefreshLive(c);
    c.StopAllSequences();
    if (c._created) c.OnDestroyed();
}

void World::RetireTree(SceneObject& o) {
    // Walked by index because a hook may grow these vectors, which would break iterators.
    // Subsystems hear of an object after its components and its children have been retired.
    for (size_t i = 0; i < o._components.size(); ++i) RetireComponent(*o._components[i]);
    for (size_t i = 0; i < o._children.size(); ++i) RetireTree(*o._children[i]);
    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnObjectRemoved(o);
}

std::unique_ptr<SceneObject> World::Detach(SceneObject& o) {
    // The object must still be in its sibling list, as the search result is used unchecked.
    // Erasing keeps the order of the remaining siblings.
    auto& siblings = o.Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(), [&o](const auto& p) { return p.get() == &o; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    return owned;
}

void World::CompactLists() {
    // Reads _destroyed through each pointer, so this must run while the retired components are
    // still in memory.
    auto gone = [](const Component* c) { return c == nullptr || c->_destroyed; };
    for (auto* list :
         {&_physicsList, &_frameList, &_afterFrameList, &_guiList, &_pendingStart, &_pendingCreate})
        std::erase_if(*list, gone);
}

void World::RemoveDestroyed() {
    // Removed items are held here until the lists are compacted, so no list points at freed memory
    // in between.
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    // OnDestroyed may destroy more; go round until nothing is left (bounded against a runaway chain).
    for (int round = 0; round < 64 && !(_destroyQueue.empty() && _componentDestroyQueue.empty()); ++round) {
        // The queue is taken over first, so whatever the hooks destroy lands in an empty queue and
        // is handled in the next round.
        auto components = std::move(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (auto& handle : components) {
            Component* c = handle.Get();
            if (!c || c->_destroyed) continue;
            RetireComponent(*c);
            auto& list = c->_object->_components;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            componentGraveyard.push_back(std::move(*it));
            list.erase(it);
        }
        auto objects = std::move(_destroyQueue);
        _destroyQueue.clear();
        // An object whose parent is going too is retired and deleted with that parent.
        auto coveredByParent = [](SceneObject* o) { return o->_parent && o->_parent->_pendingDestroy; };
        // All queued objects are retired before one is detached. If a child and then its parent
        // were destroyed in one frame, both are queued, but the child is skipped in both loops and
        // goes with the parent.
        for (auto& handle : objects)
            if (SceneObject* o = handle.Get(); o && !coveredByParent(o)) RetireTree(*o);
        for (auto& handle : objects)
            if (SceneObject* o = handle.Get(); o && !coveredByParent(o)) graveyard.push_back(Detach(*o));
    }
    if (graveyard.empty() && componentGraveyard.empty()) return;
    CompactLists();
    // Components go first, while the objects they point to still exist.
    componentGraveyard.clear();
    graveyard.clear();
}

// ---- component lifecycle ----

const std::vector<Component*>& World::LiveOf(int slot) {
    if (slot < 0) {
        LogError() << "more than " << type_slots::kMax << " listed component types; list fewer";
        std::abort();
    }
    return _live.Of(slot);
}

void World::RefreshLive(Component& c) {
    // A component may sit in the start queue while it cannot start. When Refresh reports true for
    // it, the flag makes the next RunPendingStarts look at the queue again.
    if (_live.Refresh(c) && c._startQueued && !c._started) _startsMayRun = true;
}

void World::OnComponentAttached(Component& c) {
    // A new component joins all four lists; RunHookList later drops it from those whose hook it
    // marks as unused.
    _physicsList.push_back(&c);
    _frameList.push_back(&c);
    _afterFrameList.push_back(&c);
    _guiList.push_back(&c);
    if (_creationBatch > 0)
        _pendingCreate.push_back(&c);
    else
        CreateComponent(c);
}

void World::EndCreationBatch() {
    // Batches nest, and only the end of the outermost one creates the waiting components.
    if (--_creationBatch > 0) return;
    auto pending = std::move(_pendingCreate);
    _pendingCreate.clear();
    for (Component* c : pending)
        if (c && !c->_destroyed) CreateComponent(*c);
}

void World::CreateComponent(Component& c) {
    if (c._created || c._destroyed || !c._object->_activeInHierarchy) return;
    c._created = true;
    c.OnCreated();
    // OnCreated may have disabled, destroyed or deactivated the component, so everything is tested
    // again before OnEnabled.
    if (c._enabled && !c._destroyed && c._object->_activeInHierarchy) NotifyEnabled(c);
}

void World::ActivateComponent(Component& c) {
    // CreateComponent also sends OnEnabled, so only a component created earlier needs that call
    // here.
    if (!c._created)
        CreateComponent(c);
    else if (c._enabled)
        NotifyEnabled(c);
}

void World::NotifyEnabled(Component& c) {
    if (c._enabledNotified) return;
    // Set before the hook, so a nested call cannot send OnEnabled twice. NotifyDisabled needs this
    // flag, which keeps the two hooks in strict alternation.
    c._enabledNotified = true;
    c.OnEnabled();
    // Being enabled again does not queue a component that has started or is already waiting, so
    // OnFirstEnabled comes once.
    if (!c._started && !c._startQueued) {
        c._startQueued = true;
        _pendingStart.push_back(&c);
        _startsMayRun = true;
    }
}

void World::NotifyDisabled(Component& c) {
    if (!c._enabledNotified) return;
    c._enabledNotified = false;
    c.OnDisabled();
}

void World::ActivateTree(SceneObject& o) {
    // A creation batch in progress creates these when it ends.
    if (_creationBatch > 0) return;
    for (size_t i = 0; i < o._components.size(); ++i) ActivateComponent(*o._components[i]);
}

void World::DeactivateTree(SceneObject& o) {
    for (size_t i = 0; i < o._components.size(); ++i) NotifyDisabled(*o._components[i]);
}

void World::RunPendingStarts() {
    // With only inactive components waiting, the flag stays down and the queue is not scanned on
    // every step.
    if (_pendingStart.empty() || !_startsMayRun) return;
    _startsMayRun = false;  // set again by anything this pass makes able to start
    // OnFirstEnabled may create components that queue themselves; they run in this same pass.
    for (size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = _pendingStart[i];
        if (!c || c->_destroyed || c->_started) continue;
        if (!c->IsActiveAndEnabled()) continue;  // stays queued until it is active again
        // Set before the hook, so the component counts as started even while OnFirstEnabled is
        // still running.
        c->_started = true;
        c->OnFirstEnabled();
    }
    std::erase_if(_pendingStart, [](Component* c) {
        if (!c || c->_destroyed || c->_started) {
            if (c) c->_startQueued = false;
            return true;
        }
        return false;
    });
}

template <class Fn>
void World::RunHookList(std::vector<Component*>& list, unsigned bit, Fn&& call) {
    bool dropped = false;
    // By index, since a hook may attach components to this very list. Those are reached in the
    // same walk but skipped, as they have not started yet.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->_unusedHooks & bit) {
            dropped = true;
            continue;
        }
        if (!c->_started || c->_destroyed || !c->_enabled || !c->_object->_activeInHierarchy) continue;
        call(*c);
        // The call itself may set the unused bit, so it is read again afterwards. Entries are
        // erased only after the walk, which keeps the indices valid.
        dropped |= (c->_unusedHooks & bit) != 0;
    }
    if (dropped) std::erase_if(list, [bit](Component* c) { return (c->_unusedHooks & bit) != 0; });
}

// ---- sequences and delayed calls ----

void World::RegisterSequence(std::shared_ptr<SequenceState> state) { _sequences.push_back(std::move(state)); }

void World::RunSequenceStep(SequenceState& state) {
    if (!state.handle || state.finished) return;
    // The old wait is cleared before resuming, because the coroutine sets its next one while it
    // runs.
    state.wait = SequenceState::Wait::None;
    state.condition = nullptr;
    state.operation.reset();
    state.handle.resume();
    if (state.finished) state.Cancel();  // ran to its end: free the frame now
}

void World::RunSequences(SequenceState::Wait phase) {
    const uint64_t frame = _time.frame;
    for (size_t i = 0; i < _sequences.size(); ++i) {
        std::shared_ptr<SequenceState> s = _sequences[i];  // keep it alive while it runs
        if (s->finished || !s->handle) continue;
        bool ready = false;
        using W = SequenceState::Wait;
        // This runs twice a frame: the end-of-frame pass wakes only EndOfFrame waits, and the
        // earlier pass handles the other kinds.
        if (phase == W::EndOfFrame) {
            ready = s->wait == W::EndOfFrame;
        } else if (s->suspendedFrame != frame) {  // nothing resumes in the frame it suspended in
            switch (s->wait) {
                case W::Seconds:
                    // The small tolerance lets a wait whose sum of deltas falls a rounding error
                    // short wake now and not a frame late.
                    ready = _time.Now(s->clock) + 1e-9 >= s->wakeAt;
                    if (ready) {
                        s->lastWakeTarget = s->wakeAt;
                        s->lastWakeFrame = frame;
                    }
                    break;
                case W::NextFrame:
                    ready = true;
                    break;
                case W::Operation:
                    ready = !s->operation || s->operation->IsDone();
                    break;
                case W::Condition:
                    ready = !s->condition || s->condition();
                    break;
                default:
                    break;
            }
        }
        if (ready) RunSequenceStep(*s);
    }
    std::erase_if(_sequences, [](const auto& s) { return s->finished || !s->handle; });
}

void World::AddDelayedCall(const Component& owner, float seconds, Clock clock, std::function<void()> action) {
    // The due time is fixed on the chosen clock: 2 seconds asked for when that clock reads 10
    // gives 12. The watch lets the call lapse when its owner dies.
    _delayedCalls.push_back(
        {&owner, owner.Lifetime().Watch(), _time.Now(clock) + seconds, clock, std::move(action)});
}

void World::CancelDelayedCalls(const Component& owner) {
    // Entries are only emptied, not erased, so an action may cancel calls while RunDelayedCalls is
    // walking the list.
    for (auto& d : _delayedCalls)
        if (d.owner == &owner) d.action = nullptr;
}

bool World::HasDelayedCalls(const Component& owner) const {
    for (const auto& d : _delayedCalls)
        if (d.owner == &owner && d.action && !d.alive.expired()) return true;
    return false;
}

void World::RunDelayedCalls() {
    // The size is read each time round, so a call with no delay added by an action is already due
    // and runs later in this same pass.
    for (size_t i = 0; i < _delayedCalls.size(); ++i) {
        DelayedCall& d = _delayedCalls[i];
        if (!d.action || d.alive.expired()) {
            d.action = nullptr;
            continue;
        }
        if (_time.Now(d.clock) + 1e-9 < d.at) continue;
        auto action = std::move(d.action);
        d.action = nullptr;
        action();  // may add calls: `d` is not used after this
    }
    std::erase_if(_delayedCalls, [](const DelayedCall& d) { return !d.action; });
}

// ---- scenes ----

void World::RegisterScene(const std::string& name, SceneBuilder build) { _scenes[name] = std::move(build); }

std::vector<std::string> World::SceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, build] : _scenes) names.push_back(name);
    return names;
}

void World::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogError() << "no scene named '" << name << "' is registered; staying in '" << _activeScene << "'";
        return;
    }
    // Only the name is kept, so with several requests in one frame the last valid one wins.
    _pendingScene = name;
}

void World::LoadSceneNow(const std::string& name) {
    DOLLJAR_CHECK(!_inFrame,
                  "LoadSceneNow is for start-up and tests between frames; inside a frame use LoadScene, "
                  "which replaces the scene at the end of the frame");
    if (!HasScene(name)) {
        LogError() << "no scene named '" << name << "' is registered; staying in '" << _activeScene << "'";
        return;
    }
    DoLoadScene(name);
}

void World::DoLoadScene(const std::string& name) {
    // Destroy only marks and queues, so _roots does not change during this loop. The old objects
    // are gone before the builder runs, and their OnDestroyed hooks still see the old scene name.
    for (auto& root : _roots)
        if (!root->_keepAcrossLoads) Destroy(*root);
    RemoveDestroyed();
    _activeScene = name;
    SceneBuilder build = _scenes[name];  // a copy: the builder may register scenes
    build(*this);
}

// ---- the frame ----

void World::RunFixedStep() {
    // Hooks in a step get a copy with the fixed delta and the physics clock, so the frame's own
    // times stay untouched.
    FrameTime step = _time;
    step.delta = kFixedStep;
    step.unscaledDelta = kFixedStep;
    step.time = _fixedTime;
    // Run in each step, so a component made during one step can take part in the next.
    RunPendingStarts();
    RunHookList(_physicsList, Component::kPhysicsBit, [&step](Component& c) { c.OnPhysicsStep(step); });
    // By index: a subsystem made on first use inside a hook (the tween runner, from a contact report)
    // grows the list while it is walked.
    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnFixedStep(step);
    _fixedTime += kFixedStep;
}

void World::Tick(float unscaledDelta) {
    _inFrame = true;
    // Every clock moves alike, and no further than the physics can follow in one frame: on a slow
    // frame the game's timers (a limit grace, a spawn delay) would otherwise run ahead of the bodies.
    float delta = std::clamp(unscaledDelta, 0.0f, maxFrameDelta);
    const float physicsReach = static_cast<float>(maxStepsPerFrame) * kFixedStep;
    // For example, with 5 steps of 0.02 s the reach is 0.1 s; at time scale 2 a delta of 0.08
    // would need 0.16, so it is cut to 0.05. At scale 0 the test is false, so there is no division
    // by zero.
    if (delta * _timeScale > physicsReach) delta = physicsReach / _timeScale;
    // The one delta that keeps the full length of a slow frame; only negative input is raised to
    // 0.
    _time.realDelta = std::max(unscaledDelta, 0.0f);
    _time.unscaledDelta = delta;
    _time.delta = delta * _timeScale;
    _time.unscaledTime += delta;
    _time.time += _time.delta;

    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnFrameStart(_time);

    _accumulator += _time.delta;
    int steps = 0;
    // With steps of 0.02 s, 0.05 s in the accumulator gives two steps and leaves 0.01 for the next
    // frame. The tolerance runs a step that rounding left just short, which can leave a tiny
    // negative rest, reset to 0 below.
    while (_accumulator + 1e-7 >= kFixedStep && steps < maxStepsPerFrame) {
        RunFixedStep();
        _accumulator -= kFixedStep;
        ++steps;
    }
    // When the step limit ended the loop, whole steps left over are dropped and only the fraction
    // is kept, so a slow frame builds up no backlog.
    if (_accumulator > kFixedStep) _accumulator = std::fmod(_accumulator, static_cast<double>(kFixedStep));
    if (_accumulator < 0.0) _accumulator = 0.0;

    // Needed again here, as a frame may have had no fixed step, and the last step may have made
    // new components.
    RunPendingStarts();
    RunHookList(_frameList, Component::kFrameBit, [this](Component& c) { c.OnFrame(_time); });
    RunSequences(SequenceState::Wait::None);
    RunDelayedCalls();
    if (_tweenRunner) _tweenRunner(_time);
    RunHookList(_afterFrameList, Component::kAfterFrameBit, [this](Component& c) { c.OnAfterFrame(_time); });
    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnBeforeRender(_time);
    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnRender(_time);
    RunSequences(SequenceState::Wait::EndOfFrame);
    for (size_t i = 0; i < _subsystems.size(); ++i) _subsystems[i]->OnEndOfFrame(_time);
    RemoveDestroyed();
    if (!_pendingScene.empty()) {
        // Taken out and cleared before loading, so a LoadScene call made by the builder is kept
        // for the end of the next frame.
        std::string scene = std::move(_pendingScene);
        _pendingScene.clear();
        DoLoadScene(scene);
    }
    // Counted up last, so everything within one Tick sees the same number, which RunSequences
    // compares with suspendedFrame.
    ++_time.frame;
    _inFrame = false;
}

void World::DispatchImmediateGui() {
    RunHookList(_guiList, Component::kGuiBit, [](Component& c) { c.OnImmediateGui(); });
}

}  // namespace engine
