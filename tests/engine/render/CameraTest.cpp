/*
 * Checks how a camera maps world points to screen pixels and back, how it casts rays through
 * pixels, and how a world picks its main camera. The tests start from a fresh world whose input
 * holds a 200 by 100 screen and one camera with a 90° vertical view. The expected pixels follow
 * from those numbers, with y growing downwards and z carrying the depth in front of the camera.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    engine::World world;
    engine::Camera* camera = nullptr;

    CameraTest() {
        engine::Input::Of(world).SetScreenSize({200.0f, 100.0f});
        camera = &world.CreateObject("camera").AddComponent<engine::Camera>();
        camera->fieldOfView = 90.0f;  // tan(45°) = 1 keeps the expected values simple
    }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// At distance 10 with a 90° vertical view and a 2:1 screen, the view is 40 wide and 20 high.
TEST_F(CameraTest, WorldPointsLandOnTheExpectedPixels) {
    struct Case {
        glm::vec3 world, screen;
    } cases[] = {
        {{0, 0, 10}, {100, 50, 10}},    {{20, 0, 10}, {200, 50, 10}},  // right edge
        {{-20, 10, 10}, {0, 0, 10}},                                   // top-left corner: y grows downwards
        {{0, -10, 10}, {100, 100, 10}},                                // bottom edge
        {{10, 0, 5}, {200, 50, 5}},                                    // half as far, half as wide
    };
    for (const Case& c : cases) {
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen);
        // The depth in screen.z picks one point along the pixel's line of sight: pixel (200, 50)
        // is x 20 at depth 10 but x 10 at depth 5.
        ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world);
    }
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -3}).z, 0.0f);
}

TEST_F(CameraTest, OrthographicViewKeepsSizeWithDistance) {
    camera->orthographic = true;
    camera->orthographicSize = 5.0f;  // 10 high, 20 wide on the 2:1 screen
    for (float z : {2.0f, 50.0f}) {
        ExpectNear(camera->WorldToScreenPoint({10, 5, z}), {200, 0, z});
        ExpectNear(camera->ScreenToWorldPoint({0, 100, z}), {-10, -5, z});
    }
    // Pixel (0, 0) is the top-left corner, half of 20 to the left and half of 10 up, and the ray
    // starts on the near plane.
    engine::Ray ray = camera->ScreenPointToRay({0, 0});
    ExpectNear(ray.direction, {0, 0, 1});
    ExpectNear(ray.origin, {-10, 5, camera->nearClip});
}

TEST_F(CameraTest, RayThroughAPixelPassesThroughTheWorldPointSeenThere) {
    camera->transform().SetPosition({1, 2, -3});
    camera->transform().SetEulerAngles({10, 30, 0});
    const glm::vec3 target{4, 1, 8};
    glm::vec3 screen = camera->WorldToScreenPoint(target);
    engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // The dot product is a distance along the ray only because the direction has unit length.
    // GetPoint then gives the point of the ray closest to the target, so a ray that misses shows
    // up as a gap.
    float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-2f);
}

TEST_F(CameraTest, TurnedCameraSeesWhatItFaces) {
    camera->transform().SetEulerAngles({0, 90, 0});  // +z turned towards +x
    ExpectNear(camera->WorldToScreenPoint({7, 0, 0}), {100, 50, 7});
}

TEST_F(CameraTest, MainCameraPrefersTheMarkedActiveOne) {
    camera->isMain = false;
    EXPECT_EQ(engine::Camera::Main(world), camera) << "with no marked camera, any active one serves";
    auto& marked = world.CreateObject("marked").AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(world), &marked);
    // The marked camera drops out through its object and the other through its own enabled flag,
    // so both ways of being inactive are covered.
    marked.sceneObject().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(world), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(world), nullptr);
}

}  // namespace
