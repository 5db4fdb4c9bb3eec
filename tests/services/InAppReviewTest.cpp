/*
 * Tests the two halves of asking for a review: the manager that requests a token and launches the
 * dialog with it, and the local prompt that stands in for a store's dialog. For the manager, a
 * fake client leaves its answers open until the test completes them, so the state between the
 * steps can be checked. The frames that run in between let the manager notice an answer. The local
 * prompt needs no world and is called directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/InAppReviewManager.h"
#include "services/LocalReviewPrompt.h"
#include "services/ServiceHooks.h"

namespace {

using dolljar::ReviewFlowRequest;
using dolljar::ReviewInfo;

// A review service that answers when the test says so.
class FakeReviewClient : public dolljar::ReviewClient {
public:
    explicit FakeReviewClient(int errorCode) : _errorCode(errorCode) {}
    // The operation is kept and returned unfinished. A null `request` therefore tells a test that
    // nobody has asked yet, and a null `launch` that no dialog was started.
    std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() override {
        request = std::make_shared<ReviewFlowRequest>();
        return request;
    }
    std::shared_ptr<const engine::AsyncOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        launchedWith = info.id;
        launch = std::make_shared<engine::AsyncOperation>();
        return launch;
    }
    // The result is filled in before Complete, because a waiting caller may read it as soon as the
    // request is done. On an error `info` stays null. Call this only after the request has been
    // made.
    void AnswerRequest() {
        request->errorCode = _errorCode;
        if (_errorCode == 0) request->info = std::make_shared<ReviewInfo>(ReviewInfo{"token"});
        request->Complete();
    }

    std::shared_ptr<ReviewFlowRequest> request;
    std::shared_ptr<engine::AsyncOperation> launch;
    std::string launchedWith;

private:
    int _errorCode;
};

class ReviewTest : public ::testing::Test {
protected:
    // The manager gets a factory, not a client. Each client it makes is also stored in `clients`,
    // in order of creation, so a test can answer them one by one. The error code is captured by
    // value because the factory outlives this call.
    dolljar::InAppReviewManager& Make(int errorCode) {
        return world.CreateObject("review").AddComponent<dolljar::InAppReviewManager>([this, errorCode] {
            clients.push_back(std::make_shared<FakeReviewClient>(errorCode));
            return clients.back();
        });
    }
    engine::World world;
    std::vector<std::shared_ptr<FakeReviewClient>> clients;
};

TEST_F(ReviewTest, ASuccessfulRequestLaunchesTheDialogAndForgetsTheTokenAfterwards) {
    auto& review = Make(0);
    world.Tick(0.02f);
    review.StartRequest();
    services_test::RunFor(world, 0.06, 0.02f);
    // After 0.06 s the client exists but has not been asked, as the delay is 0.1 s. The next run
    // brings the total to 0.16 s, past the delay.
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_FALSE(clients[0]->request) << "asked before its 0.1 s delay";
    services_test::RunFor(world, 0.1, 0.02f);
    ASSERT_TRUE(clients[0]->request);
    clients[0]->AnswerRequest();
    world.Tick(0.02f);
    EXPECT_EQ(clients[0]->launchedWith, "token");
    // The token is held while the dialog is open and dropped only after the launch completes.
    EXPECT_TRUE(review.HasReviewInfo());
    clients[0]->launch->Complete();
    world.Tick(0.02f);
    EXPECT_FALSE(review.HasReviewInfo());
}

TEST_F(ReviewTest, AFailedRequestShowsNothingAndKeepsNoToken) {
    // The fake leaves out the token for a code other than 0, so the manager has nothing to launch
    // with.
    auto& review = Make(3);
    world.Tick(0.02f);
    review.StartRequest();
    services_test::RunFor(world, 0.2, 0.02f);
    clients[0]->AnswerRequest();
    services_test::RunFor(world, 0.1, 0.02f);
    EXPECT_FALSE(clients[0]->launch);
    EXPECT_FALSE(review.HasReviewInfo());
}

TEST_F(ReviewTest, TwoRequestsInARowRunIndependentlyOnTheirOwnClients) {
    auto& review = Make(0);
    world.Tick(0.02f);
    review.StartRequest();
    review.StartRequest();
    services_test::RunFor(world, 0.2, 0.02f);
    ASSERT_EQ(clients.size(), 2u);
    // The second request is answered first. If the two shared a client or a pending request, this
    // answer would start the wrong launch or block the other one.
    clients[1]->AnswerRequest();
    world.Tick(0.02f);
    EXPECT_TRUE(clients[1]->launch);
    EXPECT_FALSE(clients[0]->launch) << "the first request has not been answered yet";
    clients[0]->AnswerRequest();
    world.Tick(0.02f);
    EXPECT_TRUE(clients[0]->launch);
}

TEST(LocalReviewPrompt, RateOpensTheStorePageAndNotNowOpensNothing) {
    dolljar::ServiceHooks::Reset();
    std::vector<std::string> opened;
    dolljar::ServiceHooks::Get().openUrl = [&](const std::string& url) { opened.push_back(url); };
    for (bool rate : {false, true}) {
        SCOPED_TRACE(rate);
        opened.clear();
        dolljar::LocalReviewPrompt prompt("https://dolljar.example/store");
        auto request = prompt.RequestReviewFlow();
        // The local prompt grants its request at once. Only the launch stays open, until one of
        // the two buttons is pressed, and both of them complete it.
        ASSERT_TRUE(request->IsDone());
        ASSERT_TRUE(request->info);
        auto launch = prompt.LaunchReviewFlow(*request->info);
        EXPECT_TRUE(prompt.PromptOpen());
        if (rate)
            prompt.Rate();
        else
            prompt.NotNow();
        EXPECT_TRUE(launch->IsDone());
        EXPECT_FALSE(prompt.PromptOpen());
        EXPECT_EQ(opened, rate ? std::vector<std::string>{"https://dolljar.example/store"}
                               : std::vector<std::string>{});
    }
    // The hook refers to the local `opened`, so it must be cleared before the test returns.
    dolljar::ServiceHooks::Reset();
}

}  // namespace
