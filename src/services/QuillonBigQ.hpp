// The warehouse logger: a heartbeat row about the player every 30 seconds of real time (the first 3
// seconds after Load), written to the warehouse's user-log table.
//
// The service-account credentials are a deployment setting: the path of a file (relative paths are
// taken from the config folder) holding the credentials JSON encrypted with FILE_ENCRYT (AES-256-CBC,
// PKCS7, zero IV, Base64 text, as the player records). No file, no rows, and nothing is logged. Rows
// go the way real warehouse clients send them: a JWT signed with the account's key is traded at its
// token_uri for a bearer token, kept until shortly before it expires, and each row is posted in the
// insertAll shape to {warehouseAddress}/bigquery/v2/projects/{productID}/datasets/{datasetId}/tables/
// {tableUserLog}/insertAll. A lost row is neither reported nor retried. Only "QuillonBigQ Load Error "
// and "QuillonBigQ SendUserLog Error " are logged; keys, tokens and credentials never are.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/base/SceneSingleton.hpp"
#include "engine/Routine.hpp"

class QuillonBigQ : public SceneSingleton<QuillonBigQ> {
public:
    static constexpr float FirstRowSeconds = 3;
    static constexpr float RowIntervalSeconds = 30;
    // A token this close to its end is renewed before use.
    static constexpr int64_t TokenMarginSeconds = 60;

    // Scene settings; empty ones are filled from the deployment settings in Initialize.
    std::string GoogleServiceAccountKeyFile;  // path of the encrypted credentials
    std::string productID;                    // empty: the credentials' project_id
    std::string datasetId;
    std::string tableUserLog;
    std::string tableEventLog, tableAdjustLog;  // further tables, not written by the game
    std::string warehouseAddress;               // the warehouse's base URL, without a trailing '/'

    std::string googleServerKey;  // the decrypted credentials JSON; "" when there are none
    bool load = false;

    static inline std::string FILE_ENCRYT;  // 32 ASCII characters, a deployment setting

    void Initialize() override;
    // Decrypts the credentials and (re)starts the heartbeat.
    void Load();
    void Load(std::function<void()> complete) override {
        Load();
        complete();
    }
    // Builds one heartbeat row and starts sending it; does nothing without credentials.
    void SendUserLog();
    // The heartbeat row: ten string columns in their fixed order.
    nlohmann::ordered_json BuildUserLogRow();

private:
    engine::Routine HeartbeatRoutine();
    engine::Routine InsertWWW(std::string tokenUri, std::string assertion, std::string url, std::string body);

    engine::RoutineHandle m_SendUserLogRoutine;
    std::string m_accessToken;
    int64_t m_tokenExpiresAt = 0;  // seconds since 1970, UTC
};
