#pragma once
#include <memory>
#include <string>

#include "engine/core/Sequence.h"

namespace dolljar {

// The token a successful review request hands back; the launch needs it.
struct ReviewInfo {
    std::string id;
};

// A review request in flight: when done, either `info` is set or `errorCode` is non-zero.
class ReviewFlowRequest : public engine::AsyncOperation {
public:
    std::shared_ptr<const ReviewInfo> info;
    int errorCode = 0;
};

// The platform's in-app review service, one client per request. Main thread only; operations complete
// later and are polled once per frame.
class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<const engine::AsyncOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
    // In-game implementations draw their dialog here.
    virtual void DrawGui() {}
};

}  // namespace dolljar
