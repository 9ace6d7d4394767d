#include "services/QuillonBigQ.hpp"

#include "engine/template.hpp"

void QuillonBigQ::Load() {
    load = true;
}

static const bool kRegistered = engine::RegisterComponent<QuillonBigQ>("QuillonBigQ");
