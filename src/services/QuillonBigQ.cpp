/*
 * Sends a row of player facts to the warehouse on a repeating real-time beat. Load decrypts the
 * credentials into googleServerKey and starts the heartbeat routine; each beat calls SendUserLog,
 * which prepares the row, the URL and, if needed, a signed assertion, and leaves the network part
 * to InsertWWW. The access token and its end time are shared between beats: InsertWWW stores them
 * and SendUserLog decides from them whether to sign in again. Initialize has to run before Load,
 * since it supplies the file path and the key that Load uses.
 */
#include "services/QuillonBigQ.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "services/AESCipher.hpp"
#include "services/Base64.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonRequest.hpp"
#include "services/QuillonTimer.hpp"
#include "services/WarehouseAuth.hpp"

namespace {

int64_t NowSeconds() {
    using namespace std::chrono;
    return floor<seconds>(platform::Services().clock->Now().utc).time_since_epoch().count();
}

std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// The credentials file's text, or "" when there is none to read.
std::string ReadCredentialsFile(const std::string& setting) {
    if (setting.empty()) return {};
    std::filesystem::path path(setting);
    if (path.is_relative()) {
        const std::string& config = platform::Services().paths.config;
        // Without a config folder a relative path would be looked up in the working directory, so
        // it counts as no file.
        if (config.empty()) return {};
        path = std::filesystem::path(config) / path;
    }
    std::error_code ec;
    // The error_code form does not throw, so a missing file and a path that cannot be examined
    // both count as no credentials.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that exists but cannot be opened leaves the stream failed without end-of-file; that
    // is an error, unlike a missing file.
    if (!in && !in.eof()) throw std::runtime_error("the credentials file cannot be read");
    return text.str();
}

std::string Decrypt(const std::string& text, const std::string& key) {
    // This check must come before the span below, which takes exactly KeySize bytes from
    // key.data() and would read past the end of a shorter key.
    if (key.size() != AESCipher::KeySize)
        throw std::invalid_argument("FILE_ENCRYT must be " + std::to_string(AESCipher::KeySize) + " bytes");
    const auto cipher = Base64::Decode(Trimmed(text));
    if (!cipher || cipher->empty()) throw std::invalid_argument("the credentials file is not Base64");
    static constexpr std::array<uint8_t, AESCipher::BlockSize> kZeroIv{};
    const auto plain =
        AESCipher::DecryptBytes({reinterpret_cast<const uint8_t*>(cipher->data()), cipher->size()},
                                std::span<const uint8_t, AESCipher::KeySize>(
                                    reinterpret_cast<const uint8_t*>(key.data()), AESCipher::KeySize),
                                kZeroIv, true);
    if (!plain) throw std::invalid_argument("the credentials do not decrypt with FILE_ENCRYT");
    return {reinterpret_cast<const char*>(plain->data()), plain->size()};
}

// Two 64-bit draws of 16 hex digits each make 32 characters, which fit in the buffer with their
// terminator. The engine is static, so it is seeded once and later ids continue the same sequence.
std::string NewInsertId() {
    static std::mt19937_64 engine{std::random_device{}()};
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(engine()),
                  static_cast<unsigned long long>(engine()));
    return text;
}

}  // namespace

void QuillonBigQ::Initialize() {
    SceneSingleton<QuillonBigQ>::Initialize();
    const auto& deployment = *platform::Services().deployment;
    const auto fill = [&](std::string& field, const char* key, const char* fallback = "") {
        if (field.empty()) field = deployment.GetString(key, fallback);
    };
    fill(GoogleServiceAccountKeyFile, "WarehouseCredentialsFile");
    fill(productID, "WarehouseProject");
    fill(datasetId, "WarehouseDataset");
    fill(tableUserLog, "WarehouseTable");
    fill(warehouseAddress, "WarehouseAddress", "http://127.0.0.1:8650");
    // FILE_ENCRYT is static, so a value that is already set outlives the component and is not
    // replaced here.
    if (FILE_ENCRYT.empty()) FILE_ENCRYT = deployment.GetString("FILE_ENCRYT");
    while (!warehouseAddress.empty() && warehouseAddress.back() == '/') warehouseAddress.pop_back();
}

void QuillonBigQ::Load() {
    load = true;
    // Clearing both first means that a reload which fails or finds no file cannot go on with the
    // former account or its token.
    googleServerKey.clear();
    m_accessToken.clear();
    try {
        const std::string text = ReadCredentialsFile(GoogleServiceAccountKeyFile);
        if (!text.empty()) {
            std::string plain = Decrypt(text, FILE_ENCRYT);
            WarehouseAuth::ParseServiceAccount(plain);  // fails here rather than on every row
            googleServerKey = std::move(plain);
        }
    } catch (const std::exception& e) {
        spdlog::error("QuillonBigQ Load Error {}", e.what());
        // A heartbeat from an earlier Load keeps running after this return, but its beats do
        // nothing while googleServerKey is empty.
        return;
    }
    // Stopping the old routine first keeps a second Load from leaving two heartbeats, and so
    // double rows.
    m_SendUserLogRoutine.Stop();
    if (gameObject().activeInHierarchy()) m_SendUserLogRoutine = StartRoutine(HeartbeatRoutine());
}

// The wait starts when SendUserLog returns, and that only starts the sending, so a slow reply does
// not hold up the next row: beats fall at about 3, 33 and 63 seconds. The loop has no end of its
// own.
engine::Routine QuillonBigQ::HeartbeatRoutine() {
    co_await engine::WaitForSecondsRealtime{FirstRowSeconds};
    for (;;) {
        SendUserLog();
        co_await engine::WaitForSecondsRealtime{RowIntervalSeconds};
    }
}

// The JSON type keeps insertion order, so the order of the assignments is the column order. A
// missing QuillonCommon throws, which SendUserLog logs, while a missing timer only gives times of
// "0".
nlohmann::ordered_json QuillonBigQ::BuildUserLogRow() {
    const CommonInfo& info = QuillonCommon::commonInfo;
    auto* common = QuillonCommon::Instance();
    if (!common) throw std::runtime_error("no QuillonCommon to read the play day from");
    const auto* timer = QuillonTimer::Instance();
    const auto whole = [](double seconds) {
        return std::to_string(static_cast<int64_t>(std::floor(seconds)));
    };
    char playday[16];
    // Three digits at least: day 7 becomes "007", day 1234 stays "1234".
    std::snprintf(playday, sizeof playday, "%03d", common->GetPlayDay());

    nlohmann::ordered_json row;
    row["UserKey"] = QuillonCommon::GetUserIndex();
    row["Platform"] = std::string(QuillonRequest::Platform);
    row["Country"] = info.country;
    row["Version"] = info.version;
    row["InstallVersion"] = info.installversion;
    row["InstallTime"] = info.installtime;
    row["Playday"] = playday;
    row["Gametime"] = whole(timer ? timer->gameTime : 0);
    row["GametimeTotal"] = whole(timer ? timer->gameTimeTotal : 0);
    row["ABType"] = "";
    return row;
}

// HeartbeatRoutine has no handler of its own, so failures in preparing a row are caught here and
// the beat goes on.
void QuillonBigQ::SendUserLog() {
    if (googleServerKey.empty()) return;
    try {
        const auto account = WarehouseAuth::ParseServiceAccount(googleServerKey);
        const std::string project = productID.empty() ? account.projectId : productID;
        if (project.empty() || datasetId.empty() || tableUserLog.empty())
            throw std::invalid_argument("no warehouse project, dataset or table is set");
        const std::string url = warehouseAddress + "/bigquery/v2/projects/" + project + "/datasets/" +
                                datasetId + "/tables/" + tableUserLog + "/insertAll";
        const std::string body = WarehouseAuth::InsertAllBody(BuildUserLogRow(), NewInsertId());
        const int64_t now = NowSeconds();
        std::string assertion;
        // With a margin of 60, a token that ends at second 1000 is renewed from second 940 on. An
        // assertion left empty tells InsertWWW to use the token it has.
        if (m_accessToken.empty() || now >= m_tokenExpiresAt - TokenMarginSeconds)
            assertion = WarehouseAuth::SignJwt(account, now);
        StartRoutine(InsertWWW(account.tokenUri, std::move(assertion), url, body));
    } catch (const std::exception& e) {
        spdlog::error("QuillonBigQ SendUserLog Error {}", e.what());
    }
}

// The strings are taken by value because the routine outlives the SendUserLog call that made them;
// references would dangle after the first wait.
engine::Routine QuillonBigQ::InsertWWW(std::string tokenUri, std::string assertion, std::string url,
                                       std::string body) {
    auto& web = *platform::Services().web;
    if (!assertion.empty()) {
        // Taken before the request, so the time the exchange takes shortens the stored life: asked
        // at 1000 with 3600 seconds granted, the token ends at 4600 even if the reply came at
        // 1005.
        const int64_t askedAt = NowSeconds();
        auto exchange =
            web.PostForm(tokenUri, {{"grant_type", WarehouseAuth::JwtGrantType}, {"assertion", assertion}});
        co_await QuillonRequest::Done(exchange);
        // A failed sign-in drops this row and leaves the stored token and end time as they were,
        // so the next beat signs again.
        if (exchange->result != platform::WebResult::Success) co_return;
        const auto token = WarehouseAuth::ParseTokenReply(exchange->text);
        if (!token) co_return;
        m_accessToken = token->token;
        m_tokenExpiresAt = askedAt + token->expiresInSeconds;
    }
    if (m_accessToken.empty()) co_return;
    auto insert = web.PostBody(url, std::move(body), "application/json",
                               {{"Authorization", "Bearer " + m_accessToken}});
    co_await QuillonRequest::Done(insert);
    // A token the warehouse no longer takes is dropped, so the next row signs in afresh.
    if (insert->responseCode == 401) m_accessToken.clear();
}

// The initialiser registers the component without a call from elsewhere. FILE_ENCRYT is left out
// of the fields, so it comes from the deployment and not from a scene.
static const bool kRegistered = engine::RegisterComponent<QuillonBigQ>("QuillonBigQ", [](auto& t) {
    t.Field("GoogleServiceAccountKeyFile", &QuillonBigQ::GoogleServiceAccountKeyFile)
        .Field("productID", &QuillonBigQ::productID)
        .Field("datasetId", &QuillonBigQ::datasetId)
        .Field("tableUserLog", &QuillonBigQ::tableUserLog)
        .Field("tableEventLog", &QuillonBigQ::tableEventLog)
        .Field("tableAdjustLog", &QuillonBigQ::tableAdjustLog)
        .Field("warehouseAddress", &QuillonBigQ::warehouseAddress);
});
