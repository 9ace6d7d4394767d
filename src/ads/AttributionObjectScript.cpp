/*
 * Starts the attribution kit under the player's user key and passes paid impressions on only after
 * such a start has succeeded.
 */
#include "ads/AttributionObjectScript.hpp"

#include <spdlog/spdlog.h>

#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "services/QuillonCommon.hpp"

void AttributionObjectScript::InitSDK(bool appTracking, bool isDebug) {
    auto* kit = platform::Services().attribution;
    if (!kit) return;
    kit->Start(platform::Services().deployment->GetString("AttributionDevKey"), isDebug);
    kit->SetCustomerUserId(QuillonCommon::GetUserIndex());
    // Reached only when Start and SetCustomerUserId have both returned; a throw from either on a
    // first start leaves revenue forwarding off.
    m_started = true;
    spdlog::info("Attribution: started");
}

void AttributionObjectScript::LogAdRevenue(const platform::AdImpression& impression) {
    auto* kit = platform::Services().attribution;
    if (kit && m_started) kit->LogAdRevenue(impression);
}

static const bool kRegistered = engine::RegisterComponent<AttributionObjectScript>("AttributionObjectScript");
