// libFuzzer target: arbitrary reply bodies for every game-services reply the client reads — the
// start-up check, the country lookup, each leaderboard reply and the rank-list payload — plus the
// warehouse token reply, a stored profile and the remote configuration. The first byte picks the
// reader; the rest is the body.
// For the payload-carrying replies the body is also wrapped with each encoding flag (Base64, the
// payload cipher under the development key, as it is), so the readers past the decoding see it too.
//
// Crashes, sanitizer reports and these checks are failures:
// - a reader answers (or declines) and never throws;
// - a list never holds more rows than its payload has room for, every row has a profile, and only
//   the player's own row may lack the "ETC" and generated-name fix-ups.
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_client_replies
// Run:   ./build/fuzz/fuzz_client_replies -max_len=4096 fuzz/corpus/client_replies/
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop/DesktopDetail.hpp"
#include "services/AESCipher.hpp"
#include "services/Base64.hpp"
#include "services/LeaderboardReplies.hpp"
#include "services/QuillonCommon.hpp"
#include "services/WarehouseAuth.hpp"

namespace {

constexpr const char* kKey = "devLeaderboardKey0123456789abcde";
const LeaderboardReplies::OwnProfile kOwn{"ABCDE_00032FBK5N_01234", {"Me", "KR"}};

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckList(const QuillonGetRankInfo& list, size_t bodySize) {
    Check(list.userList.size() <= bodySize);
    for (const auto& row : list.userList) {
        Check(row.metaInfo.has_value());
        if (row.UserKey == kOwn.userKey) continue;
        Check(!row.metaInfo->UserName.empty());
        Check(!row.metaInfo->CountryCode.empty());
    }
}

void ReadLeaderboard(std::string_view body) {
    using namespace LeaderboardReplies;
    ParseUserInfoReply(body);
    ParseSendScoreReply(body, kKey);
    ParseSendTotalScoreReply(body, kKey);
    ParseMyRankReply(body, kKey);
    const auto list = ParseRankListReply(body, kKey, kOwn);
    if (list.kind == ReplyKind::Answer) CheckList(list.value.list, body.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);  // the readers log what they refuse; that is not a finding
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (pick % 7) {
            case 0:
                QuillonCommon::ParseInitCheckReply(body);
                break;
            case 1:
                QuillonCommon::ParseCountryReply(body);
                break;
            case 2:
                ReadLeaderboard(body);
                break;
            case 3: {
                // The body as the payload of each encoding.
                const std::string payloads[] = {"0&" + Base64::Encode(body),
                                                "1&" + AESCipher::AES256_encrypt(body, kKey), "2&" + body};
                for (const auto& p : payloads) {
                    ReadLeaderboard("1&" + p);
                    ReadLeaderboard("1&KR&Weekly&" + p);
                }
                break;
            }
            case 4:
                try {
                    CheckList(LeaderboardReplies::ParseRankListPayload(body, kOwn), body.size());
                } catch (const std::invalid_argument&) {
                } catch (const std::out_of_range&) {
                }
                break;
            case 5:
                if (const auto config = platform::detail::ReadRemoteConfig(body)) Check(config->size() <= 4);
                break;
            default:
                WarehouseAuth::ParseTokenReply(body);
                try {
                    LeaderboardReplies::ProfileFromJson(body);
                } catch (const std::exception&) {
                }
                break;
        }
    } catch (...) {
        std::abort();  // the readers promise not to throw
    }
    return 0;
}
