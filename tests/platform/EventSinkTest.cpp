// The desktop measurement sink and remote configuration: the event file rotates and keeps its last
// events, sealed batches wait on disk up to their cap and go out one at a time with a back-off, and
// the remote configuration falls back to its cached answer when the services are away.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.hpp"
#include "platform/Analytics.hpp"
#include "platform/desktop/EventSink.hpp"
#include "platform/test/FakeWebRequests.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string FromB64(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::vector<json> Lines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

struct SinkFixture : ::testing::Test {
    testing::TempDir dir;
    FakeWebRequests web;
    double now = 100;
    EventSinkOptions options;

    std::unique_ptr<EventSink> Make() {
        return std::make_unique<EventSink>(
            dir / "analytics", options, [this] { return now; }, &web);
    }
    static void Design(EventSink& sink, int i) {
        sink.Record({{"kind", "design"}, {"name", "E" + std::to_string(i)}});
    }
    // The seq numbers of the batch sent by post `index`.
    std::vector<int> SentSeqs(size_t index) const {
        std::vector<int> seqs;
        for (const auto& e : json::parse(FromB64(*web.Posts().at(index).Field("events"))))
            seqs.push_back(e["seq"].get<int>());
        return seqs;
    }
};

TEST_F(SinkFixture, TheEventFileRotatesAtItsSizeAndKeepsTwoOldFilesOfTheLatestEvents) {
    options.rotateBytes = 400;
    options.keepRotated = 2;
    auto sink = Make();
    for (int i = 1; i <= 60; ++i) Design(*sink, i);

    const std::string folder = dir / "analytics";
    EXPECT_FALSE(fs::exists(folder + "/events.3.jsonl"));
    std::vector<int> seqs;
    for (const char* name : {"events.2.jsonl", "events.1.jsonl", "events.jsonl"}) {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(fs::exists(path)) << name;
        EXPECT_LE(fs::file_size(path), options.rotateBytes) << name;
        for (const json& line : Lines(path)) seqs.push_back(line["seq"].get<int>());
    }
    // Oldest file first, the lines run on without a gap up to the last event.
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), 60);
    for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
    const json last = Lines(folder + "/events.jsonl").back();
    EXPECT_EQ(last["name"], "E60");
    EXPECT_EQ(last["kind"], "design");
    EXPECT_TRUE(last.contains("at"));
}

TEST_F(SinkFixture, UnsentBatchesWaitOnDiskUpToTheirCapTheOldestGivingWay) {
    options.batchMaxEvents = 3;
    options.maxPendingBatches = 4;
    {
        auto sink = Make();  // no endpoint: nothing can go out
        for (int i = 1; i <= 20; ++i) Design(*sink, i);
        sink->Update();
        EXPECT_EQ(sink->PendingBatches(), 4u);
        EXPECT_TRUE(web.Posts().empty());
    }  // the open batch (event 19 and 20) is sealed at the end of the run, the cap still holds

    auto sink = Make();
    EXPECT_EQ(sink->PendingBatches(), 4u);
    sink->SetEndpoint("http://svc/", "vexa-dev", "USER");
    std::vector<int> seqs;
    for (int round = 0; round < 10 && sink->PendingBatches() > 0; ++round) {
        sink->Update();
        ASSERT_TRUE(web.CompleteNext(WebResult::Success, 200, "1"));
        for (int s : SentSeqs(web.Posts().size() - 1)) seqs.push_back(s);
        sink->Update();
    }
    EXPECT_EQ(seqs, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(SinkFixture, ABatchGoesOutOneAtATimeAndAFailureWaitsLongerEachTimeThenTheSameBatchIsResent) {
    options.batchSeconds = 5;
    options.retrySeconds = 10;
    options.maxRetrySeconds = 15;
    auto sink = Make();
    sink->SetEndpoint("http://svc/", "vexa-dev", "USER");
    for (int i = 1; i <= 3; ++i) Design(*sink, i);
    sink->Update();
    EXPECT_TRUE(web.Posts().empty()) << "the batch is still open";
    now += 5;
    sink->Update();
    ASSERT_EQ(web.Posts().size(), 1u);
    const auto& post = web.Posts()[0];
    EXPECT_EQ(post.url, "http://svc/sendEvents");
    EXPECT_EQ(FromB64(*post.Field("gameCode")), "vexa-dev");
    EXPECT_EQ(FromB64(*post.Field("userID")), "USER");
    EXPECT_EQ(SentSeqs(0), (std::vector<int>{1, 2, 3}));
    const std::string batchId = *post.Field("batchID");

    Design(*sink, 4);
    now += 5;
    sink->Update();  // a second batch is sealed, but the first is still in flight
    EXPECT_EQ(web.Posts().size(), 1u);

    struct Step {
        WebResult result;
        long code;
        double waitBefore;  // how long the next try waits
    };
    for (const Step& s : {Step{WebResult::ConnectionError, 0, 10}, Step{WebResult::ProtocolError, 503, 15},
                          Step{WebResult::Success, 200, 15}}) {
        const size_t before = web.Posts().size();
        ASSERT_TRUE(web.CompleteNext(s.result, s.code, s.code == 200 ? "0" : ""));
        sink->Update();
        now += s.waitBefore - 0.5;
        sink->Update();
        EXPECT_EQ(web.Posts().size(), before) << "retried too early";
        now += 0.5;
        sink->Update();
        ASSERT_EQ(web.Posts().size(), before + 1);
        EXPECT_EQ(*web.Posts().back().Field("batchID"), batchId) << "the same batch again";
    }
    // Taken: the next batch follows at once and the back-off starts afresh.
    ASSERT_TRUE(web.CompleteNext(WebResult::Success, 200, "1"));
    sink->Update();
    ASSERT_EQ(SentSeqs(web.Posts().size() - 1), (std::vector<int>{4}));
    // A batch the server refuses as malformed is dropped rather than resent for ever.
    ASSERT_TRUE(web.CompleteNext(WebResult::ProtocolError, 400, "0"));
    sink->Update();
    EXPECT_EQ(sink->PendingBatches(), 0u);
}

struct RemoteConfigFixture : SinkFixture {
    std::unique_ptr<IAnalytics> MakeAnalytics(std::shared_ptr<EventSink> sink) {
        return MakeDesktopAnalytics(
            std::move(sink), dir / "config", 2.0, [this] { return now; }, &web);
    }
    // One run: the kit starts, the services answer (or not), readiness is checked as start-up does.
    std::unique_ptr<IAnalytics> Run(std::optional<std::pair<WebResult, std::string>> answer) {
        auto sink = std::shared_ptr<EventSink>(Make());
        auto kit = MakeAnalytics(sink);
        kit->Start({"USER", "http://svc/", "vexa-dev"});
        const auto& post = web.Posts().back();
        EXPECT_EQ(post.url, "http://svc/remoteconfig");
        EXPECT_EQ(FromB64(*post.Field("userID")), "USER");
        if (answer)
            EXPECT_TRUE(web.Complete(web.Posts().size() - 1, answer->first,
                                     answer->first == WebResult::Success ? 200 : 0, answer->second));
        return kit;
    }
};

TEST_F(RemoteConfigFixture, TheLastGoodAnswerIsCachedAndStandsInWhenTheServicesAreAway) {
    const std::string good =
        R"({"ABTest":"C","FruitRefill":"12","InAppReview":"True","GameEndReview":"False"})";
    // No answer yet and no cache: not ready, however long it takes.
    {
        auto kit = Run(std::nullopt);
        now += 10;
        EXPECT_FALSE(kit->IsRemoteConfigReady());
    }
    // A fresh answer is used and cached.
    {
        auto kit = Run({{WebResult::Success, good}});
        ASSERT_TRUE(kit->IsRemoteConfigReady());
        EXPECT_EQ(kit->GetRemoteConfigValue("ABTest"), "C");
        EXPECT_EQ(kit->GetRemoteConfigValue("FruitRefill"), "12");
        EXPECT_EQ(kit->GetRemoteConfigValue("Missing"), std::nullopt);
    }
    struct Case {
        const char* what;
        std::optional<std::pair<WebResult, std::string>> answer;
        double readyAfter;  // seconds after the start
    };
    for (const Case& c :
         {Case{"the server is away", {{WebResult::ConnectionError, ""}}, 0},
          Case{"the answer is not the four texts", {{WebResult::Success, R"({"ABTest":3})"}}, 0},
          Case{"the server is slow", std::nullopt, 2.0}}) {
        auto kit = Run(c.answer);
        if (c.readyAfter > 0) {
            now += c.readyAfter - 0.1;
            EXPECT_FALSE(kit->IsRemoteConfigReady()) << c.what << ": the fresh answer may still come";
            now += 0.1;
        }
        ASSERT_TRUE(kit->IsRemoteConfigReady()) << c.what;
        EXPECT_EQ(kit->GetRemoteConfigValue("ABTest"), "C") << c.what;
        EXPECT_EQ(kit->GetRemoteConfigValue("InAppReview"), "True") << c.what;
    }
}

}  // namespace
}  // namespace platform
