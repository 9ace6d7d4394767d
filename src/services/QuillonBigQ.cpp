#include "services/QuillonBigQ.hpp"

#include "engine/Template.hpp"

void QuillonBigQ::Load() {
    load = true;
}

static const bool kRegistered = engine::RegisterComponent<QuillonBigQ>("QuillonBigQ");
