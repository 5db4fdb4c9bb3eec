#include "ui/MotionSetting.h"

#include "engine/core/PreferenceStore.h"
#include "engine/render/ParticleBurst.h"
#include "ui/MenuKeys.h"

namespace dolljar::motion {
namespace {
constexpr float kReducedShare = 0.25f;  // what is left of a burst or a shake, 0–1
}

bool Reduced() { return engine::PreferenceStore::Default().Get(menu_keys::kReducedMotion, 0) != 0; }

float Amount() { return Reduced() ? kReducedShare : 1.0f; }

void Apply() { engine::ParticleBurst::amountScale = Amount(); }

}  // namespace dolljar::motion
