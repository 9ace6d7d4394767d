#include "engine/ui/types.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

bool EnsureTypesRegistered() {
    // Each call registers its type on first use, so this holds even from another file's static
    // initialiser, before those files' own initialisers have run.
    return RectTransform::RegisterType() && Canvas::RegisterType() && CanvasScaler::RegisterType() &&
           Image::RegisterType() && Text::RegisterType() && TextCurve::RegisterType() && Button::RegisterType() &&
           ScrollRect::RegisterType() && Mask::RegisterType() && InputField::RegisterType() &&
           EventSystem::RegisterType();
}

}  // namespace engine::ui
