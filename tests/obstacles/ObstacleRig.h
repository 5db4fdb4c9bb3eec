#pragma once
// The doll rig plus what the obstacles need: haptics that are counted, obstacles built the way a
// level builds them, and contacts delivered to an obstacle the way the physics layer reports them.
#include <algorithm>
#include <vector>

#include "dolls/DollRig.h"
#include "engine/physics/Rigidbody.h"
#include "obstacles/ObstacleBuilder.h"
#include "services/ServiceHooks.h"
#include "services/VibrationManager.h"

namespace obstaclerig {

using namespace dollrig;

class ObstacleRig : public Rig {
public:
    explicit ObstacleRig(const Setup& setup = {}) : Rig(setup) {
        ServiceHooks::Reset();
        ServiceHooks::Get().getVibrationsState = [] { return true; };
        ServiceHooks::Get().playHaptic = [this](const HapticRequest& r) { haptics.push_back(r.type); };
        world.CreateObject("Haptics").AddComponent<VibrationManager>();
    }
    ~ObstacleRig() { ServiceHooks::Reset(); }

    // Built in one creation batch, as inside a level clone: every field is set before Initialize runs.
    engine::SceneObject& Build(const ObstacleDescription& d) {
        world.BeginCreationBatch();
        engine::SceneObject& object = BuildObstacle(*levelRoot, d, "Obstacle");
        world.EndCreationBatch();
        return object;
    }

    int Haptics(HapticType type) const {
        int n = 0;
        for (HapticType t : haptics) n += t == type;
        return n;
    }

    // The highest the doll's hips reach over `seconds` of game time played at `fps` frames per second
    // (slow frames are clipped, so game time, not frames, is what is counted).
    float HighestHips(Doll& doll, float fps, double seconds) {
        float top = 0.0f;
        const double end = world.Time().time + seconds;
        while (world.Time().time < end) {
            world.Tick(1.0f / fps);
            top = std::max(top, doll.GetBaseRigidbody()->Position().y);
        }
        return top;
    }

    std::vector<HapticType> haptics;
};

inline ObstacleDescription Describe(ObstacleDescription::Kind kind, glm::vec2 at, float width) {
    ObstacleDescription d;
    d.kind = kind;
    d.position = at;
    d.size = glm::vec2(width, width);
    d.reward = false;
    return d;
}

// `part` touches `target`'s object: the report `target` gets.
inline void Report(engine::Component& target, DollPart& part,
                   engine::ContactDispatch::Kind kind = engine::ContactDispatch::Kind::ContactBegan) {
    engine::Contact contact;
    contact.other = &part.sceneObject();
    contact.otherCollider = part.GetBoxCollider();
    engine::ContactDispatch::Deliver(target, kind, contact);
}

}  // namespace obstaclerig
