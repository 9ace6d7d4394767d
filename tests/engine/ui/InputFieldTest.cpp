/*
 * Types into a text field through simulated taps and text events, and checks its text, caret,
 * focus and notifications. The fixture builds one field with a label and a placeholder, and
 * records both callbacks in lists. A tap must focus the field before events are pushed, because
 * text input is dropped while no field is listening; Submit or a tap elsewhere ends the edit.
 */
#include <string>
#include <vector>

#include "UiFixture.hpp"
#include "engine/ui/InputField.hpp"

namespace uitest {
namespace {

using Kind = TextInputEvent::Kind;

struct UiFieldFixture : UiFixture {
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    // `changes` receives the text after each edit that notifies, `ends` the final text each time
    // an edit closes.
    std::vector<std::string> changes, ends;

    void SetUp() override {
        UiFixture::SetUp();
        GameObject* canvas = MakeCanvas();
        Image* box = ImageAt("NameField", canvas, {0, 0}, {600, 100});
        label = Element("Text", &box->gameObject(), {0, 0}, {560, 80})->gameObject().AddComponent<Text>();
        placeholder =
            Element("Placeholder", &box->gameObject(), {0, 0}, {560, 80})->gameObject().AddComponent<Text>();
        placeholder->SetText("Nickname");
        field = box->gameObject().AddComponent<InputField>();
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    }
    // Text input is shared by the whole program, so a test that ends with the field focused must
    // not leave it running for the next one.
    void TearDown() override { TextInput::Stop(); }
    // All the events are queued first and handled in a single frame, so they must work together in
    // order without frames in between.
    void Type(std::vector<TextInputEvent> events) {
        for (auto& e : events) TextInput::Push(e);
        Frame();
    }
};

TextInputEvent Txt(std::string s) {
    return {Kind::Text, std::move(s)};
}
TextInputEvent Key(Kind k) {
    return {k, {}};
}

TEST_F(UiFieldFixture, EditsAtTheCaret) {
    struct Case {
        const char* name;
        int limit;
        std::vector<TextInputEvent> events;
        std::string text;
        size_t caret;
    };
    // The caret and the limit count characters, not bytes: one Korean syllable takes three bytes
    // in UTF-8 but moves the caret by 1. With a limit of 3, "ab" then "cdef" leaves "abc",
    // Backspace makes it "ab", and "z" gives "abz".
    const std::vector<Case> cases = {
        {"typing", 0, {Txt("ab"), Txt("c")}, "abc", 3},
        {"backspace removes a whole Korean character", 0, {Txt("수박"), Key(Kind::Backspace)}, "수", 1},
        {"insert before the last character", 0, {Txt("abd"), Key(Kind::Left), Txt("c")}, "abcd", 3},
        {"home, delete, end",
         0,
         {Txt("xhello"), Key(Kind::Home), Key(Kind::Delete), Key(Kind::End), Txt("!")},
         "hello!",
         6},
        {"the limit counts characters", 5, {Txt("스이카수박과일")}, "스이카수박", 5},
        {"typing past the limit is dropped",
         3,
         {Txt("ab"), Txt("cdef"), Key(Kind::Backspace), Txt("z")},
         "abz",
         3},
        {"no line breaks or control characters", 0, {Txt("a\nb\tc\x7f")}, "abc", 3},
        {"backspace at the start does nothing", 0, {Key(Kind::Backspace), Key(Kind::Left)}, "", 0},
        {"malformed bytes become replacement characters", 0, {Txt("a\xFF")}, "a\xEF\xBF\xBD", 2},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty field without adding to `changes`.
        field->SetTextWithoutNotify("");
        field->SetCharacterLimit(c.limit);
        Tap(Vector2{540, 960});
        ASSERT_TRUE(field->isFocused()) << c.name;
        Type(c.events);
        EXPECT_EQ(field->text(), c.text) << c.name;
        EXPECT_EQ(field->caretPosition(), c.caret) << c.name;
        // The visible label must follow the stored text, and the placeholder shows just while that
        // text is empty.
        EXPECT_EQ(label->text(), c.text) << c.name;
        EXPECT_EQ(placeholder->enabled(), c.text.empty()) << c.name;
        // Ends the edit, so the next case has to gain focus again through its own tap.
        Type({Key(Kind::Submit)});
    }
}

TEST_F(UiFieldFixture, FocusInputAndEndOfEdit) {
    EXPECT_FALSE(TextInput::IsActive());
    TextInput::Push(Txt("lost"));  // nobody is listening: dropped
    Tap(Vector2{540, 960});
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(TextInput::IsActive());
    EXPECT_TRUE(label->caretVisible());
    // Three letters in one event make one notification, "Kim", not three.
    Type({Txt("Kim")});
    Type({Key(Kind::Backspace)});
    EXPECT_EQ(changes, (std::vector<std::string>{"Kim", "Ki"}));
    Type({Key(Kind::Submit)});
    EXPECT_EQ(ends, (std::vector<std::string>{"Ki"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(TextInput::IsActive());
    EXPECT_FALSE(label->caretVisible());
    Type({Txt("ignored")});
    EXPECT_EQ(field->text(), "Ki");

    // Tapping it again focuses it again; tapping elsewhere ends the edit.
    Tap(Vector2{540, 960});
    EXPECT_TRUE(field->isFocused());
    // The field covers x from 240 to 840 and y from 910 to 1010, so this point is well outside.
    Tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    // The second edit changed nothing, yet closing it is still reported.
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiFieldFixture, CodeThatSetsTextObeysTheLimitAndNotifies) {
    field->SetCharacterLimit(4);
    field->SetText("watermelon");
    EXPECT_EQ(field->text(), "wate");
    // Listeners get the shortened text, not the ten letters that were passed in.
    EXPECT_EQ(changes, (std::vector<std::string>{"wate"}));
    field->SetText("wate");  // no change, no notice
    EXPECT_EQ(changes.size(), 1u);
}

}  // namespace
}  // namespace uitest
