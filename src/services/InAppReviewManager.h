#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "services/ReviewClient.h"

namespace dolljar {

// Asks the platform's review service for its review dialog when a scene control calls StartRequest.
// Failures end the request silently. Main thread only.
class InAppReviewManager : public engine::Component {
public:
    using ClientFactory = std::function<std::shared_ptr<ReviewClient>()>;

    // Without a factory each request gets an in-game prompt that links to `storePageUrl`.
    explicit InAppReviewManager(ClientFactory factory = {}, std::string storePageUrl = {});

    void StartRequest();
    engine::Sequence RequestReview();

    bool HasReviewInfo() const { return _reviewInfo != nullptr; }

protected:
    void OnImmediateGui() override;

private:
    static constexpr float kRequestDelay = 0.1f;  // seconds before asking, so the tap's frame is over

    std::shared_ptr<ReviewClient> _reviewManager;
    std::shared_ptr<const ReviewInfo> _reviewInfo;
    ClientFactory _factory;
};

}  // namespace dolljar
