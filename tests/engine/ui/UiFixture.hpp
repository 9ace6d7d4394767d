// A runtime with a screen of a chosen size, an event system, and helpers that build interface trees
// in code and feed touches through the runtime's input, as the desktop driver would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

namespace uitest {

using namespace engine;
using namespace engine::ui;

struct UiFixture : ::testing::Test {
    Runtime rt;
    std::vector<Touch> pending;
    Vector2 pendingScroll;  // the wheel's turn for the next frame, notches
    Vector2 pointer;        // where the mouse hovers in the next frame
    EventSystem* events = nullptr;

    void SetUp() override {
        rt.AddFrameStartHook([this] {
            rt.input().BeginFrame();
            for (auto& t : pending) rt.input().AddTouch(t);
            pending.clear();
            rt.input().AddScroll(pendingScroll);
            rt.input().SetPointer(pointer);
            pendingScroll = {};
        });
        SetScreen(1080, 1920);
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    void SetScreen(int w, int h) {
        rt.screen().width = w;
        rt.screen().height = h;
    }

    // A root canvas scaled from 1080 x 1920 (match width).
    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
        go->AddComponent<CanvasScaler>();
        return go;
    }

    // An element with its pivot at the centre, placed by its centre from the parent's centre.
    static RectTransform* Element(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return rt;
    }
    static Image* ImageAt(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
        return Element(name, parent, center, size)->gameObject().AddComponent<Image>();
    }
    static Button* ButtonAt(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
        Image* img = ImageAt(name, parent, center, size);
        return img->gameObject().AddComponent<Button>();
    }

    // One frame with these touches.
    void Frame(std::vector<Touch> touches = {}) {
        pending = std::move(touches);
        rt.Tick(1.0 / 60);
    }
    static Touch T(TouchPhase phase, Vector2 p, int finger = 0) { return {finger, p, {}, phase}; }
    // Press and release at the same point, one frame each.
    void Tap(Vector2 p) {
        Frame({T(TouchPhase::Began, p)});
        Frame({T(TouchPhase::Ended, p)});
    }
    // Press at `from`, move in `steps` frames to `to`, release there.
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        Frame({T(TouchPhase::Began, from)});
        for (int i = 1; i <= steps; ++i)
            Frame({T(TouchPhase::Moved, from + (to - from) * (float(i) / steps))});
        Frame({T(TouchPhase::Ended, to)});
    }
};

// Screen (view pixel) centre of an element.
inline Vector2 ScreenCenter(RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace uitest
