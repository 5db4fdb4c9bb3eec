#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/FrameTime.h"
#include "engine/core/LiveComponents.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace engine {

struct SequenceState;

// An engine service that joins the frame loop (physics, rendering, input, audio). The world owns it.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnFrameStart(const FrameTime&) {}    // input is read here
    virtual void OnFixedStep(const FrameTime&) {}     // after components' OnPhysicsStep
    virtual void OnBeforeRender(const FrameTime&) {}  // after OnAfterFrame (physics interpolation)
    virtual void OnRender(const FrameTime&) {}
    virtual void OnEndOfFrame(const FrameTime&) {}  // after end-of-frame sequences, before removal
    virtual void OnObjectRemoved(SceneObject&) {}   // an object is about to be deleted
};

// The running scene: owns every scene object, the registered scenes, the subsystems, and the frame loop.
//
// One frame (Tick):
//   subsystems' OnFrameStart (input)
//   fixed steps of 0.02 s while the accumulated scaled time allows (at most maxStepsPerFrame):
//       pending OnFirstEnabled, components' OnPhysicsStep, subsystems' OnFixedStep (simulate, report)
//   pending OnFirstEnabled, components' OnFrame
//   timed sequences and delayed calls, then tweens
//   components' OnAfterFrame, subsystems' OnBeforeRender and OnRender
//   end-of-frame sequences, subsystems' OnEndOfFrame, removal of destroyed objects, a requested scene load
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code without a reference to one talks to (the most recently made one).
    static World& Current();
    static bool HasCurrent();

    // Objects.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Removed at the end of the frame; until then it is still reachable and still gets contacts.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Removed now, for tools and tests between frames (checked in the dev preset).
    void DestroyImmediate(SceneObject& object);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    SceneObject* FindObject(std::string_view name) const;  // depth first over all roots
    // The live components of a listed type (see TypeSlot.h), in the order a depth-first walk of the
    // scene meets them, kept up to date without walking it. Do not change the scene while iterating.
    template <class T>
    LiveView<T> Live() {
        static_assert(ListedComponent<T>, "Live takes a type with kListedByScene");
        return LiveView<T>(LiveOf(TypeSlot<std::remove_cv_t<T>>()));
    }

    // Creation batches: inside one, OnCreated waits until the outermost batch ends (template cloning).
    void BeginCreationBatch() { ++_creationBatch; }
    void EndCreationBatch();

    // Scenes.
    using SceneBuilder = std::function<void(World&)>;
    void RegisterScene(const std::string& name, SceneBuilder build);
    bool HasScene(const std::string& name) const { return _scenes.count(name) != 0; }
    std::vector<std::string> SceneNames() const;  // in name order
    // Replaces the current scene at the end of this frame; objects kept across loads stay.
    void LoadScene(const std::string& name);
    // Replaces it now (start-up, tests; between frames, checked in the dev preset).
    void LoadSceneNow(const std::string& name);
    const std::string& ActiveSceneName() const { return _activeScene; }

    // Time and the loop.
    static constexpr float kFixedStep = 0.02f;  // seconds per physics step
    int maxStepsPerFrame = 5;                   // catch-up bound, so a slow frame cannot spiral
    float maxFrameDelta = 0.25f;                // seconds; longer frames (a debugger stop) are clipped
    // A frame is also clipped to what physics can follow (maxStepsPerFrame steps of scaled time), and
    // every clock alike: game time never runs ahead of the bodies on a slow machine, it slows with them.
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    const FrameTime& Time() const { return _time; }
    // Fraction of a physics step that the scaled clock is ahead of the last step, for interpolation.
    float StepInterpolation() const { return static_cast<float>(_accumulator / kFixedStep); }
    // Runs one frame that lasted `unscaledDelta` real seconds.
    void Tick(float unscaledDelta);
    // True while Tick runs; work started between frames belongs to the next one.
    bool InFrame() const { return _inFrame; }
    // Ends the application at the end of this frame (the platform loop reads it).
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // Subsystems (one per type).
    template <class T, class... Args>
    T& AddSubsystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        _subsystemIndex[std::type_index(typeid(T))] = owned.get();
        _subsystems.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetSubsystem() const {
        auto it = _subsystemIndex.find(std::type_index(typeid(T)));
        return it == _subsystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Immediate-mode widgets: the renderer calls this between starting and finishing its UI frame.
    void DispatchImmediateGui();

    // For Component.
    void RegisterSequence(std::shared_ptr<SequenceState> state);
    void RunSequenceStep(SequenceState& state);  // resumes once; the caller keeps it alive
    void AddDelayedCall(const Component& owner, float seconds, Clock clock, std::function<void()> action);
    void CancelDelayedCalls(const Component& owner);
    bool HasDelayedCalls(const Component& owner) const;

    // Tweens and other per-frame work that is not a component registers here (run after sequences).
    using FrameCallback = std::function<void(const FrameTime&)>;
    void SetTweenRunner(FrameCallback runner) { _tweenRunner = std::move(runner); }

    size_t ObjectCount() const { return _objectCount; }

private:
    friend class SceneObject;
    friend class Component;

    struct DelayedCall {
        const Component* owner;
        std::weak_ptr<const void> alive;
        double at;
        Clock clock;
        std::function<void()> action;
    };

    const std::vector<Component*>& LiveOf(int slot);
    void RefreshLive(Component& c);  // after anything that may change whether c is active and enabled
    void OnComponentAttached(Component& c);
    void CreateComponent(Component& c);    // OnCreated (+ OnEnabled) when it is time
    void ActivateComponent(Component& c);  // created if need be, else OnEnabled
    void ActivateTree(SceneObject& o);     // after activation: pending creations and OnEnabled
    void DeactivateTree(SceneObject& o);   // OnDisabled for components that stop being active
    void NotifyEnabled(Component& c);
    void NotifyDisabled(Component& c);
    void RunPendingStarts();
    void RunFixedStep();
    template <class Fn>
    void RunHookList(std::vector<Component*>& list, unsigned bit, Fn&& call);
    void RunSequences(SequenceState::Wait phase);
    void RunDelayedCalls();
    void RemoveDestroyed();
    void RetireTree(SceneObject& o);  // every component: OnDisabled, OnDestroyed
    void RetireComponent(Component& c);
    std::unique_ptr<SceneObject> Detach(SceneObject& o);
    void CompactLists();
    void MarkPendingDestroy(SceneObject& o);
    void DoLoadScene(const std::string& name);

    std::vector<std::unique_ptr<SceneObject>> _roots;
    LiveComponents _live;
    std::map<std::string, SceneBuilder> _scenes;
    std::string _activeScene;
    std::string _pendingScene;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    std::map<std::type_index, Subsystem*> _subsystemIndex;

    std::vector<Component*> _physicsList, _frameList, _afterFrameList, _guiList;
    std::vector<Component*> _pendingStart;
    std::vector<Component*> _pendingCreate;  // waiting for the creation batch to end
    std::vector<std::shared_ptr<SequenceState>> _sequences;
    std::vector<DelayedCall> _delayedCalls;
    std::vector<Handle<SceneObject>> _destroyQueue;
    std::vector<Handle<Component>> _componentDestroyQueue;
    FrameCallback _tweenRunner;

    FrameTime _time;
    World* _previousCurrent = nullptr;
    double _accumulator = 0.0;
    double _fixedTime = 0.0;
    float _timeScale = 1.0f;
    int _targetFrameRate = 60;
    int _creationBatch = 0;
    size_t _objectCount = 0;
    bool _quitRequested = false;
    bool _inFrame = false;
    // A queued component may be able to start: one was queued or became active and enabled since the
    // last pass. Without it the pass is skipped, so components parked inactive cost nothing each step.
    bool _startsMayRun = false;
};

}  // namespace engine
