// The per-language font sets; they arrive with the localisation work.
#pragma once

#include "app/SceneSingleton.hpp"

class TextFontManager : public SceneSingleton<TextFontManager> {
public:
};
