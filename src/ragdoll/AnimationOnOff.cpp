/*
 * Switches characters between animation and ragdoll by writing the Animate flag of their
 * RagdollControl: the button does it for a fixed list, the trigger for the character whose bone
 * touched it. A separate frame handler pins an object's world z and leaves x and y alone.
 */
#include "ragdoll/AnimationOnOff.h"

#include "engine/physics/Collider.h"
#include "engine/ui/ImmediateButton.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/RagdollControl.h"

namespace dolljar {

void AnimationOnOff::Toggle() {
    Animate = !Animate;
    for (const auto& root : GO)
        if (root)
            if (auto* control = root->GetComponent<RagdollControl>()) control->Animate = Animate;
}

void AnimationOnOff::OnImmediateGui() {
    if (engine::ui::ImmediateButton(world(), engine::ui::UiRect::FromPositionSize({10, 10}, {100, 25}),
                                    Animate ? "Animate" : "Ragdoll"))
        Toggle();
}

void AnimationOffTrigger::OnTriggerEntered(const engine::Contact& contact) {
    if (!contact.otherCollider) return;
    engine::SceneObject* parent = contact.otherCollider->sceneObject().Parent();
    if (!parent) return;
    // The search starts at the parent of the collider's object, and the first bone record found
    // there leads to the character through its Root.
    std::vector<RagdollBoneControl*> bones;
    parent->GetComponentsInChildren(bones);
    if (bones.empty() || !bones.front()->Root) return;
    if (auto* control = bones.front()->Root->GetComponent<RagdollControl>()) control->Animate = false;
}

void PositionCorection::OnFrame(const engine::FrameTime&) {
    const glm::vec3 p = transform().Position();
    transform().SetPosition({p.x, p.y, Z});
}

}  // namespace dolljar
