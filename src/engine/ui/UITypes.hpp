// The interface component types that templates may name.
//
// The runtime is a static library, so a component referred to only from templates would be left out
// by the linker together with its registration. EnsureTypesRegistered names every one of them; the
// event system calls it, so a program that uses the interface at all can build every type from JSON:
// "RectTransform", "Canvas", "CanvasScaler", "Image", "Text", "Button", "ScrollRect", "Mask",
// "InputField", "EventSystem".
#pragma once

namespace engine::ui {

// Registers every type that is not registered yet and answers true; safe at any time, also from a
// static initialiser in another file (static initialisation order does not matter).
bool EnsureTypesRegistered();

}  // namespace engine::ui
