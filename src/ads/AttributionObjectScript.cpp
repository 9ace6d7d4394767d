#include "ads/AttributionObjectScript.hpp"

static const bool kRegistered = engine::RegisterComponent<AttributionObjectScript>("AttributionObjectScript");
