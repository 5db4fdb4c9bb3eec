#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SpringJoint;
}

namespace dolljar {

class RagdollBoneColliders;

enum class CatchType : int32_t {
    MakeKinematik = 0,           // freeze the bone where it is; nothing is recorded or released
    MakeKinematikAndAttach = 1,  // freeze it and carry it with an anchor under the catcher every frame
    SpringJoint = 2,             // hang it from the catcher on a spring joint
};

// Grabs selected bones of ragdoll characters that touch it (a hook, a hand, a sticky surface), picked by
// the bone number of the collider holder that touched. A held bone is let go on the first frame its
// character is animated again.
class RagdollBoneCatcher : public engine::Component {
public:
    std::vector<int32_t> ID;  // bone numbers to catch
    CatchType CT = CatchType::MakeKinematik;
    float Spring = 1000.0f;  // spring joints: newtons per metre
    float Damper = 0.0f;
    float MinDistance = 0.0f;  // metres
    float MaxDistance = 1.0f;

    size_t HeldCount() const { return Catched.size(); }
    engine::SceneObject* Held(size_t i) const { return Catched[i].Get(); }
    engine::SceneObject* Anchor(size_t i) const { return i < CatchedT.size() ? CatchedT[i].Get() : nullptr; }
    engine::SpringJoint* HeldJoint(size_t i) const {
        return i < CatchedSJ.size() ? CatchedSJ[i].Get() : nullptr;
    }

protected:
    void OnFirstEnabled() override;
    void OnFrame(const engine::FrameTime& time) override;
    void OnContactBegan(const engine::Contact& contact) override;
    void OnTriggerEntered(const engine::Contact& contact) override;

private:
    void Catch(RagdollBoneColliders* holder);
    bool Holds(const engine::SceneObject& bone) const;
    // Whether the bone's character is animated (a ragdoll root without its control never is).
    static bool CharacterAnimated(engine::SceneObject& bone);

    std::vector<engine::Handle<engine::SceneObject>> Catched;
    std::vector<engine::Handle<engine::SceneObject>> CatchedT;
    std::vector<engine::Handle<engine::SpringJoint>> CatchedSJ;
};

}  // namespace dolljar
