#pragma once

namespace engine {

// How two touching surfaces slide and bounce. Shared between colliders through a shared_ptr; a change
// reaches a collider the next time it is given the material (SetMaterial).
struct PhysicsMaterial {
    float friction = 0.6f;  // Coulomb coefficient, 0 (ice) – 1 (rubber); the pair uses the product
    float bounciness =
        0.0f;  // restitution, 0 (no bounce) – 1 (keeps all its speed); the pair uses the larger
};

}  // namespace engine
