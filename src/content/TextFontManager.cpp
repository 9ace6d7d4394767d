#include "content/TextFontManager.hpp"

static const bool kRegistered = engine::RegisterComponent<TextFontManager>("TextFontManager");
