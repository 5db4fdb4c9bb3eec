/*
 * Turns physics contacts and trigger entries into held bones. A touch is resolved to a collider
 * holder, whose parent is the bone, and Catch then freezes the bone's body, freezes it and pairs
 * it with an anchor object, or joins it to the catcher by a spring, as CT says. The last two modes
 * record the bone in Catched and its anchor or joint at the same index of CatchedT or CatchedSJ.
 * OnFrame walks these paired lists to carry anchored bones and to let go of bones that are gone or
 * whose character is animated again, so CT has to stay the same while bones are held.
 */
#include "ragdoll/RagdollBoneCatcher.h"

#include <algorithm>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollControl.h"

namespace dolljar {

void RagdollBoneCatcher::OnFirstEnabled() {
    // With no numbers to match, Catch would turn every holder away, so the component removes
    // itself.
    if (ID.empty()) world().Destroy(*this);
}

bool RagdollBoneCatcher::Holds(const engine::SceneObject& bone) const {
    for (const auto& held : Catched)
        if (held.Get() == &bone) return true;
    return false;
}

void RagdollBoneCatcher::Catch(RagdollBoneColliders* holder) {
    // A null holder means the touch came from something that is not a ragdoll collider. With ID =
    // {12}, only the holder of layer 1, cell 2 (10 × 1 + 2) gets past this line.
    if (!holder || std::find(ID.begin(), ID.end(), holder->ID) == ID.end()) return;
    engine::SceneObject* bone = holder->sceneObject().Parent();
    if (!bone) return;
    engine::Rigidbody* body = bone->GetComponent<engine::Rigidbody>();
    switch (CT) {
        case CatchType::MakeKinematik:
            if (body) body->SetIsKinematic(true);
            break;
        case CatchType::MakeKinematikAndAttach: {
            if (body) body->SetIsKinematic(true);
            // A held bone can touch the catcher again; a second entry would give it a second
            // anchor.
            if (Holds(*bone)) return;
            Catched.emplace_back(bone);
            engine::SceneObject& anchor = world().CreateObject(
                "Character " + RootOf(holder->sceneObject()).Name() + " Bone " + std::to_string(holder->ID));
            // The anchor copies the bone's pose at the catch. As a child of the catcher it moves
            // along with it, and OnFrame copies its pose back onto the bone.
            anchor.transform().SetPositionAndRotation(bone->transform().Position(),
                                                      bone->transform().Rotation());
            anchor.transform().SetParent(&transform(), true);
            CatchedT.emplace_back(&anchor);
            break;
        }
        case CatchType::SpringJoint: {
            // A bone without a body has nothing to hang: it is neither joined nor recorded.
            if (!body || Holds(*bone)) return;
            // The spring joint needs a body on the catcher's own object. One added here is
            // kinematic, so the pull of the hanging bone does not move the catcher; a body already
            // there keeps its settings.
            if (!GetComponent<engine::Rigidbody>()) {
                sceneObject().AddComponent<engine::Rigidbody>().SetIsKinematic(true);
            }
            Catched.emplace_back(bone);
            engine::SpringJoint& joint = sceneObject().AddComponent<engine::SpringJoint>();
            // The catcher's end of the spring is fixed, in the catcher's local space, at the place
            // the body had when it was caught; the other end is the body's centre of mass.
            joint.SetAnchor(transform().InverseTransformPoint(body->Position()));
            joint.SetAutoConfigureConnectedAnchor(false);
            joint.SetConnectedAnchor(body->CenterOfMass());
            joint.SetConnectedBody(body);
            joint.SetSpring(Spring);
            joint.SetDamper(Damper);
            joint.SetMinDistance(MinDistance);
            joint.SetMaxDistance(MaxDistance);
            CatchedSJ.emplace_back(&joint);
            break;
        }
    }
}

bool RagdollBoneCatcher::CharacterAnimated(engine::SceneObject& bone) {
    const RagdollControl* control = RootOf(bone).GetComponent<RagdollControl>();
    return control && control->Animate;
}

void RagdollBoneCatcher::OnFrame(const engine::FrameTime&) {
    if (CT != CatchType::MakeKinematikAndAttach && CT != CatchType::SpringJoint) return;
    // From the end, so entries can go during the walk.
    for (size_t i = Catched.size(); i-- > 0;) {
        engine::SceneObject* bone = Catched[i].Get();
        // The null test comes first because CharacterAnimated dereferences the bone. A vanished
        // bone is released too, so its anchor or joint does not stay behind.
        const bool release = !bone || CharacterAnimated(*bone);
        if (CT == CatchType::MakeKinematikAndAttach) {
            if (release) {
                if (engine::SceneObject* anchor = CatchedT[i].Get()) world().Destroy(*anchor);
                // Both lists lose the same index, which keeps the remaining pairs matched. The
                // body's kinematic state is not changed by the release.
                CatchedT.erase(CatchedT.begin() + static_cast<long>(i));
                Catched.erase(Catched.begin() + static_cast<long>(i));
            } else if (engine::SceneObject* anchor = CatchedT[i].Get()) {
                bone->transform().SetPositionAndRotation(anchor->transform().Position(),
                                                         anchor->transform().Rotation());
            }
        } else if (release) {
            if (engine::SpringJoint* joint = CatchedSJ[i].Get()) world().Destroy(*joint);
            CatchedSJ.erase(CatchedSJ.begin() + static_cast<long>(i));
            Catched.erase(Catched.begin() + static_cast<long>(i));
        }
    }
}

// The contact names the other side's body object (the bone), which carries no holder; the holder is
// then the touching collider's own object.
void RagdollBoneCatcher::OnContactBegan(const engine::Contact& contact) {
    RagdollBoneColliders* holder =
        contact.other ? contact.other->GetComponent<RagdollBoneColliders>() : nullptr;
    if (!holder && contact.otherCollider)
        holder = contact.otherCollider->GetComponent<RagdollBoneColliders>();
    Catch(holder);
}

void RagdollBoneCatcher::OnTriggerEntered(const engine::Contact& contact) {
    engine::SceneObject* own = contact.otherCollider ? &contact.otherCollider->sceneObject() : nullptr;
    // Unlike a contact, a trigger entry looks only at the touching collider's own object; Catch
    // ignores a null result.
    Catch(own ? own->GetComponent<RagdollBoneColliders>() : nullptr);
}

}  // namespace dolljar
