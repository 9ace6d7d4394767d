/*
 * Drives the fake request queue that stands in for the network: posts are recorded in order and
 * stay pending until the test finishes them, by index or as the next one waiting, and the handle
 * PostForm returned then shows the outcome.
 */
#include <gtest/gtest.h>

#include "platform/test/FakeWebRequests.hpp"

namespace platform {
namespace {

TEST(PlatformFakeWebRequests, RecordsPostsAndCompletesThemInAnyOrder) {
    FakeWebRequests web;
    // The name "user" comes twice so that the lookup by name has a duplicate to choose from; u1
    // must win over u2.
    auto first = web.PostForm("https://a.example/save", {{"user", "u1"}, {"data", "x"}, {"user", "u2"}});
    auto second = web.PostForm("https://a.example/load", {});
    ASSERT_EQ(web.Posts().size(), 2u);
    EXPECT_EQ(web.Posts()[0].url, "https://a.example/save");
    EXPECT_EQ(web.Posts()[0].Field("user"), "u1") << "the first field of a name";
    EXPECT_EQ(web.Posts()[0].Field("missing"), std::nullopt);
    EXPECT_EQ(web.PendingCount(), 2);

    web.Poll();
    EXPECT_FALSE(first->IsDone()) << "only the test finishes requests";

    EXPECT_TRUE(web.Complete(1, WebResult::ProtocolError, 503, "busy"));
    EXPECT_EQ(second->result, WebResult::ProtocolError);
    EXPECT_EQ(second->responseCode, 503);
    EXPECT_EQ(second->text, "busy");
    EXPECT_FALSE(second->error.empty()) << "a failure always carries a reason";
    EXPECT_EQ(web.PendingCount(), 1);

    // These three refusals must change nothing: request 0 has to stay pending after them, because
    // CompleteNext below still expects to find it.
    EXPECT_FALSE(web.Complete(1, WebResult::Success, 200, "")) << "already done";
    EXPECT_FALSE(web.Complete(5, WebResult::Success, 200, "")) << "no such request";
    EXPECT_FALSE(web.Complete(0, WebResult::InProgress, 0, "")) << "completing means finishing";

    EXPECT_TRUE(web.CompleteNext(WebResult::Success, 200, "{\"ok\":1}"));
    EXPECT_EQ(first->result, WebResult::Success);
    EXPECT_EQ(first->text, "{\"ok\":1}");
    EXPECT_TRUE(first->error.empty());
    EXPECT_FALSE(web.CompleteNext(WebResult::Success, 200, ""));
    EXPECT_EQ(web.PendingCount(), 0);
}

}  // namespace
}  // namespace platform
