/*
 * Checks the way from a JSON template to live components. Parse turns the JSON into a definition,
 * Instantiate builds the object tree from it, and the getters then show whether each field
 * arrived. Both steps can refuse a template and describe the reason in the error string. One large
 * popup covers the accepted forms, and a table of small templates covers values that must be
 * refused.
 */
#include "UiFixture.hpp"
#include "engine/Template.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/UITypes.hpp"

namespace uitest {
namespace {

struct UiTemplateFixture : UiFixture {};

TEST_F(UiTemplateFixture, EveryComponentBuildsFromJsonWithItsFields) {
    ASSERT_TRUE(EnsureTypesRegistered());
    // Looks up the names used as "type" in the templates. A missing one is reported without
    // stopping, so a single run lists them all.
    for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "Image", "Text", "Button",
                             "ScrollRect", "Mask", "InputField", "EventSystem"})
        EXPECT_TRUE(ComponentRegistry::Get().Find(name)) << name;

    // Reference paths start below the root, not at the object that holds them: the ScrollRect on
    // List still writes List/Content. A part after # picks a component on the object found, as in
    // Ok/Label#Text.
    const auto j = nlohmann::json::parse(R"({
      "name": "Popup",
      "components": [ { "type": "RectTransform" },
                      { "type": "Canvas", "m_sortingOrder": 20 },
                      { "type": "CanvasScaler", "m_referenceResolution": [1080, 1920],
                        "m_screenMatchMode": "Expand", "m_uiScaleMode": "ScaleWithScreenSize" } ],
      "children": [
        { "name": "Gauge", "components": [
            { "type": "RectTransform", "m_anchorMin": [0, 1], "m_anchorMax": [1, 1], "m_pivot": [0.5, 1],
              "m_sizeDelta": [-100, 40], "m_anchoredPosition": [0, -20] },
            { "type": "Image", "m_type": "Filled", "m_fillAmount": 0.5, "m_fillOrigin": "Right",
              "m_color": "#ff8800", "m_raycastTarget": false, "m_border": [8, 0, 8, 0] } ] },
        { "name": "Ok", "components": [
            { "type": "RectTransform", "m_sizeDelta": [300, 120] },
            { "type": "Image" },
            { "type": "Button", "m_targetGraphic": "Ok/Label#Text", "m_interactable": false,
              "m_colors": { "pressedColor": "#808080" } } ],
          "children": [ { "name": "Label", "components": [
            { "type": "RectTransform", "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_sizeDelta": [0, 0] },
            { "type": "Text", "m_text": "확인", "m_font": "NanumGothic", "m_fontSize": 48, "m_alignment": "MiddleCenter",
              "m_styleIndex": 1, "m_outlineColor": "#000000", "m_outlineWidth": 3, "m_bestFit": true,
              "m_minSize": 20, "m_maxSize": 48 } ] } ] },
        { "name": "List", "components": [
            { "type": "RectTransform", "m_sizeDelta": [600, 800] },
            { "type": "Image" }, { "type": "Mask", "m_showMaskGraphic": false },
            { "type": "ScrollRect", "m_content": "List/Content", "m_horizontal": false,
              "m_movementType": "Clamped", "m_inertia": false } ],
          "children": [ { "name": "Content", "components": [ { "type": "RectTransform", "m_sizeDelta": [600, 2000] } ] } ] },
        { "name": "Name", "components": [
            { "type": "RectTransform", "m_sizeDelta": [600, 100] }, { "type": "Image" },
            { "type": "InputField", "m_textComponent": "Name/Text", "m_characterLimit": 12, "m_text": "Guest" } ],
          "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] },
        { "name": "Events", "components": [ { "type": "EventSystem", "m_pixelDragThreshold": 20 } ] }
      ] })");
    std::string error;
    auto def = TemplateLibrary::Parse(j, "popup.json", &error);
    ASSERT_TRUE(def) << error;
    GameObject* root = TemplateLibrary::Get().Instantiate(*def, nullptr, "popup.json", &error);
    ASSERT_TRUE(root) << error;

    EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder(), 20);
    EXPECT_EQ(root->GetComponent<CanvasScaler>()->screenMatchMode(), ScreenMatchMode::Expand);
    auto* gauge = root->transform().Find("Gauge")->GetComponent<Image>();
    EXPECT_EQ(gauge->type(), ImageType::Filled);
    // Left and right share their enum values with bottom and top, so the JSON name Right reads
    // back as RightOrTop.
    EXPECT_EQ(gauge->fillOrigin(), FillOrigin::RightOrTop);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.5f);
    EXPECT_FALSE(gauge->raycastTarget());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the Border at its commas.
    EXPECT_EQ(gauge->border(), (Border{8, 0, 8, 0}));
    // The gauge is anchored across the whole width, so its m_sizeDelta of -100 is taken off the
    // canvas width. On the fixture's screen both Expand ratios are 1, which makes that width 1080.
    EXPECT_NEAR(gauge->rectTransform()->rect().width, 1080 - 100, 1e-3f);

    auto* ok = root->transform().Find("Ok")->GetComponent<Button>();
    auto* label = root->transform().Find("Ok/Label")->GetComponent<Text>();
    // The button targets the label instead of its own Image, so the disabled colour must reach the
    // text.
    EXPECT_EQ(ok->targetGraphic(), label);
    EXPECT_FALSE(ok->interactable());
    // The template sets only pressedColor; the disabled colour compared next comes from the
    // button's defaults.
    EXPECT_EQ(ok->colors().pressedColor, Color::FromHex("#808080"));
    EXPECT_EQ(label->tint(), ok->colors().disabledColor);  // the look follows from the start
    EXPECT_EQ(label->text(), "확인");
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(label->styleIndex(), 1);
    EXPECT_TRUE(label->bestFit());

    auto* list = root->transform().Find("List")->GetComponent<ScrollRect>();
    EXPECT_EQ(list->content(), root->transform().Find("List/Content")->GetComponent<RectTransform>());
    EXPECT_EQ(list->movementType(), MovementType::Clamped);
    EXPECT_FALSE(list->horizontal());
    EXPECT_FALSE(root->transform().Find("List")->GetComponent<Mask>()->showMaskGraphic());

    Frame();  // Start: the field's template text obeys its limit and shows in its text
    auto* field = root->transform().Find("Name")->GetComponent<InputField>();
    EXPECT_EQ(field->characterLimit(), 12);
    // Guest has 5 characters and the limit is 12, so it must arrive uncut.
    EXPECT_EQ(field->textComponent()->text(), "Guest");
    // Found by path because the fixture has already created an EventSystem of its own.
    EXPECT_EQ(root->transform().Find("Events")->GetComponent<EventSystem>()->pixelDragThreshold(), 20);
}

TEST_F(UiTemplateFixture, BadValuesAreContentErrors) {
    // Each row has one mistake: an unknown enum name, three border numbers where four are needed,
    // an unknown colour key, a string in place of a vector, and a reference to an object that does
    // not exist. The rows must stay well-formed JSON, since json::parse throws on a syntax error
    // before the template code runs.
    const char* bad[] = {
        R"({ "components": [ { "type": "Image", "m_type": "Tiled" } ] })",
        R"({ "components": [ { "type": "Image", "m_border": [1, 2, 3] } ] })",
        R"({ "components": [ { "type": "Button", "m_colors": { "hoverColor": "#fff" } } ] })",
        R"({ "components": [ { "type": "RectTransform", "m_offsetMin": "left" } ] })",
        R"({ "components": [ { "type": "ScrollRect", "m_content": "Nowhere" } ] })",
    };
    for (const char* text : bad) {
        // Declared inside the loop so that a message from an earlier row cannot satisfy the check
        // for this one.
        std::string error;
        auto def = TemplateLibrary::Parse(nlohmann::json::parse(text), "bad.json", &error);
        // Either step may refuse the template. When Parse does, Instantiate is skipped and the
        // message from Parse is the one checked.
        GameObject* go =
            def ? TemplateLibrary::Get().Instantiate(*def, nullptr, "bad.json", &error) : nullptr;
        EXPECT_EQ(go, nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace uitest
