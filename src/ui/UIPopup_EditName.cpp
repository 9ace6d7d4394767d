/*
 * Lets the player type a new name, cleans it while it is typed and hands an accepted one to the
 * user data, the leaderboard and the views that show it. Each edit goes through CheckInput, and
 * both Return and the change button end in OnClick_Change, which tests the name again before
 * storing it. m_checking guards CheckInput against running inside itself.
 */
#include "ui/UIPopup_EditName.hpp"

#include "app/base/FindManager.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"
#include "services/LeaderboardManager.hpp"
#include "ui/UIController_Status.hpp"
#include "ui/UIPopup_Profile.hpp"

std::string UIPopup_EditName::CleanName(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        // Bytes from 0x80 up, such as those of a UTF-8 accented letter, are dropped, so "Al_é 9"
        // becomes "Al9".
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (ascii && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) out += c;
    }
    return out;
}

bool UIPopup_EditName::IsAcceptable(const std::string& name, const std::string& current) {
    // Comparing with the cleaned copy rejects a name with any other character. What passes is
    // ASCII, so the byte count equals the letter count: "A" fails, while 2 and 12 characters pass.
    return name != current && name.size() >= kMinLength && name.size() <= kMaxLength &&
           CleanName(name) == name;
}

std::string UIPopup_EditName::CurrentName() {
    auto* users = FindManager<UserDataManager>();
    // No user manager and no stored name both give an empty string.
    return users ? users->GetUserName().value_or("") : "";
}

std::string UIPopup_EditName::InputText() const {
    return m_nameInputField ? m_nameInputField->text() : std::string{};
}

void UIPopup_EditName::Awake() {
    engine::Ref<UIPopup_EditName> self(this);
    if (m_nameInputField) {
        m_nameInputField->onValueChanged.AddListener([self](const std::string&) {
            if (self) self->CheckInput();
        });
        m_nameInputField->onSubmit.AddListener([self](const std::string&) {
            if (self) self->OnClick_Change();
        });
    }
    if (m_changeButton)
        m_changeButton->onClick.AddListener([self] {
            if (self) self->OnClick_Change();
        });
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
}

void UIPopup_EditName::OnEnter(const Parameters&) {
    // Set without a notification, so CheckInput does not run and the button state is set by the
    // call below. The text equals the current name here, so the button starts out disabled.
    if (m_nameInputField) m_nameInputField->SetTextWithoutNotify(CurrentName());
    auto* users = FindManager<UserDataManager>();
    if (m_freeChange) m_freeChange->SetActive(users && users->GetFreeEditName());
    SetButtonState();
    if (m_nameInputField) m_nameInputField->ActivateInputField();
}

void UIPopup_EditName::SetButtonState() {
    const std::string text = InputText();
    // Looks at length and difference only; the characters are CheckInput's part.
    const bool enabled = text != CurrentName() && text.size() >= kMinLength && text.size() <= kMaxLength;
    if (m_editEnable) m_editEnable->SetActive(enabled);
    if (m_editDisable) m_editDisable->SetActive(!enabled);
}

void UIPopup_EditName::CheckInput() {
    if (m_checking) return;  // the clean-up below writes the field again
    m_checking = true;
    SetButtonState();
    const std::string typed = InputText();
    const std::string clean = CleanName(typed);
    if (clean != typed && m_nameInputField) {
        m_nameInputField->SetTextWithoutNotify(clean);
        // The state is worked out again for the cleaned text. With the current name "Bob", typing
        // "Bob!" first counts as a change; cleaned back to "Bob", it disables the button.
        SetButtonState();
    }
    m_checking = false;
}

void UIPopup_EditName::OnClick_Change() {
    // Cleans the field once more, so the test below sees the final text.
    CheckInput();
    const std::string name = InputText();
    if (!IsAcceptable(name, CurrentName())) return;  // the popup stays for another try
    auto* users = FindManager<UserDataManager>();
    if (users) {
        if (users->GetFreeEditName()) users->SetFreeEditName(false);
        users->SetUserName(name);
    }
    // The callback captures nothing of this popup, so it can run after Close.
    if (auto* board = FindManager<LeaderboardManager>())
        board->ChangeUserName(name, [](int32_t) { CallLink(PlayerLinks::Get().RankSetContent); });
    if (UIPopup_Profile::GetActive()) UIPopup_Profile::Instance()->SetNameText();
    if (auto* status = UIController_Status::Instance()) status->SetNameText();
    Close();  // destroys this object: nothing after it
}

static const bool kRegistered = RegisterPopup<UIPopup_EditName>([](auto& t) {
    t.Field("m_nameInputField", &UIPopup_EditName::m_nameInputField);
    t.Field("m_editEnable", &UIPopup_EditName::m_editEnable);
    t.Field("m_editDisable", &UIPopup_EditName::m_editDisable);
    t.Field("m_freeChange", &UIPopup_EditName::m_freeChange);
    t.Field("m_changeButton", &UIPopup_EditName::m_changeButton);
    t.Field("m_closeButtons", &UIPopup_EditName::m_closeButtons);
});
