// The store's in-app review service: a request for a review flow, then the flow itself.
//
// Desktop stores offer no in-app review, so the desktop service answers every request with an
// error, which the game ignores as it ignores any review error. Answers arrive on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a successful request hands to the launch; opaque to the game.
struct ReviewInfo {
    std::string token;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    // `done(error, info)`: error is empty on success.
    virtual void RequestReviewFlow(std::function<void(const std::string& error, ReviewInfo info)> done) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info) = 0;
};

std::unique_ptr<IReviewService> MakeDesktopReviewService();

// Records the calls and answers with `error` (empty: success with `info`).
struct FakeReviewService final : IReviewService {
    std::string error;
    ReviewInfo info{"review-info"};
    int requests = 0;
    int launches = 0;
    void RequestReviewFlow(std::function<void(const std::string&, ReviewInfo)> done) override {
        ++requests;
        if (done) done(error, info);
    }
    void LaunchReviewFlow(const ReviewInfo&) override { ++launches; }
};

}  // namespace platform
