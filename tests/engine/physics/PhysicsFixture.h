#pragma once
// A small physics scene for tests: a world driven one fixed step per tick, helpers to place boxes,
// spheres and capsules, and a component that counts the reports it gets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using Kind = engine::ContactDispatch::Kind;

// Counts each kind of report and notes the step it came in.
class ReportLog : public engine::Component {
public:
    struct Entry {
        Kind kind;
        int step;
        engine::SceneObject* other;
        engine::Collider* otherCollider;
        glm::vec3 normal;
    };
    std::vector<Entry> entries;
    int step = 0;  // the fixture advances it

    int Count(Kind kind) const {
        int n = 0;
        for (const Entry& e : entries) n += e.kind == kind;
        return n;
    }
    int CountAt(Kind kind, int atStep) const {
        int n = 0;
        for (const Entry& e : entries) n += e.kind == kind && e.step == atStep;
        return n;
    }

protected:
    void OnPhysicsStep(const engine::FrameTime&) override { ++step; }
    void OnContactBegan(const engine::Contact& c) override { Note(Kind::ContactBegan, c); }
    void OnContactStays(const engine::Contact& c) override { Note(Kind::ContactStays, c); }
    void OnContactEnded(const engine::Contact& c) override { Note(Kind::ContactEnded, c); }
    void OnTriggerEntered(const engine::Contact& c) override { Note(Kind::TriggerEntered, c); }
    void OnTriggerStays(const engine::Contact& c) override { Note(Kind::TriggerStays, c); }
    void OnTriggerExited(const engine::Contact& c) override { Note(Kind::TriggerExited, c); }

private:
    void Note(Kind kind, const engine::Contact& c) {
        entries.push_back({kind, step, c.other, c.otherCollider, c.normal});
    }
};

// A 1 m thick floor whose top is at y = 0, in a world of the test's own (tables of cases use one each).
inline engine::BoxCollider& FloorIn(engine::World& world, float width = 20.0f) {
    engine::SceneObject& floor = world.CreateObject("floor");
    floor.transform().SetPosition(glm::vec3(0, -0.5f, 0));
    auto& box = floor.AddComponent<engine::BoxCollider>();
    box.SetSize(glm::vec3(width, 1, width));
    return box;
}

class PhysicsTest : public ::testing::Test {
protected:
    engine::World world;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Tick(engine::World::kFixedStep);
    }

    engine::SceneObject& Object(const char* name, const glm::vec3& position,
                                engine::Transform* parent = nullptr) {
        engine::SceneObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        return o;
    }
    engine::BoxCollider& Box(engine::SceneObject& o, const glm::vec3& size) {
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A static box: floor, wall or obstacle.
    engine::SceneObject& StaticBox(const char* name, const glm::vec3& position, const glm::vec3& size) {
        engine::SceneObject& o = Object(name, position);
        Box(o, size);
        return o;
    }
    engine::Rigidbody& DynamicBox(const char* name, const glm::vec3& position,
                                  const glm::vec3& size = glm::vec3(0.5f), float mass = 1.0f) {
        engine::SceneObject& o = Object(name, position);
        Box(o, size);
        auto& rb = o.AddComponent<engine::Rigidbody>();
        rb.SetMass(mass);
        return rb;
    }
    engine::Rigidbody& DynamicSphere(const char* name, const glm::vec3& position, float radius = 0.25f) {
        engine::SceneObject& o = Object(name, position);
        o.AddComponent<engine::SphereCollider>().SetRadius(radius);
        return o.AddComponent<engine::Rigidbody>();
    }
    engine::SceneObject& Floor() { return FloorIn(world).sceneObject(); }
};

}  // namespace physics_test
