/*
 * Each StartRequest makes a new client and starts a sequence that waits briefly, asks for the
 * review info, launches the dialog with it and waits for that to end, while OnImmediateGui draws
 * whichever client is current.
 */
#include "services/InAppReviewManager.h"

#include "services/LocalReviewPrompt.h"

namespace dolljar {

InAppReviewManager::InAppReviewManager(ClientFactory factory, std::string storePageUrl)
    : _factory(factory ? std::move(factory)
                       : [url = std::move(storePageUrl)]() -> std::shared_ptr<ReviewClient> {
          return std::make_shared<LocalReviewPrompt>(url);
      }) {}

void InAppReviewManager::StartRequest() {
    _reviewManager = _factory();
    StartSequence(RequestReview());
}

engine::Sequence InAppReviewManager::RequestReview() {
    // This request keeps its own client: a second StartRequest replaces the field, not this one.
    std::shared_ptr<ReviewClient> client = _reviewManager;
    engine::WaitSeconds delay{kRequestDelay};
    co_await delay;
    if (!client) co_return;

    std::shared_ptr<const ReviewFlowRequest> request = client->RequestReviewFlow();
    engine::WaitFor requested{request};
    co_await requested;
    // A null request, a non-zero error code or absent info ends the sequence before `_reviewInfo`
    // is written, so the dereference below has an object.
    if (!request || request->errorCode != 0 || !request->info) co_return;

    _reviewInfo = request->info;
    engine::WaitFor launched{client->LaunchReviewFlow(*_reviewInfo)};
    co_await launched;
    _reviewInfo.reset();
}

void InAppReviewManager::OnImmediateGui() {
    if (_reviewManager) _reviewManager->DrawGui();
}

}  // namespace dolljar
