#pragma once
#include <memory>
#include <string>

#include "services/ReviewClient.h"

namespace dolljar {

// The review service of desktop and browser builds: an in-game rating prompt. "Rate" opens the store
// page through the platform's URL opener (ServiceHooks::openUrl); "Not now" just closes it. Either way
// the launch completes, and its outcome is nobody's business, as with a phone's review dialog.
class LocalReviewPrompt : public ReviewClient {
public:
    explicit LocalReviewPrompt(std::string storePageUrl) : _storePageUrl(std::move(storePageUrl)) {}

    std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() override;
    std::shared_ptr<const engine::AsyncOperation> LaunchReviewFlow(const ReviewInfo& info) override;
    void DrawGui() override;

    bool PromptOpen() const { return _launch && !_launch->IsDone(); }
    // The player's answers (the prompt's buttons; tests press them directly).
    void Rate();
    void NotNow();

private:
    std::string _storePageUrl;
    std::shared_ptr<engine::AsyncOperation> _launch;
};

}  // namespace dolljar
