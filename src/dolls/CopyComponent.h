#pragma once
#include "dolls/DollView.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

class Doll;

// For a doll placed straight into a scene instead of made by the catalogue: sets it up with its level
// record before its first frame.
class CopyComponent : public engine::Component {
public:
    engine::Handle<Doll> doll;
    DollView dollView;

protected:
    void OnFirstEnabled() override;
};

}  // namespace dolljar
