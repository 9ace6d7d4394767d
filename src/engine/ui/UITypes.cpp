#include "engine/ui/UITypes.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

namespace engine::ui {

bool EnsureTypesRegistered() {
    // Each call registers its type on first use, so this holds even from another file's static
    // initialiser, before those files' own initialisers have run.
    return RectTransform::RegisterType() && Canvas::RegisterType() && CanvasScaler::RegisterType() &&
           Image::RegisterType() && Text::RegisterType() && TextCurve::RegisterType() &&
           Button::RegisterType() && ScrollRect::RegisterType() && Mask::RegisterType() &&
           InputField::RegisterType() && EventSystem::RegisterType() && Slider::RegisterType();
}

}  // namespace engine::ui
