#include "dolls/ThrowableEntity.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"

namespace dolljar {

void ThrowableEntity::OnSpawn(bool _bounceShowUp) {
    if (!_bounceShowUp) {
        ActivatePhysics();
        return;
    }
    const glm::vec3 fullScale = transform().LocalScale();
    transform().SetLocalScale(glm::vec3(0.0f));
    engine::Handle<ThrowableEntity> self(this);
    // The tween dies with this object, so a throwable removed while growing never gets the call.
    engine::Tween::Scale(transform(), fullScale, _showUpTime)
        .SetEase(engine::Ease::OutBounce)
        .OnComplete([self] {
            if (ThrowableEntity* t = self.Get()) t->ActivatePhysics();
        });
}

}  // namespace dolljar
