#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanBone.h"
#include "engine/anim/HumanDescription.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

// The rig of a character, on its root object: which scene object below it is which humanoid bone, the
// rig description, and clip playback. While playback is on, the current clip poses the bones every
// frame (frame clock, scaled); while it is off the bones are left to others (a ragdoll, a tool).
class Animator : public Component {
public:
    float speed = 1.0f;  // playback rate, 1 = as authored; 0–4

    // The rig description; the bones are found by name among this object's descendants, now.
    void SetHumanDescription(std::shared_ptr<const HumanDescription> description);
    // Empty description when none was set.
    const HumanDescription& GetHumanDescription() const;
    bool IsHuman() const { return _description != nullptr; }
    // Finds the bones again (after the tree under the root was rebuilt).
    void BindBones();

    // The transform of a humanoid bone, or nullptr when the rig does not map it (or it is gone).
    Transform* GetBoneTransform(HumanBone bone) const;

    // Clips this rig can play. With none, the rig has no controller and playback does nothing.
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return _clips; }
    bool HasController() const { return !_clips.empty(); }
    // Starts a clip from its beginning; false (and nothing changes) when there is no clip of that name.
    bool Play(std::string_view clipName, bool loop = true, float startTime = 0.0f);
    const AnimationClip* CurrentClip() const { return _current ? _current->clip.get() : nullptr; }
    float ClipTime() const { return _time; }

    // Playback on and off. Turning it on again resumes the current clip where it stopped.
    void SetPlaybackEnabled(bool enabled) { _playback = enabled; }
    bool PlaybackEnabled() const { return _playback; }

    // Advances the current clip by `seconds` and poses the bones (what every frame does while playback
    // is on); also for tools and benchmarks that drive time themselves.
    void Advance(float seconds);
    // Poses the bones with a clip at a time, leaving playback state alone.
    void ApplyPose(const AnimationClip& clip, float time);

protected:
    void OnFrame(const FrameTime& time) override;

private:
    // A clip with its channels bound to this rig's transforms.
    struct BoundClip {
        std::shared_ptr<const AnimationClip> clip;
        std::vector<Handle<SceneObject>> targets;  // by channel
    };
    BoundClip Bind(std::shared_ptr<const AnimationClip> clip) const;
    void Apply(const BoundClip& bound, float time) const;

    std::shared_ptr<const HumanDescription> _description;
    std::array<Handle<SceneObject>, kHumanBoneCount> _bones{};
    std::vector<std::shared_ptr<const AnimationClip>> _clips;
    std::vector<BoundClip> _bound;  // by clip, same order
    const BoundClip* _current = nullptr;
    float _time = 0.0f;
    bool _loop = true;
    bool _playback = true;
};

}  // namespace engine
