#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Sequence.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    StopAllSequences();
    if (_listed) world()._live.Forget(*this);
}

Transform& Component::transform() const { return _object->transform(); }
World& Component::world() const { return _object->world(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    world().RefreshLive(*this);
    if (!_object->ActiveInHierarchy() || _destroyed) return;
    if (enabled)
        world().ActivateComponent(*this);
    else
        world().NotifyDisabled(*this);
}

void Component::LearnSlots() const {
    const int count = type_slots::Count();
    for (int slot = _slotsKnown; slot < count; ++slot)
        if (type_slots::Matches(slot, *this)) _typeBits |= 1ull << slot;
    _slotsKnown = count;
}

bool Component::IsActiveAndEnabled() const { return _enabled && !_destroyed && _object->ActiveInHierarchy(); }

std::weak_ptr<SequenceState> Component::StartSequence(Sequence sequence) {
    std::erase_if(_sequences, [](const auto& s) { return s->finished; });
    std::shared_ptr<SequenceState> state = sequence.TakeState();
    if (!state) return {};
    _sequences.push_back(state);
    world().RegisterSequence(state);
    world().RunSequenceStep(*state);
    return state;
}

void Component::StopSequence(const std::weak_ptr<SequenceState>& sequence) {
    if (auto s = sequence.lock()) s->Cancel();
}

void Component::StopAllSequences() {
    for (auto& s : _sequences) s->Cancel();
    _sequences.clear();
}

void Component::InvokeAfter(float seconds, std::function<void()> action, Clock clock) {
    world().AddDelayedCall(*this, seconds, clock, std::move(action));
}

void Component::CancelInvokes() { world().CancelDelayedCalls(*this); }
bool Component::HasPendingInvokes() const { return world().HasDelayedCalls(*this); }

void Component::OnPhysicsStep(const FrameTime&) { _unusedHooks |= kPhysicsBit; }
void Component::OnFrame(const FrameTime&) { _unusedHooks |= kFrameBit; }
void Component::OnAfterFrame(const FrameTime&) { _unusedHooks |= kAfterFrameBit; }
void Component::OnImmediateGui() { _unusedHooks |= kGuiBit; }

// Bit i after kContactBeganBit stands for ContactDispatch::Kind value i.
void Component::OnContactBegan(const Contact&) { _unusedHooks |= kContactBeganBit << 0; }
void Component::OnContactStays(const Contact&) { _unusedHooks |= kContactBeganBit << 1; }
void Component::OnContactEnded(const Contact&) { _unusedHooks |= kContactBeganBit << 2; }
void Component::OnTriggerEntered(const Contact&) { _unusedHooks |= kContactBeganBit << 3; }
void Component::OnTriggerStays(const Contact&) { _unusedHooks |= kContactBeganBit << 4; }
void Component::OnTriggerExited(const Contact&) { _unusedHooks |= kContactBeganBit << 5; }

void ContactDispatch::Deliver(Component& target, Kind kind, const Contact& contact) {
    // Most components on a doll part handle no reports; after one call each they are skipped here.
    if (target._destroyed ||
        (target._unusedHooks & (Component::kContactBeganBit << static_cast<unsigned>(kind))) != 0)
        return;
    switch (kind) {
        case Kind::ContactBegan:
            target.OnContactBegan(contact);
            break;
        case Kind::ContactStays:
            target.OnContactStays(contact);
            break;
        case Kind::ContactEnded:
            target.OnContactEnded(contact);
            break;
        case Kind::TriggerEntered:
            target.OnTriggerEntered(contact);
            break;
        case Kind::TriggerStays:
            target.OnTriggerStays(contact);
            break;
        case Kind::TriggerExited:
            target.OnTriggerExited(contact);
            break;
    }
}

}  // namespace engine
