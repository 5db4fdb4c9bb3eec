/*
 * Turns one JSON obstacle into an ObstacleDescription in two passes over its kind. The first
 * switch checks the item against the key list of that kind, the second reads size and behaviour
 * with that kind's own ranges and defaults; position, reward and angle are read in between. The
 * steps must stay in this order, because the kind decides which keys are accepted and which ranges
 * apply. An early return leaves the fields not yet read as the caller passed them.
 */
#include "obstacles/ObstacleDescription.h"

#include "engine/core/JsonReader.h"
#include "throwing/JarBuilder.h"

namespace dolljar {

void ReadObstacle(const engine::JsonValue& item, ObstacleDescription& out) {
    using Kind = ObstacleDescription::Kind;
    // A default layout supplies the inner width and limit height that bound positions and widths:
    // with an inner width of 8, x could run from -4 to 4 and a mill could span up to 8.
    const JarLayout jar;
    const float halfWidth = jar.innerWidth * 0.5f;
    if (!item.IsObject()) {
        item.Fail("must be an object");
        return;
    }
    const engine::JsonValue kind = item["kind"];
    // Without a kind the value already in `out` stands, which is Bumper for a freshly made
    // description.
    if (kind.Present())
        out.kind = kind.OneOf<Kind>({{"bumper", Kind::Bumper},
                                     {"mill", Kind::Mill},
                                     {"saw", Kind::Saw},
                                     {"platform", Kind::Platform},
                                     {"petal", Kind::Petal},
                                     {"pikes", Kind::Pikes},
                                     {"fan", Kind::Fan},
                                     {"spring", Kind::Spring}},
                                    Kind::Bumper);
    // OneOf is given Bumper as its last argument, so going on after a failed read could check the
    // item against the wrong kind's keys.
    if (item.Failed()) return;
    // Each kind's own fields after the ones every kind reads.
    bool known = false;
    switch (out.kind) {
        case Kind::Bumper:
            known = item.Object({"kind", "x", "y", "width", "reward", "shape", "height", "angle"});
            break;
        case Kind::Mill:
            known = item.Object({"kind", "x", "y", "width", "reward", "height", "arms", "speed", "angle"});
            break;
        case Kind::Saw:
            known = item.Object({"kind", "x", "y", "width", "reward", "speed"});
            break;
        case Kind::Platform:
            known = item.Object({"kind", "x", "y", "width", "reward", "height"});
            break;
        case Kind::Petal:
            known = item.Object({"kind", "x", "y", "width", "reward", "height", "angle", "hitAngle",
                                 "hitSpeed", "hitCooldown"});
            break;
        case Kind::Pikes:
            known = item.Object({"kind", "x", "y", "width", "reward", "height", "angle"});
            break;
        case Kind::Fan:
            known =
                item.Object({"kind", "x", "y", "width", "reward", "angle", "speed", "windForce", "reach"});
            break;
        case Kind::Spring:
            // The key spellings here and in the second switch must match, fireStrenght included,
            // or a level's value would not reach its field.
            known = item.Object({"kind", "x", "y", "width", "reward", "height", "fireStrenght", "fireTime",
                                 "cooldownTime", "fireDelay", "constant"});
            break;
    }
    if (!known) return;
    // Everything lies inside the jar and below its limit line.
    out.position.x = item["x"].Float(-halfWidth, halfWidth);
    out.position.y = item["y"].Float(0.0f, jar.limitHeight);
    out.reward = item["reward"].BoolOr(out.kind == Kind::Bumper);
    out.angle = item["angle"].FloatOr(0.0f, -360.0f, 360.0f);
    const engine::JsonValue width = item["width"];
    const engine::JsonValue height = item["height"];
    switch (out.kind) {
        case Kind::Bumper: {
            using Shape = ObstacleDescription::Shape;
            out.shape =
                item["shape"].OneOf<Shape>({{"box", Shape::Box}, {"round", Shape::Round}}, Shape::Box);
            out.size.x = width.Float(0.1f, 2.0f * halfWidth);
            // A round bumper takes its diameter for both sides, so a width of 1.5 gives 1.5 by
            // 1.5, and its height key is listed but not read.
            out.size.y = out.shape == Shape::Round ? out.size.x : height.Float(0.1f, 2.0f);
            break;
        }
        case Kind::Mill:
            out.size = {width.Float(1.0f, 2.0f * halfWidth), height.FloatOr(0.35f, 0.1f, 1.0f)};
            out.arms = item["arms"].IntOr(2, 1, 4);
            // Speed defaults are written per kind, since the struct's own 0 would leave a mill,
            // saw or fan still.
            out.speed = item["speed"].FloatOr(60.0f, -720.0f, 720.0f);
            break;
        case Kind::Saw:
            out.size.x = out.size.y = width.Float(0.4f, 4.0f);
            out.speed = item["speed"].FloatOr(240.0f, -1440.0f, 1440.0f);
            break;
        case Kind::Platform:
            out.size = {width.Float(0.5f, 2.0f * halfWidth), height.FloatOr(0.5f, 0.1f, 2.0f)};
            break;
        case Kind::Petal:
            out.size = {width.Float(0.5f, 5.0f), height.FloatOr(0.35f, 0.1f, 1.0f)};
            // The field's current value is the default, so a missing key keeps what the struct
            // starts with, such as 30 degrees here.
            out.hitAngle = item["hitAngle"].FloatOr(out.hitAngle, -360.0f, 360.0f);
            out.hitSpeed = item["hitSpeed"].FloatOr(out.hitSpeed, 0.05f, 1.0f);
            out.hitCooldown = item["hitCooldown"].FloatOr(out.hitCooldown, 0.0f, 10.0f);
            break;
        case Kind::Pikes:
            out.size = {width.Float(0.5f, 2.0f * halfWidth), height.FloatOr(0.5f, 0.2f, 1.5f)};
            break;
        case Kind::Fan:
            out.size.x = out.size.y = width.Float(0.5f, 4.0f);
            out.speed = item["speed"].FloatOr(540.0f, -2000.0f, 2000.0f);
            out.windForce = item["windForce"].FloatOr(120.0f, 0.0f, 5000.0f);
            out.reach = item["reach"].FloatOr(5.0f, 0.5f, 12.0f);
            break;
        case Kind::Spring:
            out.size = {width.Float(0.5f, 4.0f), height.FloatOr(0.8f, 0.2f, 3.0f)};
            out.fireStrenght = item["fireStrenght"].FloatOr(out.fireStrenght, 0.1f, 5.0f);
            out.fireTime = item["fireTime"].FloatOr(out.fireTime, 0.02f, 3.0f);
            out.cooldownTime = item["cooldownTime"].FloatOr(out.cooldownTime, 0.02f, 5.0f);
            out.fireDelay = item["fireDelay"].FloatOr(out.fireDelay, 0.0f, 3.0f);
            out.constant = item["constant"].BoolOr(false);
            break;
    }
}

}  // namespace dolljar
