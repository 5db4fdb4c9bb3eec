/*
 * Poses a rig by resolving bone names to scene objects ahead of time and then writing sampled clip
 * values into their local transforms. Each added clip also gets a bound form, a list of handles in
 * channel order, so applying it walks channels and targets by the same index. Playing a clip makes
 * it current and poses the bones at once; frames then advance its time while playback is on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

const HumanDescription kNoDescription;

}  // namespace

void Animator::SetHumanDescription(std::shared_ptr<const HumanDescription> description) {
    _description = std::move(description);
    BindBones();
}

const HumanDescription& Animator::GetHumanDescription() const {
    return _description ? *_description : kNoDescription;
}

void Animator::BindBones() {
    _bones.fill(Handle<SceneObject>());
    if (_description)
        for (const HumanBoneRecord& record : _description->human)
            if (auto bone = HumanBoneFromName(record.humanName))
                _bones[static_cast<size_t>(Index(*bone))] = sceneObject().FindDescendant(record.boneName);
    // Assigning to existing elements keeps the vector's storage in place, so _current stays valid
    // through a rebind.
    for (size_t i = 0; i < _bound.size(); ++i) _bound[i] = Bind(_clips[i]);
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const int i = Index(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    SceneObject* o = _bones[static_cast<size_t>(i)].Get();
    return o ? &o->transform() : nullptr;
}

void Animator::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    // Read before the push, because growing _bound can leave _current dangling and CurrentClip
    // looks through it.
    const AnimationClip* playing = CurrentClip();
    _clips.push_back(clip);
    _bound.push_back(Bind(std::move(clip)));
    _current = nullptr;  // the vector may have moved: find the playing clip again
    for (const BoundClip& b : _bound)
        if (b.clip.get() == playing) _current = &b;
}

bool Animator::Play(std::string_view clipName, bool loop, float startTime) {
    for (const BoundClip& b : _bound)
        if (b.clip->name == clipName) {
            _current = &b;
            _loop = loop;
            _time = startTime;
            Apply(b, _time);
            return true;
        }
    return false;
}

void Animator::Advance(float seconds) {
    if (!_current) return;
    _time += seconds * speed;
    // The inner fmod keeps the sign of its input, so adding the duration and wrapping again brings
    // a negative time into range: in a 2 second looping clip, -0.5 becomes 1.5. A clip without
    // length stays at 0, which keeps fmod from a zero divisor.
    const float duration = _current->clip->Duration();
    if (duration <= 0.0f)
        _time = 0.0f;
    else if (_loop)
        _time = std::fmod(std::fmod(_time, duration) + duration, duration);
    else
        _time = std::clamp(_time, 0.0f, duration);
    Apply(*_current, _time);
}

void Animator::ApplyPose(const AnimationClip& clip, float time) {
    for (const BoundClip& b : _bound)
        if (b.clip.get() == &clip) return Apply(b, time);
    // This pointer shares ownership with nothing, so it refers to the caller's clip without ever
    // deleting it. The binding is a temporary, so the clip need only live until this call returns.
    std::shared_ptr<const AnimationClip> unowned(std::shared_ptr<const AnimationClip>(), &clip);
    Apply(Bind(unowned), time);
}

void Animator::OnFrame(const FrameTime& time) {
    if (_playback) Advance(time.delta);
}

Animator::BoundClip Animator::Bind(std::shared_ptr<const AnimationClip> clip) const {
    BoundClip bound;
    bound.targets.reserve(clip->channels.size());
    for (const ClipChannel& channel : clip->channels) {
        SceneObject* target = sceneObject().Name() == channel.bone
                                  ? &sceneObject()
                                  : sceneObject().FindDescendant(channel.bone);
        // A channel whose object was not found still takes a slot, so targets and channels keep
        // matching by index.
        bound.targets.push_back(target);
    }
    bound.clip = std::move(clip);
    return bound;
}

void Animator::Apply(const BoundClip& bound, float time) const {
    const auto& channels = bound.clip->channels;
    for (size_t i = 0; i < channels.size(); ++i) {
        // The handle is resolved on each application, so a channel without an object is skipped
        // and the others still pose.
        SceneObject* target = bound.targets[i].Get();
        if (!target) continue;
        const ClipChannel& c = channels[i];
        Transform& t = target->transform();
        switch (c.property) {
            case ClipChannel::Property::Translation:
                t.SetLocalPosition(c.SampleVector(time));
                break;
            case ClipChannel::Property::Rotation:
                t.SetLocalRotation(c.SampleRotation(time));
                break;
            case ClipChannel::Property::Scale:
                t.SetLocalScale(c.SampleVector(time));
                break;
        }
    }
}

}  // namespace engine
