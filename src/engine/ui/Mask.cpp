/*
 * Makes Mask loadable from templates under its own name, with m_showMaskGraphic as its one field.
 */
#include "engine/ui/Mask.hpp"

#include "engine/Template.hpp"

namespace engine::ui {

bool Mask::RegisterType() {
    static const bool done = RegisterComponent<Mask>(
        "Mask", [](auto& t) { t.Field("m_showMaskGraphic", &Mask::m_showMaskGraphic); });
    return done;
}

const bool Mask::registered = RegisterType();

}  // namespace engine::ui
