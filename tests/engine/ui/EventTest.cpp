/*
 * Feeds made-up touches and wheel turns into a small interface, frame by frame, and checks which
 * components react. Tests build a canvas, add buttons, images or scroll views, send input through
 * Tap, Drag or Frame, then compare what the listeners recorded. Clicks land by name in the shared
 * `clicks` list, while drags and hovers go to logs held by small components. The later fixtures
 * put a long list behind a mask, then nest such a list in a page strip where one component decides
 * who moves. Their geometry is chosen so that the expected positions can be worked out by hand.
 */
#include <string>
#include <vector>

#include "UiFixture.hpp"

namespace uitest {
namespace {

struct UiEventFixture : UiFixture {
    std::vector<std::string> clicks;
    // The listener copies `name` but keeps a pointer to the fixture, so a click appends to
    // `clicks` in the order in which it was delivered. Comparing the whole list therefore checks
    // both who was clicked and when.
    Button* Counted(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
        Button* b = ButtonAt(name, parent, center, size);
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
};

// Canvas centre is the screen centre (540, 960) at the reference size.
constexpr Vector2 kCentre{540, 960};

TEST_F(UiEventFixture, TheTopMostElementTakesTheClick) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    Counted("behind", high, {0, 0}, {400, 400});
    Counted("front", high, {0, 0}, {200, 200});        // later sibling: drawn over "behind"
    Counted("other canvas", low, {0, 0}, {800, 800});  // lower sorting order: under both
    // The three squares reach 100, 200 and 400 units from the centre. Taps at 0, 150 and 350 to
    // the right therefore each fall one layer deeper.
    Tap(kCentre);
    Tap(kCentre + Vector2{150, 0});  // outside "front", inside "behind"
    Tap(kCentre + Vector2{350, 0});  // only the low canvas
    EXPECT_EQ(clicks, (std::vector<std::string>{"front", "behind", "other canvas"}));
}

TEST_F(UiEventFixture, AChildWithoutHandlersPassesTheClickToItsButton) {
    GameObject* canvas = MakeCanvas();
    Button* b = Counted("button", canvas, {0, 0}, {300, 100});
    // The label covers the tap point but nothing listens for clicks on it, so the click has to
    // reach the button that is its parent.
    auto* label = Element("label", &b->gameObject(), {0, 0}, {200, 60})->gameObject().AddComponent<Text>();
    label->SetText("Play");
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"button"}));
}

TEST_F(UiEventFixture, PressAndReleaseRules) {
    struct Case {
        const char* name;
        // Each pair is played as one frame holding a single touch, so the order of the pairs is
        // the history of the finger.
        std::vector<std::pair<TouchPhase, Vector2>> frames;
        bool clicked;
    };
    // Against the 200-unit buttons built below, `near` is 5 units off centre and still inside,
    // `off` is 400 to the side and hits neither, and `other` is the centre of the second button.
    const Vector2 on = kCentre, off = kCentre + Vector2{400, 0}, near = kCentre + Vector2{5, 0};
    const Vector2 other = kCentre + Vector2{0, 400};
    const Case cases[] = {
        {"starts on one button, ends on another",
         {{TouchPhase::Began, on}, {TouchPhase::Moved, other}, {TouchPhase::Ended, other}},
         false},
        {"starts on another button, ends on this",
         {{TouchPhase::Began, other}, {TouchPhase::Moved, on}, {TouchPhase::Ended, on}},
         false},
        {"tap", {{TouchPhase::Began, on}, {TouchPhase::Ended, on}}, true},
        {"a small slide that stays on",
         {{TouchPhase::Began, on}, {TouchPhase::Moved, near}, {TouchPhase::Ended, near}},
         true},
        {"starts on, ends off",
         {{TouchPhase::Began, on}, {TouchPhase::Moved, off}, {TouchPhase::Ended, off}},
         false},
        {"leaves and comes back",
         {{TouchPhase::Began, on},
          {TouchPhase::Moved, off},
          {TouchPhase::Moved, on},
          {TouchPhase::Ended, on}},
         true},
        {"starts off, ends on",
         {{TouchPhase::Began, off}, {TouchPhase::Moved, on}, {TouchPhase::Ended, on}},
         false},
        {"canceled on the button", {{TouchPhase::Began, on}, {TouchPhase::Canceled, on}}, false},
    };
    GameObject* canvas = MakeCanvas();
    Counted("b", canvas, {0, 0}, {200, 200});
    Counted("other", canvas, {0, 400}, {200, 200});
    for (const auto& c : cases) {
        // Emptied for each case, since a click left over from the previous one would count as a
        // click here.
        clicks.clear();
        for (auto& [phase, p] : c.frames) Frame({T(phase, p)});
        // A frame without touches closes the gesture before the next case begins.
        Frame();
        // A click on either button counts, so the cases that expect none also prove that the
        // button where the finger ended stayed silent.
        EXPECT_EQ(!clicks.empty(), c.clicked) << c.name;
    }
}

TEST_F(UiEventFixture, PressedLookFollowsTheFingerAndANonInteractableButtonNeverClicks) {
    GameObject* canvas = MakeCanvas();
    Button* b = Counted("b", canvas, {0, 0}, {200, 200});
    Graphic* g = b->targetGraphic();
    Frame({T(TouchPhase::Began, kCentre)});
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(g->tint(), b->colors().pressedColor);
    // The finger is still down but 400 units away, beyond the button's 100-unit reach. The pressed
    // state and its tint must drop at once, without waiting for the release.
    Frame({T(TouchPhase::Moved, kCentre + Vector2{400, 0})});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(g->tint(), b->colors().normalColor);
    // Ends the touch before the button is switched off, so the tap below is a fresh gesture.
    Frame({T(TouchPhase::Ended, kCentre + Vector2{400, 0})});

    b->SetInteractable(false);
    // No frame runs in between: the tint has to change inside SetInteractable itself.
    EXPECT_EQ(g->tint(), b->colors().disabledColor);
    Tap(kCentre);
    // The list was not cleared along the way, so this also shows that the first gesture, released
    // off the button, did not click.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventFixture, OverUIIsTrueOnlyOverRaycastTargets) {
    GameObject* canvas = MakeCanvas();
    // The four images stand apart from each other and from the centre, so each probe below can
    // meet one image at most and its result depends on that image's own switch.
    ImageAt("target", canvas, {-300, 0}, {200, 200});
    ImageAt("decoration", canvas, {300, 0}, {200, 200})->SetRaycastTarget(false);
    auto* hidden = ImageAt("inactive", canvas, {0, 600}, {200, 200});
    hidden->gameObject().SetActive(false);
    auto* off = ImageAt("disabled", canvas, {0, -600}, {200, 200});
    off->SetEnabled(false);
    struct Case {
        const char* name;
        Vector2 at;
        bool over;
    } cases[] = {
        {"raycast target", kCentre + Vector2{-300, 0}, true},
        {"non-target image", kCentre + Vector2{300, 0}, false},
        {"empty space", kCentre, false},
        {"inactive object", kCentre + Vector2{0, 600}, false},
        {"disabled image", kCentre + Vector2{0, -600}, false},
    };
    // No finger is down yet, so the position passed in decides the answer.
    for (const auto& c : cases) EXPECT_EQ(IsPointerOverUI(0, c.at), c.over) << c.name;

    // A finger held down on the interface stays "over" it wherever it moves.
    Frame({T(TouchPhase::Began, kCentre + Vector2{-300, 0})});
    // The centre is the same empty space that gave false in the table, so a true answer now can
    // only come from the held finger.
    Frame({T(TouchPhase::Moved, kCentre)});
    EXPECT_TRUE(IsPointerOverUI(0, kCentre));
    // Finger 1 never went down. It gets the plain answer for this point, which shows that the hold
    // belongs to one finger and not to the whole interface.
    EXPECT_FALSE(IsPointerOverUI(1, kCentre));
    Frame({T(TouchPhase::Ended, kCentre)});
    EXPECT_FALSE(IsPointerOverUI(0, kCentre));
}

TEST_F(UiEventFixture, AMaskClipsItsChildrensHitTests) {
    GameObject* canvas = MakeCanvas();
    auto* viewport = ImageAt("viewport", canvas, {0, 0}, {200, 200});
    // With the viewport itself no target, the child is the only thing that can be hit, and the
    // mask must clip it all the same.
    viewport->SetRaycastTarget(false);
    viewport->gameObject().AddComponent<Mask>();
    // A child much larger than its mask: only the part inside the mask takes taps.
    Counted("child", &viewport->gameObject(), {0, 0}, {1000, 1000});
    // The mask reaches 100 units from the centre and the child 500. A tap at 90 is inside both;
    // one at 300 is on the child but outside the mask, so just the first one counts.
    Tap(kCentre + Vector2{90, 0});
    Tap(kCentre + Vector2{300, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"child"}));
    EXPECT_FALSE(IsPointerOverUI(0, kCentre + Vector2{300, 0}));
}

TEST_F(UiEventFixture, ADestroyedTargetDuringItsClickIsSafe) {
    GameObject* canvas = MakeCanvas();
    Button* b = ButtonAt("closer", canvas, {0, 0}, {200, 200});
    GameObject* go = &b->gameObject();
    int after = 0;
    // This destroys the button whose event is being invoked at that moment. The dispatch must not
    // touch the event or its remaining listeners afterwards, which is why `after` stays 0.
    b->onClick.AddListener([go] { DestroyImmediate(go); });  // a popup closing itself at once
    b->onClick.AddListener([&after] { ++after; });
    Tap(kCentre);
    EXPECT_EQ(after, 0);  // its event went with it
    Tap(kCentre);         // nothing there any more
    EXPECT_FALSE(IsPointerOverUI(0, kCentre));
}

TEST_F(UiEventFixture, AThrowingListenerIsLoggedAndInputGoesOn) {
    GameObject* canvas = MakeCanvas();
    Button* b = Counted("b", canvas, {0, 0}, {200, 200});
    b->onClick.AddListener([] { throw std::runtime_error("boom"); });
    // The recording listener was added first, so it has run by the time the second one throws. Two
    // recorded clicks mean that the exception neither escaped the first tap nor stopped the second
    // from being handled.
    Tap(kCentre);
    Tap(kCentre);
    EXPECT_EQ(clicks.size(), 2u);
}

// A component beside a scroll rect that listens to its drags, the way a screen arbitrates gestures.
struct DragListener : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<std::string> log;
    // OnBeginDrag sets both positions, and later events overwrite `lastPosition` alone. The place
    // where the drag was recognised is thus kept for comparison.
    Vector2 beginPosition, lastPosition;
    void OnBeginDrag(PointerEventData& e) override {
        log.push_back("begin"), beginPosition = lastPosition = e.position;
    }
    void OnDrag(PointerEventData& e) override { log.push_back("drag"), lastPosition = e.position; }
    void OnEndDrag(PointerEventData& e) override { log.push_back("end"), lastPosition = e.position; }
};

struct UiScrollFixture : UiEventFixture {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    DragListener* listener = nullptr;
    // Each test calls this first, since the three pointers are null until then. The content is
    // 2400 high in an 800-high view, which leaves 1600 units to scroll.
    void Build(bool horizontal, bool vertical) {
        GameObject* canvas = MakeCanvas();
        Image* view = ImageAt("list", canvas, {0, 0}, {600, 800});
        view->gameObject().AddComponent<Mask>();
        content = Element("content", &view->gameObject(), {0, 0}, {600, 2400});
        // Pivot and anchors both sit at the top centre, so an anchored y of 0 lines up the top
        // edges. A larger y lifts the content and reveals lower rows, up to 1600.
        content->SetPivot({0.5f, 1});
        content->SetAnchorMin({0.5f, 1});
        content->SetAnchorMax({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetHorizontal(horizontal);
        scroll->SetVertical(vertical);
        // Without inertia the content does not glide on after the release, so end positions can be
        // compared closely.
        scroll->SetInertia(false);
        // It sits on the same object as the scroll rect, so one drag is delivered to both.
        listener = view->gameObject().AddComponent<DragListener>();
    }
};

TEST_F(UiScrollFixture, DragEventsReachAListenerAndTheContentMoves) {
    Build(false, true);
    // A button in the list: dragging over it scrolls the list and does not click it.
    // The list shows the top of its content: the row's centre is 400 below it, mid-view.
    Button* row = Counted("row", &content->gameObject(), {0, -400}, {500, 150});
    // Anchoring the row to the top edge of the content makes its y of -400 count from there, half
    // of the 800-unit view.
    row->GetComponent<RectTransform>()->SetAnchorMin({0.5f, 1});
    row->GetComponent<RectTransform>()->SetAnchorMax({0.5f, 1});
    const Vector2 start = kCentre;
    // Checks the setup first: if the press missed the row, the missing click at the end would
    // prove nothing.
    ASSERT_EQ(EventSystem::Raycast(start).gameObject.Get(), &row->gameObject());
    // Five steps of (6, 40) each. The sideways part is there to show that the locked axis ignores
    // it.
    Drag(start, start + Vector2{30, 200}, 5);
    EXPECT_EQ(listener->log.front(), "begin");
    EXPECT_EQ(listener->log.back(), "end");
    // One step may be used up in starting the drag, so four of the five are enough.
    EXPECT_GE(std::count(listener->log.begin(), listener->log.end(), "drag"), 4);
    EXPECT_NEAR(listener->lastPosition.y, start.y + 200, 1e-3f);
    // The drag begins once the finger has moved past the threshold; from there the content follows
    // it exactly, up only.
    EXPECT_GT(listener->beginPosition.y, start.y);
    // Travel before the threshold is not made up for. Should the drag begin 40 units up, the
    // content would move 200 - 40 = 160.
    EXPECT_NEAR(content->anchoredPosition().y, start.y + 200 - listener->beginPosition.y, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-3f);  // the horizontal axis is off
    // The finger lifts over the row that it pressed, which moved along: a scroll is still no tap.
    ASSERT_EQ(EventSystem::Raycast(start + Vector2{30, 200}).gameObject.Get(), &row->gameObject());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiScrollFixture, ElasticContentSpringsBackAndClampedNeverLeaves) {
    Build(false, true);
    const Vector2 start = kCentre;
    // Pull down past the top: the content follows with resistance.
    Frame({T(TouchPhase::Began, start)});
    Frame({T(TouchPhase::Moved, start + Vector2{0, -15})});  // the drag begins here
    Frame({T(TouchPhase::Moved, start + Vector2{0, -215})});
    const float pulled = content->anchoredPosition().y;
    // The finger went 200 units past the end after the drag began. The content must have followed
    // by more than 50 but by less than the full distance.
    EXPECT_LT(pulled, -50);
    EXPECT_GT(pulled, -200);
    Frame({T(TouchPhase::Ended, start + Vector2{0, -215})});
    // Empty frames give the spring time to pull the content back; a single frame is not expected
    // to be enough.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

    scroll->SetMovementType(MovementType::Clamped);
    Drag(start, start + Vector2{0, 3000}, 3);  // far past the bottom end
    // The finger travelled 3000 units, but the bottom of the content meets the bottom of the view
    // at 2400 - 800 = 1600.
    EXPECT_NEAR(content->anchoredPosition().y, 2400 - 800, 1e-2f);
}

TEST_F(UiScrollFixture, ASwitchedOffScrollRectIgnoresDragsButItsListenerStillHearsThem) {
    Build(false, true);
    // Disables the scroll rect alone. The object stays active, so its other drag handlers keep
    // receiving events.
    scroll->SetEnabled(false);
    Drag(kCentre, kCentre + Vector2{0, 300}, 3);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    EXPECT_EQ(listener->log.front(), "begin");
    EXPECT_EQ(listener->log.back(), "end");
}

TEST_F(UiScrollFixture, TheWheelOverAListMovesItANotchAtATimeAndNeverPastItsEnds) {
    Build(false, true);
    scroll->SetScrollSensitivity(100);
    // The wheel acts on whatever lies under this position, so it has to be set before the first
    // notch.
    pointer = kCentre;
    auto wheel = [&](float notches) {
        pendingScroll = {0, notches};
        Frame();
    };
    // 1.5 notches at 100 units each lift the content by 150.
    wheel(-1.5f);  // towards the player: what lies below comes up
    EXPECT_NEAR(content->anchoredPosition().y, 150, 1e-3f);
    // Three notches back would be 300 units, but 150 are left above, so the content stops at 0.
    // Unlike a drag, the wheel does not stretch past the end.
    wheel(3);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f) << "not past the top";
    wheel(-100);
    EXPECT_NEAR(content->anchoredPosition().y, 2400 - 800, 1e-2f) << "not past the bottom";
    // Two sideways notches count like two upward ones here: 1600 - 200 = 1400.
    pendingScroll = {2, 0};  // a sideways wheel turns a vertical-only list too
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 2400 - 800 - 200, 1e-2f);

    // The list ends 300 units from the centre. Had the five notches reached it, it would have
    // moved to 900.
    pointer = kCentre + Vector2{400, 0};  // beside the list: nothing moves
    wheel(5);
    EXPECT_NEAR(content->anchoredPosition().y, 2400 - 800 - 200, 1e-2f);
}

TEST_F(UiEventFixture, EnterAndExitFollowTheFinger) {
    struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
        // Both components write to one log, so the order of events across the two objects can be
        // checked. The pointer is set right after the component is added, before input arrives.
        std::vector<std::string>* log = nullptr;
        void OnPointerEnter(PointerEventData&) override { log->push_back(gameObject().name + "+"); }
        void OnPointerExit(PointerEventData&) override { log->push_back(gameObject().name + "-"); }
    };
    std::vector<std::string> log;
    GameObject* canvas = MakeCanvas();
    auto* outer = ImageAt("outer", canvas, {0, 0}, {600, 600});
    auto* inner = ImageAt("inner", &outer->gameObject(), {0, 0}, {200, 200});
    outer->gameObject().AddComponent<Hover>()->log = &log;
    inner->gameObject().AddComponent<Hover>()->log = &log;
    // 250 units out is inside `outer`, which reaches 300, but outside `inner`, which reaches 100.
    Frame({T(TouchPhase::Began, kCentre + Vector2{250, 0})});
    // Moving onto the child adds "inner+" with no "outer-" before it: a parent stays entered while
    // the finger is on its child.
    Frame({T(TouchPhase::Moved, kCentre)});
    Frame({T(TouchPhase::Moved, kCentre + Vector2{250, 0})});
    // The position has not changed since the last move, so it is the lifting of the finger that
    // sends the final exit.
    Frame({T(TouchPhase::Ended, kCentre + Vector2{250, 0})});
    EXPECT_EQ(log, (std::vector<std::string>{"outer+", "inner+", "inner-", "outer-"}));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A vertical list inside a horizontal page strip, with a screen component deciding per gesture who
// moves: the strip when the finger travels mostly sideways, the list when it travels up or down.
struct Arbiter : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    ScrollRect* strip = nullptr;
    ScrollRect* list = nullptr;
    Vector2 start;
    // Not reset when the drag ends, so the decision can still be read afterwards; the next
    // OnBeginDrag clears it.
    enum { None, Strip, List } claimed = None;
    // Every gesture starts with the list free to move and the strip off, so the list follows the
    // finger until the strip claims it.
    void OnBeginDrag(PointerEventData& e) override {
        start = e.position;
        claimed = None;
        strip->SetEnabled(false);
        list->SetEnabled(true);
    }
    void OnDrag(PointerEventData& e) override {
        const Vector2 d = e.position - start;
        if (claimed == None) {
            // Sideways travel must be more than twice the vertical and above 21.6 units. A move of
            // (-50, 3.3) passes; (50, 30) does not, as 50 is less than 60.
            if (std::abs(d.x) > 2 * std::abs(d.y) && std::abs(d.x) > 21.6f) {
                claimed = Strip;
                strip->SetEnabled(true);
                // The strip missed the real start of the drag, so it is started from the current
                // position and does not jump by the distance already travelled. It must be enabled
                // first, because a disabled scroll rect ignores drags.
                strip->OnBeginDrag(e);
                list->SetEnabled(false);
            } else if (std::abs(d.y) > 54) {
                // The list is already moving, so recording the claim is enough. It keeps the strip
                // from taking over if the finger later turns sideways.
                claimed = List;
            }
        }
        if (claimed == Strip) strip->OnDrag(e);
    }
    void OnEndDrag(PointerEventData& e) override {
        // Both scroll rects are on again after each gesture, whoever had claimed it. The strip is
        // enabled before its end event for the same reason as above.
        strip->SetEnabled(true);
        strip->OnEndDrag(e);
        list->SetEnabled(true);
    }
};

struct UiStripFixture : UiEventFixture {
    RectTransform* pages = nullptr;
    RectTransform* rows = nullptr;
    Arbiter* arbiter = nullptr;
    void SetUp() override {
        UiEventFixture::SetUp();
        GameObject* canvas = MakeCanvas();
        Image* view = ImageAt("Strip", canvas, {0, 0}, {1080, 1920});
        view->gameObject().AddComponent<Mask>();
        pages = Element("Pages", &view->gameObject(), {0, 0}, {4320, 1920});
        // With anchors and pivot at the left edge, x is the distance from the view's left edge to
        // that of the strip. Each page is 1080 wide, so -2160 skips two.
        pages->SetAnchorMin({0, 0.5f});
        pages->SetAnchorMax({0, 0.5f});
        pages->SetPivot({0, 0.5f});
        pages->SetAnchoredPosition({-2160, 0});  // the third page shows
        auto* strip = view->gameObject().AddComponent<ScrollRect>();
        strip->SetContent(pages);
        strip->SetVertical(false);
        strip->SetInertia(false);
        // The position counts from the middle of the strip, 2160 from its left edge. The third
        // page's centre is at 2160 + 540 = 2700, hence 540, which puts the list at the screen
        // centre.
        Image* listView = ImageAt("List", &pages->gameObject(), {2160 + 540 - 2160, 0}, {600, 800});
        listView->gameObject().AddComponent<Mask>();
        rows = Element("Rows", &listView->gameObject(), {0, 0}, {600, 2400});
        rows->SetAnchorMin({0.5f, 1});
        rows->SetAnchorMax({0.5f, 1});
        rows->SetPivot({0.5f, 1});
        rows->SetAnchoredPosition({0, 0});
        auto* list = listView->gameObject().AddComponent<ScrollRect>();
        list->SetContent(rows);
        list->SetHorizontal(false);
        list->SetInertia(false);
        // The arbiter sits on the list, where drags arrive first, and passes them on to the strip
        // by hand.
        arbiter = listView->gameObject().AddComponent<Arbiter>();
        arbiter->strip = strip;
        arbiter->list = list;
    }
};

TEST_F(UiStripFixture, ASidewaysGestureOnAListMovesTheStripAndAnUpwardOneTheList) {
    ASSERT_TRUE(IsPointerOverUI(0, kCentre));
    // Six steps of (-50, 3.3). The drag begins on the first, and the second gives a distance of
    // (-50, 3.3) from there, which the strip claims. Four more steps of 50 remain, 200 in all.
    Drag(kCentre, kCentre + Vector2{-300, 20}, 6);
    EXPECT_EQ(arbiter->claimed, Arbiter::Strip);
    // The strip follows the finger from the moment it claimed the gesture (the second step); the
    // list moved only by the first step's small vertical travel before it was switched off.
    EXPECT_NEAR(pages->anchoredPosition().x, -2160 - 200, 1e-3f);
    EXPECT_LT(std::abs(rows->anchoredPosition().y), 20.0f / 6 + 1e-3f);

    // Puts the third page back so that the last check can tell whether the strip moved at all. The
    // rows keep their small offset from the first gesture.
    pages->SetAnchoredPosition({-2160, 0});
    // Steps of (3.3, 50). One step after the start the distance is 50, still under the limit of
    // 54; the next makes it 100 and the list claims the gesture.
    Drag(kCentre, kCentre + Vector2{20, 300}, 6);
    EXPECT_EQ(arbiter->claimed, Arbiter::List);
    EXPECT_GT(rows->anchoredPosition().y, 150);
    EXPECT_NEAR(pages->anchoredPosition().x, -2160, 1e-3f);
}

}  // namespace
}  // namespace uitest
