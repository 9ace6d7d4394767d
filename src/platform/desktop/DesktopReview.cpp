/*
 * Answers a review request at once, inside the call, with an error text and an empty ReviewInfo;
 * launching a review does nothing.
 */
#include "platform/Review.hpp"

namespace platform {
namespace {

class DesktopReviewService final : public IReviewService {
public:
    void RequestReviewFlow(std::function<void(const std::string&, ReviewInfo)> done) override {
        if (done) done("no in-app review on this desktop", {});
    }
    void LaunchReviewFlow(const ReviewInfo&) override {}
};

}  // namespace

std::unique_ptr<IReviewService> MakeDesktopReviewService() {
    return std::make_unique<DesktopReviewService>();
}

}  // namespace platform
