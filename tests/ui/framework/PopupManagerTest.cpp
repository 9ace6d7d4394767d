/*
 * Drives UIPopupManager with throwaway JSON templates and checks opening, closing, layering,
 * Escape, clearing and error reporting. Probe popups record the calls they receive in static
 * counters, and a macro registers each class so that a catalogue entry can find it by name.
 * PopupFixture writes templates into a scratch asset folder, builds a manager with one object per
 * layer, and calls Initialize only when catalogue, layers and files are all in place. Tests then
 * go through Instance, which creates a popup from its template on first use, and SetActive or
 * Close, and compare the counters with the manager's open count and the layers' children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFrameworkFixture.hpp"
#include "app/base/PopupGateway.hpp"
#include "ui/UIPopup.hpp"
#include "ui/UIPopupManager.hpp"

namespace uiframework {
namespace {

// Records what a test popup was told.
struct Calls {
    std::vector<int> enters;  // parameters[0] of each OnEnter, -1 without one
    int exits = 0;
};

// Deriving each popup from Probe<itself> makes a separate instantiation per popup, so every probe
// has its own static `calls`. The counters are static so that they can still be read after the
// popup object has been destroyed.
template <class Self>
struct Probe : UIPopup<Self> {
    static inline Calls calls;
    void OnEnter(const Parameters& parameters) override {
        // ParamAt yields a pointer, and null stands for a missing parameter. SetActive(true) with
        // no list is therefore recorded as -1, while SetActive(true, {1}) is recorded as 1.
        const int* value = ParamAt<int>(parameters, 0);
        calls.enters.push_back(value ? *value : -1);
    }
    void OnExit() override { ++calls.exits; }
};

// The constant exists only for its initialiser: registration happens during static initialisation,
// before any fixture calls Initialize and looks the classes up.
#define VDD_PROBE(Name)           \
    struct Name : Probe<Name> {}; \
    const bool k##Name = RegisterPopup<Name>();

VDD_PROBE(ProbeA)
VDD_PROBE(ProbeB)
VDD_PROBE(ProbeC)
VDD_PROBE(ProbeFree)     // not registered as open
VDD_PROBE(ProbeKept)     // m_destroy off
VDD_PROBE(ProbeHigh)     // order 20
VDD_PROBE(ProbeOdd)      // order 5
VDD_PROBE(ProbeBroken)   // its template is rewritten by the error cases
VDD_PROBE(ProbeNoEntry)  // a popup class the catalogue does not list

std::string PopupTemplate(const std::string& name, const std::string& extra = "") {
    // `extra` is spliced in straight after the component's type string, so it has to begin with a
    // comma: `, "m_destroy": false` gives {"type": "ProbeKept", "m_destroy": false}. The root is
    // stored inactive, so creating a popup does not yet show it.
    return R"({"name": ")" + name +
           R"(", "active": false, "components": [{"type": "RectTransform"}, {"type": ")" + name + "\"" +
           extra + "}]}";
}

// Members are destroyed in reverse order, so the runtime goes first, while the scratch folder and
// the services it may use still exist. ScratchAssets then restores the previous asset root.
struct PopupFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    ScratchAssets assets;
    engine::Runtime rt;
    UIPopupManager* manager = nullptr;
    // Indexed in the order of `names` in SetUp: 0 normal, 1 low priority, 2 high priority, 3
    // always. Test tables refer to layers by these indices.
    engine::Transform* layers[4] = {};

    void SetUp() override {
        for (const char* name :
             {"ProbeA", "ProbeB", "ProbeC", "ProbeFree", "ProbeHigh", "ProbeOdd", "ProbeBroken"})
            assets.Write(std::string("ui/popup/") + name + ".json", PopupTemplate(name));
        assets.Write("ui/popup/ProbeKept.json", PopupTemplate("ProbeKept", R"(, "m_destroy": false)"));
        // Overwrites the plain ProbeC template that the loop above has just written. The Escape
        // test depends on this popup refusing the back key.
        assets.Write("ui/popup/ProbeC.json", PopupTemplate("ProbeC", R"(, "m_backButton": false)"));
        auto* root = engine::GameObject::Create("UIPopupManager");
        manager = root->AddComponent<UIPopupManager>();
        const char* names[4] = {"Normal", "PriorityLow", "PriorityHigh", "Always"};
        for (int i = 0; i < 4; ++i)
            layers[i] = &engine::GameObject::Create(names[i], &root->transform())->transform();
        manager->m_normalTransform = layers[0];
        manager->m_priorityTransformLow = layers[1];
        manager->m_priorityTransformHigh = layers[2];
        manager->m_alwaysTransform = layers[3];
        using O = UIPopupManager::Order;
        // An entry is the popup name, then its order, then whether it joins the open list. Order 5
        // is cast in on purpose: it matches none of the layer values and must end up in the normal
        // layer.
        manager->m_popupPaths = {{"ProbeA"},
                                 {"ProbeB"},
                                 {"ProbeC"},
                                 {"ProbeFree", O::Normal, false},
                                 {"ProbeKept"},
                                 {"ProbeHigh", O::PriorityHigh},
                                 {"ProbeOdd", static_cast<O>(5)},
                                 {"ProbeBroken"}};
        // Has to follow the assignments above, because Initialize checks each catalogue entry
        // against the registered classes and the template files.
        manager->Initialize();
        // A probe missing from this list would carry its counts over from an earlier test in the
        // same process.
        for (Calls* c : {&ProbeA::calls, &ProbeB::calls, &ProbeC::calls, &ProbeFree::calls, &ProbeKept::calls,
                         &ProbeHigh::calls, &ProbeOdd::calls, &ProbeBroken::calls, &ProbeNoEntry::calls})
            *c = {};
    }
    // Counts direct children of the layers only, so each popup adds one however many objects its
    // template nests.
    size_t PopupObjects() const {
        size_t n = 0;
        for (auto* layer : layers) n += static_cast<size_t>(layer->childCount());
        return n;
    }
};

TEST_F(PopupFixture, ShowingTwiceEntersTwiceAndIsOpenOnce) {
    ProbeA::Instance()->SetActive(true, {1});
    ProbeA* first = ProbeA::Instance();
    // Showing an open popup again passes the new parameters to OnEnter but keeps the same object
    // and the same single place in the open list.
    ProbeA::Instance()->SetActive(true, {2});
    EXPECT_EQ(ProbeA::calls.enters, (std::vector<int>{1, 2}));
    EXPECT_EQ(ProbeA::Instance(), first);
    EXPECT_EQ(manager->OpenPopupCount(), 1);
    EXPECT_EQ(PopupObjects(), 1u);
    EXPECT_EQ(first->gameObject().name, "ProbeA");
    EXPECT_TRUE(first->gameObject().activeInHierarchy());

    first->Close();
    // Two enters are matched by one exit, because the second show did not close the popup first.
    EXPECT_EQ(ProbeA::calls.exits, 1);
    EXPECT_FALSE(ProbeA::GetActive());
    EXPECT_EQ(manager->OpenPopupCount(), 0);
    EXPECT_EQ(PopupObjects(), 0u);  // destroyed at once
}

TEST_F(PopupFixture, ClosingAPopupThatIsNotShowingDoesNothing) {
    // A kept popup already closed, and a popup only touched through Instance (its template is stored
    // inactive), are both "not showing".
    ProbeKept::Instance()->SetActive(true);
    ProbeKept* kept = ProbeKept::Instance();
    kept->Close();
    EXPECT_EQ(ProbeKept::calls.exits, 1);
    EXPECT_TRUE(ProbeKept::GetActive());  // kept in memory, hidden
    // Both ways of hiding are tried on a popup that is already hidden, and the exit count must
    // stay at 1.
    kept->Close();
    kept->SetActive(false);
    EXPECT_EQ(ProbeKept::calls.exits, 1);
    EXPECT_FALSE(kept->gameObject().activeSelf());

    ProbeB* touched = ProbeB::Instance();
    ASSERT_NE(touched, nullptr);
    touched->Close();
    EXPECT_EQ(ProbeB::calls.exits, 0);
    // ProbeB has no m_destroy override, so a Close that took effect would have destroyed it.
    // Getting the same object back shows that the call was ignored.
    EXPECT_EQ(ProbeB::Instance(), touched);
    EXPECT_EQ(manager->OpenPopupCount(), 0);

    // Shown again, the kept popup is the same object.
    ProbeKept::Instance()->SetActive(true, {3});
    EXPECT_EQ(ProbeKept::Instance(), kept);
    EXPECT_TRUE(kept->gameObject().activeSelf());
}

// Escape closes the topmost open popup that allows it; one that does not keeps the key; a popup that
// is not in the open list is never the target.
TEST_F(PopupFixture, EscapeClosesTheTopPopupThatAllowsIt) {
    // The key is set after BeginFrame and before Tick, so the update sees it as pressed in that
    // frame. The closing BeginFrame ends the press, which lets the next call count as a new one.
    auto escape = [&] {
        rt.input().BeginFrame();
        rt.input().SetKeyDown(engine::KeyCode::Escape);
        rt.Tick(0.02);
        rt.input().BeginFrame();
    };
    ProbeA::Instance()->SetActive(true);
    ProbeB::Instance()->SetActive(true);
    ProbeFree::Instance()->SetActive(true);
    // ProbeFree was shown last but is not in the open list, so ProbeB is the topmost candidate and
    // ProbeA stays open beneath it.
    escape();
    EXPECT_FALSE(ProbeB::GetActive());
    EXPECT_TRUE(ProbeA::GetActive());
    EXPECT_TRUE(ProbeFree::GetActive());
    ProbeC::Instance()->SetActive(true);  // no back button
    // ProbeC is on top and refuses the key. The search must stop there and not fall through to
    // ProbeA.
    escape();
    EXPECT_TRUE(ProbeC::GetActive());
    EXPECT_TRUE(ProbeA::GetActive());
    ProbeC::Instance()->Close();
    escape();
    EXPECT_FALSE(ProbeA::GetActive());
    EXPECT_EQ(manager->OpenPopupCount(), 0);
    EXPECT_FALSE(manager->OnBackKey());  // nothing open and no game: Escape does nothing
    EXPECT_TRUE(ProbeFree::GetActive());
}

TEST_F(PopupFixture, ClearClosesEveryRegisteredPopupAndLeavesTheOthers) {
    ProbeA::Instance()->SetActive(true);
    ProbeB::Instance()->SetActive(true);
    ProbeC::Instance()->SetActive(true);
    ProbeFree::Instance()->SetActive(true);
    // Four popups are showing, but ProbeFree's entry has registration off, so the count is 3.
    EXPECT_EQ(manager->OpenPopupCount(), 3);

    manager->Clear();
    for (const Calls* c : {&ProbeA::calls, &ProbeB::calls, &ProbeC::calls}) EXPECT_EQ(c->exits, 1);
    EXPECT_FALSE(ProbeA::GetActive() || ProbeB::GetActive() || ProbeC::GetActive());
    EXPECT_EQ(manager->OpenPopupCount(), 0);
    EXPECT_TRUE(ProbeFree::GetActive());
    EXPECT_EQ(ProbeFree::calls.exits, 0);
    EXPECT_TRUE(ProbeFree::Instance()->gameObject().activeInHierarchy());
    EXPECT_EQ(UIPopupManager::Instance(), manager);  // clearing popups keeps the manager published
}

TEST_F(PopupFixture, AnOpenPopupDestroyedElsewhereIsSkipped) {
    ProbeA::Instance()->SetActive(true);
    ProbeB::Instance()->SetActive(true);
    // Destroys the object without going through Close. The manager must notice this itself: the
    // count drops from 2 to 1, and AllPopupClose must not touch the dead popup.
    engine::DestroyImmediate(&ProbeA::Instance()->gameObject());
    EXPECT_EQ(manager->OpenPopupCount(), 1);
    manager->AllPopupClose();
    EXPECT_EQ(ProbeB::calls.exits, 1);
    EXPECT_EQ(manager->OpenPopupCount(), 0);
}

TEST_F(PopupFixture, TheOrderPicksTheLayer) {
    using O = UIPopupManager::Order;
    const struct {
        int order;
        int layer;
    } cases[] = {{0, 0}, {5, 0}, {10, 1}, {20, 2}, {99, 3}, {-1, 0}, {21, 0}};
    // Only the exact values 10, 20 and 99 select a special layer; everything else goes to the
    // normal one. 21 is not rounded down to 20, and -1 is not an error. The path is passed in
    // directly, so "X" needs no catalogue entry.
    for (auto c : cases) {
        UIPopupManager::PopupPath path{"X", static_cast<O>(c.order)};
        EXPECT_EQ(manager->PopupTransformFor(&path), layers[c.layer]) << "order " << c.order;
    }
    // And where the popups are created.
    EXPECT_EQ(ProbeHigh::Instance()->transform().parent(), layers[2]);
    EXPECT_EQ(ProbeOdd::Instance()->transform().parent(), layers[0]);
    EXPECT_EQ(manager->GetPopupTransform<ProbeHigh>(), layers[2]);
}

TEST_F(PopupFixture, ABrokenPopupTemplateFailsThatPopupOnly) {
    const struct {
        const char* name;
        std::string json;
        std::vector<std::string> logged;  // fragments of the error line
    } cases[] = {
        {"unknown component",
         R"({"name": "ProbeBroken", "components": [{"type": "ProbeBroken"}], "children": [
              {"name": "Panel", "components": [{"type": "NoSuchWidget"}]}]})",
         {"ui/popup/ProbeBroken.json", "ProbeBroken/Panel", "unknown component type 'NoSuchWidget'"}},
        {"unknown field",
         R"({"name": "ProbeBroken", "components": [{"type": "ProbeBroken", "m_speed": 3}]})",
         {"ui/popup/ProbeBroken.json", "ProbeBroken has no field 'm_speed'"}},
        {"unknown path",
         R"({"name": "ProbeBroken", "components": [{"type": "ProbeBroken"}, {"type": "Button", "m_targetGraphic": "Nope"}]})",
         {"ui/popup/ProbeBroken.json", "m_targetGraphic", "'Nope'"}},
        {"no popup component",
         R"({"name": "ProbeBroken", "components": [{"type": "RectTransform"}]})",
         {"ui/popup/ProbeBroken.json has no ProbeBroken component"}},
        {"not JSON", "{ nope", {"ProbeBroken cannot be created", "not valid JSON"}},
    };
    for (const auto& c : cases) {
        // Write also clears the template cache, so the next Instance call parses this case's JSON
        // and not the previous one's.
        assets.Write("ui/popup/ProbeBroken.json", c.json);
        // A fresh capture per case keeps an earlier case's message from satisfying this one's
        // fragments.
        testbed::LogCapture caseLogs;
        EXPECT_EQ(ProbeBroken::Instance(), nullptr) << c.name;
        EXPECT_EQ(ProbeBroken::Instance(), nullptr) << c.name;  // and again, without leftovers
        for (const auto& fragment : c.logged)
            EXPECT_TRUE(caseLogs.Contains(fragment)) << c.name << ": " << fragment;
        // A failure part-way through, such as the bad component on the child "Panel", must not
        // leave a half-built root under a layer.
        EXPECT_EQ(PopupObjects(), 0u) << c.name;
    }
    EXPECT_TRUE(ProbeBroken::calls.enters.empty());
    // The game goes on: other popups still open.
    ProbeA::Instance()->SetActive(true, {4});
    EXPECT_EQ(ProbeA::calls.enters, (std::vector<int>{4}));
}

TEST_F(PopupFixture, CatalogueErrorsSkipTheirEntryAndSayWhich) {
    testbed::LogCapture caseLogs;
    manager->m_popupPaths = {{"ProbeA"},
                             {"ProbeA", UIPopupManager::Order::Always},  // listed twice
                             {"ProbeMissingClass"},                      // no such popup class
                             {"ProbeNoEntry"}};                          // no template
    // SetUp has already initialised the manager once, so this second call must replace the old
    // catalogue, not add to it. The index in each message is the zero-based position in
    // m_popupPaths.
    manager->Initialize();
    EXPECT_TRUE(caseLogs.Contains("m_popupPaths[1] 'ProbeA': listed twice"));
    EXPECT_TRUE(caseLogs.Contains("m_popupPaths[2] 'ProbeMissingClass': no popup class"));
    EXPECT_TRUE(caseLogs.Contains("m_popupPaths[3] 'ProbeNoEntry': no template ui/popup/ProbeNoEntry.json"));
    EXPECT_EQ(manager->GetPopupTransform<ProbeA>(), layers[0]);  // the first entry wins
    EXPECT_EQ(ProbeNoEntry::Instance(), nullptr);
    EXPECT_EQ(ProbeB::Instance(), nullptr);  // no longer listed
    EXPECT_NE(ProbeA::Instance(), nullptr);
}

TEST_F(PopupFixture, TheGatewayOpensCataloguedPopupsByName) {
    // One call does the work of Instance and SetActive, and hands the parameters on to OnEnter.
    EXPECT_TRUE(PopupGateway::Open("ProbeA", {7}));
    EXPECT_EQ(ProbeA::calls.enters, (std::vector<int>{7}));
    EXPECT_TRUE(ProbeA::GetActive());
    EXPECT_EQ(manager->OpenPopupCount(), 1);

    testbed::LogCapture caseLogs;
    // None of these names is in this fixture's catalogue. ProbeNoEntry does have a registered
    // class, which shows that registration alone is not enough to open a popup.
    for (const char* name : {"UIPopup_UpdateNotice", "ProbeNoEntry", ""})
        EXPECT_FALSE(PopupGateway::Open(name)) << name;
    EXPECT_TRUE(ProbeNoEntry::calls.enters.empty());

    // Without a manager nothing opens, and nothing breaks.
    engine::DestroyImmediate(&manager->gameObject());
    EXPECT_FALSE(PopupGateway::Open("ProbeB"));
}

}  // namespace
}  // namespace uiframework
