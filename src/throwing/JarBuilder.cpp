#include "throwing/JarBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "playfield/Layers.h"
#include "throwing/Colba.h"
#include "throwing/DragRigidbody.h"
#include "throwing/LimitLinePulse.h"
#include "throwing/Spawner.h"

namespace dolljar {
namespace {

using glm::vec3;

// Jar walls stay out of the press ray, so a press measures its distance to the dolls or to the aim
// panel, never to the glass in front of them.
constexpr int kJarLayer = layers::kJar;
constexpr float kContainmentHeight = 6.0f;  // invisible walls above the rim, units: nothing bounces out
constexpr float kTopMargin = 0.16f;         // share of the screen over the spawn point (labels, buttons)
constexpr float kBottomMargin = 0.08f;      // share under the floor (banner)

engine::SceneObject& Wall(engine::SceneObject& parent, const char* name, const vec3& center, const vec3& size,
                          const std::shared_ptr<engine::Material>& look) {
    engine::SceneObject& o = parent.world().CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition(center);
    o.SetLayer(kJarLayer);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    if (look) o.AddComponent<engine::MeshRenderer>(engine::Mesh::RoundedBox(size, 0.12f, 8), look);
    return o;
}

engine::SceneObject& Marker(engine::SceneObject& parent, const char* name, const vec3& at) {
    engine::SceneObject& o = parent.world().CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition(at);
    return o;
}

}  // namespace

JarParts BuildJar(engine::SceneObject& levelRoot, const JarLayout& l) {
    engine::World& w = levelRoot.world();
    engine::SceneObject& jar = w.CreateObject("Jar", &levelRoot.transform());
    const float halfW = l.innerWidth * 0.5f;
    const float halfD = l.depth * 0.5f;
    const float t = l.wallThickness;
    const auto glass = engine::Material::Glass();
    const auto faintGlass = engine::Material::Glass({0.85f, 0.95f, 1.0f, 0.08f});
    const float wallHeight = l.height + t;

    // The glass: side walls, floor and back, drawn; the front pane only collides (it would veil the dolls).
    Wall(jar, "LeftWall", {-halfW - t * 0.5f, l.height * 0.5f - t * 0.5f, 0},
         {t, wallHeight, l.depth + 2 * t}, glass);
    Wall(jar, "RightWall", {halfW + t * 0.5f, l.height * 0.5f - t * 0.5f, 0},
         {t, wallHeight, l.depth + 2 * t}, glass);
    Wall(jar, "Floor", {0, -t * 0.5f, 0}, {l.innerWidth + 2 * t, t, l.depth + 2 * t}, glass);
    Wall(jar, "BackGlass", {0, l.height * 0.5f, halfD + t * 0.5f}, {l.innerWidth, l.height, t}, faintGlass);
    Wall(jar, "FrontGlass", {0, l.height * 0.5f, -halfD - t * 0.5f}, {l.innerWidth, l.height, t}, nullptr);
    // Above the rim, up past the spawn point: invisible, so a tumbling doll never leaves the play field.
    const float topY = l.spawnHeight + kContainmentHeight;
    const float upperH = topY - l.height;
    const float upperY = l.height + upperH * 0.5f;
    Wall(jar, "LeftGuard", {-halfW - t * 0.5f, upperY, 0}, {t, upperH, l.depth + 2 * t}, nullptr);
    Wall(jar, "RightGuard", {halfW + t * 0.5f, upperY, 0}, {t, upperH, l.depth + 2 * t}, nullptr);
    Wall(jar, "BackGuard", {0, upperY, halfD + t * 0.5f}, {l.innerWidth, upperH, t}, nullptr);
    Wall(jar, "FrontGuard", {0, upperY, -halfD - t * 0.5f}, {l.innerWidth, upperH, t}, nullptr);
    Wall(jar, "Lid", {0, topY + t * 0.5f, 0}, {l.innerWidth + 2 * t, t, l.depth + 2 * t}, nullptr);

    // The rim: a lip on each wall top, so the jar reads as a jar.
    const auto rim = engine::Material::Glass({0.9f, 0.97f, 1.0f, 0.45f});
    for (float side : {-1.0f, 1.0f}) {
        engine::SceneObject& lip = Marker(jar, "Rim", {side * (halfW + t * 0.5f), l.height + 0.1f, 0});
        lip.AddComponent<engine::MeshRenderer>(
            engine::Mesh::RoundedBox({t * 1.6f, 0.3f, l.depth + 2.4f * t}, 0.12f, 8), rim);
    }

    JarParts parts;
    parts.leftBorder = &Marker(jar, "LeftBorder", {-halfW, l.limitHeight, 0}).transform();
    parts.rightBorder = &Marker(jar, "RightBorder", {halfW, l.limitHeight, 0}).transform();
    parts.borderBot = &Marker(jar, "BorderBot", {0, 0, 0}).transform();

    // The limit line and, on the same object, its zone: from the line up to the rim.
    engine::SceneObject& limit = Marker(jar, "LimitLine", {0, l.limitHeight, 0});
    limit.SetTag(Colba::kLimitTag);
    limit.SetLayer(kJarLayer);
    auto& line = limit.AddComponent<engine::LineRenderer>();
    line.width = 0.07f;
    auto& zone = limit.AddComponent<engine::BoxCollider>();
    zone.SetIsTrigger(true);
    const float zoneHeight = std::max(0.2f, l.height - l.limitHeight);
    zone.SetSize({l.innerWidth, zoneHeight, l.depth});
    zone.SetCenter({0, zoneHeight * 0.5f, 0});
    limit.AddComponent<LimitLinePulse>();

    // Presses anywhere over the play field hit this trigger behind the back glass; only its distance
    // matters to the drag (no doll ever reaches it, so it reports nothing).
    engine::SceneObject& aim = Marker(jar, "AimPanel", {0, l.spawnHeight * 0.5f, halfD + t + 0.2f});
    auto& aimBox = aim.AddComponent<engine::BoxCollider>();
    aimBox.SetIsTrigger(true);
    aimBox.SetSize({60.0f, 60.0f, 0.1f});

    parts.spawnPoint = &Marker(levelRoot, "SpawnPoint", {0, l.spawnHeight, 0}).transform();

    auto& colba = jar.AddComponent<Colba>();
    colba.SetBorders(*parts.leftBorder, *parts.rightBorder);
    colba.SetLimitLine(line);
    parts.colba = &colba;
    return parts;
}

Spawner& BuildSpawner(engine::SceneObject& levelRoot, const JarParts& jar, int grenadeSpawnFrequence,
                      engine::Template grenadePrefab) {
    engine::World& w = levelRoot.world();
    engine::SceneObject& object = w.CreateObject("Spawner", &levelRoot.transform());
    auto& line = object.AddComponent<engine::LineRenderer>();
    line.width = 0.05f;
    line.color = {1.0f, 1.0f, 1.0f, 0.55f};
    auto& spawner = object.AddComponent<Spawner>();
    spawner.SetGrenadeSpawnFrequence(grenadeSpawnFrequence);
    if (jar.borderBot) spawner.SetBorderBot(*jar.borderBot);
    if (jar.spawnPoint) {
        spawner.SetSpawnPoint(*jar.spawnPoint);
        jar.spawnPoint->sceneObject().AddComponent<DragRigidbody>();
    }
    spawner.SetGrenadePrefab(std::move(grenadePrefab));
    return spawner;
}

JarCameraPose FrameJar(const JarLayout& l) {
    constexpr float kFov = 40.0f;
    const float contentBottom = -l.wallThickness - 0.4f;
    const float contentTop = l.spawnHeight + 1.0f;
    const float contentWidth = l.innerWidth + 2.0f * l.wallThickness + 1.0f;
    // Tall enough for the content plus the margins, wide enough for the jar at the phone's aspect.
    const float height = std::max((contentTop - contentBottom) / (1.0f - kTopMargin - kBottomMargin),
                                  contentWidth / l.phoneAspect);
    const float bottom = contentBottom - kBottomMargin * height;
    const float centerY = bottom + height * 0.5f;
    const float distance = height * 0.5f / std::tan(kFov * 0.5f * 3.14159265f / 180.0f);
    JarCameraPose pose;
    pose.position = {0.0f, centerY, -distance};
    pose.target = {0.0f, centerY, 0.0f};
    pose.verticalFov = kFov;
    return pose;
}

}  // namespace dolljar
