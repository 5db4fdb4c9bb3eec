#include "engine/anim/MuscleRanges.h"

#include <array>

namespace engine {

namespace {

struct Muscle {
    HumanBone bone;
    int dof;
    std::string_view name;
    float min;  // degrees
    float max;
};

using B = HumanBone;

// Default muscle ranges, in degrees, from published normal adult active ranges of motion (averages of
// the usual clinical tables), shared between joints where one human joint spans several bones (the
// spine's rotation split over Spine, Chest and UpperChest; the neck's over Neck and Head).
//
// Axes, in the bone's T-pose frame: freedom 0 (x) twists about the bone toward its child; 1 (y) and
// 2 (z) swing about the two axes across it. Signs are mirrored for the left side by the ragdoll's side
// rules, so one row serves both sides with the same meaning:
//   spine, neck, head   x turn left-right       y bend sideways            z + bend forward, - back
//   shoulder (girdle)   -                       y + forward, - back        z + down, - shrug up
//   upper arm           x + roll inward         y + forward across chest,  z + down toward the side,
//                                                 - back (from the T pose)   - up overhead
//   lower arm           x forearm twist         -                          z + elbow bend
//   hand (wrist)        -                       y + toward the thumb       z + palm bend, - back
//   upper leg (hip)     x + roll inward         y + inward, - outward      z + forward, - back
//   lower leg (knee)    x shin twist            -                          z + knee bend
//   foot (ankle)        -                       y + sole inward            z + toes up, - point down
//   toes                -                       -                          z + up, - curl
// A bone without a freedom has no muscle for it, and its default range is 0 to 0.
constexpr std::array kMuscles = {
    //     bone             dof  name                                   min     max
    Muscle{B::Spine, 0, "Spine Twist Left-Right", -15.0f, 15.0f},
    Muscle{B::Spine, 1, "Spine Left-Right", -15.0f, 15.0f},
    Muscle{B::Spine, 2, "Spine Front-Back", -15.0f, 35.0f},  // lumbar 60 / 25, shared
    Muscle{B::Chest, 0, "Chest Twist Left-Right", -15.0f, 15.0f},
    Muscle{B::Chest, 1, "Chest Left-Right", -15.0f, 15.0f},
    Muscle{B::Chest, 2, "Chest Front-Back", -10.0f, 25.0f},
    Muscle{B::UpperChest, 0, "Upper Chest Twist Left-Right", -15.0f, 15.0f},  // thoracic turn 35 per side
    Muscle{B::UpperChest, 1, "Upper Chest Left-Right", -10.0f, 10.0f},
    Muscle{B::UpperChest, 2, "Upper Chest Front-Back", -10.0f, 15.0f},
    Muscle{B::Neck, 0, "Neck Turn Left-Right", -40.0f, 40.0f},  // cervical turn 80 per side
    Muscle{B::Neck, 1, "Neck Tilt Left-Right", -25.0f, 25.0f},  // cervical side bend 45
    Muscle{B::Neck, 2, "Neck Nod Down-Up", -30.0f, 25.0f},      // flexion 50, extension 60
    Muscle{B::Head, 0, "Head Turn Left-Right", -40.0f, 40.0f},
    Muscle{B::Head, 1, "Head Tilt Left-Right", -20.0f, 20.0f},
    Muscle{B::Head, 2, "Head Nod Down-Up", -30.0f, 25.0f},
    Muscle{B::LeftShoulder, 1, "Left Shoulder Front-Back", -15.0f, 15.0f},   // protraction / retraction
    Muscle{B::LeftShoulder, 2, "Left Shoulder Down-Up", -30.0f, 10.0f},      // elevation 30, depression 10
    Muscle{B::LeftUpperArm, 0, "Left Arm Twist In-Out", -90.0f, 70.0f},      // external 90, internal 70
    Muscle{B::LeftUpperArm, 1, "Left Arm Front-Back", -45.0f, 130.0f},       // horizontal ext. 45, flex. 130
    Muscle{B::LeftUpperArm, 2, "Left Arm Down-Up", -90.0f, 90.0f},           // abduction 180 from the side
    Muscle{B::LeftLowerArm, 0, "Left Forearm Twist In-Out", -80.0f, 80.0f},  // supination / pronation 80
    Muscle{B::LeftLowerArm, 2, "Left Forearm Stretch", 0.0f, 150.0f},        // elbow flexion 150
    Muscle{B::LeftHand, 1, "Left Hand In-Out", -30.0f, 20.0f},               // ulnar 30, radial 20
    Muscle{B::LeftHand, 2, "Left Hand Down-Up", -70.0f, 80.0f},              // extension 70, flexion 80
    Muscle{B::RightShoulder, 1, "Right Shoulder Front-Back", -15.0f, 15.0f},
    Muscle{B::RightShoulder, 2, "Right Shoulder Down-Up", -30.0f, 10.0f},
    Muscle{B::RightUpperArm, 0, "Right Arm Twist In-Out", -90.0f, 70.0f},
    Muscle{B::RightUpperArm, 1, "Right Arm Front-Back", -45.0f, 130.0f},
    Muscle{B::RightUpperArm, 2, "Right Arm Down-Up", -90.0f, 90.0f},
    Muscle{B::RightLowerArm, 0, "Right Forearm Twist In-Out", -80.0f, 80.0f},
    Muscle{B::RightLowerArm, 2, "Right Forearm Stretch", 0.0f, 150.0f},
    Muscle{B::RightHand, 1, "Right Hand In-Out", -30.0f, 20.0f},
    Muscle{B::RightHand, 2, "Right Hand Down-Up", -70.0f, 80.0f},
    Muscle{B::LeftUpperLeg, 0, "Left Upper Leg Twist In-Out", -45.0f, 40.0f},  // external 45, internal 40
    Muscle{B::LeftUpperLeg, 1, "Left Upper Leg In-Out", -45.0f, 30.0f},        // abduction 45, adduction 30
    Muscle{B::LeftUpperLeg, 2, "Left Upper Leg Front-Back", -30.0f, 120.0f},   // extension 30, flexion 120
    Muscle{B::LeftLowerLeg, 0, "Left Lower Leg Twist In-Out", -20.0f, 20.0f},
    Muscle{B::LeftLowerLeg, 2, "Left Lower Leg Stretch", 0.0f, 135.0f},  // knee flexion 135
    Muscle{B::LeftFoot, 1, "Left Foot Twist In-Out", -15.0f, 35.0f},     // eversion 15, inversion 35
    Muscle{B::LeftFoot, 2, "Left Foot Up-Down", -50.0f, 20.0f},          // plantar 50, dorsiflexion 20
    Muscle{B::LeftToes, 2, "Left Toes Up-Down", -40.0f, 70.0f},          // flexion 40, extension 70
    Muscle{B::RightUpperLeg, 0, "Right Upper Leg Twist In-Out", -45.0f, 40.0f},
    Muscle{B::RightUpperLeg, 1, "Right Upper Leg In-Out", -45.0f, 30.0f},
    Muscle{B::RightUpperLeg, 2, "Right Upper Leg Front-Back", -30.0f, 120.0f},
    Muscle{B::RightLowerLeg, 0, "Right Lower Leg Twist In-Out", -20.0f, 20.0f},
    Muscle{B::RightLowerLeg, 2, "Right Lower Leg Stretch", 0.0f, 135.0f},
    Muscle{B::RightFoot, 1, "Right Foot Twist In-Out", -15.0f, 35.0f},
    Muscle{B::RightFoot, 2, "Right Foot Up-Down", -50.0f, 20.0f},
    Muscle{B::RightToes, 2, "Right Toes Up-Down", -40.0f, 70.0f},
    Muscle{B::Jaw, 1, "Jaw Left-Right", -5.0f, 5.0f},
    Muscle{B::Jaw, 2, "Jaw Close", 0.0f, 25.0f},  // mouth open
    Muscle{B::LeftEye, 1, "Left Eye Down-Up", -25.0f, 25.0f},
    Muscle{B::LeftEye, 2, "Left Eye In-Out", -35.0f, 35.0f},
    Muscle{B::RightEye, 1, "Right Eye Down-Up", -25.0f, 25.0f},
    Muscle{B::RightEye, 2, "Right Eye In-Out", -35.0f, 35.0f},
};
static_assert(kMuscles.size() == kMuscleCount, "kMuscleCount must match the table");

bool Valid(int muscle) { return muscle >= 0 && muscle < kMuscleCount; }

glm::vec3 Limit(HumanBone bone, bool max) {
    glm::vec3 out(0.0f);
    for (int dof = 0; dof < 3; ++dof)
        if (const int m = MuscleIndex(bone, dof); m >= 0)
            out[dof] = max ? DefaultMuscleMax(m) : DefaultMuscleMin(m);
    return out;
}

}  // namespace

int MuscleIndex(HumanBone bone, int dof) {
    for (size_t i = 0; i < kMuscles.size(); ++i)
        if (kMuscles[i].bone == bone && kMuscles[i].dof == dof) return static_cast<int>(i);
    return -1;
}

HumanBone MuscleBone(int muscle) {
    return Valid(muscle) ? kMuscles[static_cast<size_t>(muscle)].bone : HumanBone::Hips;
}
int MuscleDof(int muscle) { return Valid(muscle) ? kMuscles[static_cast<size_t>(muscle)].dof : -1; }
std::string_view MuscleName(int muscle) {
    return Valid(muscle) ? kMuscles[static_cast<size_t>(muscle)].name : "";
}
float DefaultMuscleMin(int muscle) {
    return Valid(muscle) ? kMuscles[static_cast<size_t>(muscle)].min : 0.0f;
}
float DefaultMuscleMax(int muscle) {
    return Valid(muscle) ? kMuscles[static_cast<size_t>(muscle)].max : 0.0f;
}
glm::vec3 DefaultLimitMin(HumanBone bone) { return Limit(bone, false); }
glm::vec3 DefaultLimitMax(HumanBone bone) { return Limit(bone, true); }

}  // namespace engine
