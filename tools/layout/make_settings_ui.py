"""Write the settings and notice popups: the lobby's options (UIPopup_Option), the rating prompt
(UIPopup_Review), the update notice and the update reward (UIPopup_UpdateNotice,
UIPopup_UpdateReward), into assets/ui/popup/.

  python3 tools/layout/make_settings_ui.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_ad_ui import BROWN, button, centre, image, node, popup, rt, text, write  # noqa: E402


def top(y, size):
    """Centred across, `y` down from the panel's top edge to the element's centre."""
    return rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, y), size)


# The rows keep PANEL_MARGIN clear of the panel's rim on either side; the row plates and the panel are
# nine-sliced so their corners keep the art's radius however far they stretch.
PANEL_W = 960
PANEL_MARGIN = 60
ROW_W = PANEL_W - 2 * PANEL_MARGIN


def sliced(element):
    element["components"][1]["m_type"] = "Sliced"
    return element


def toggle_row(name, label, word, y, icon=None, width=ROW_W):
    kids = []
    x = 40
    if icon:
        kids.append(image("Icon", rt((0, 0.5), (0, 0.5), (0.5, 0.5), (70, 0), (80, 80)), sprite=icon))
        x = 130
    kids.append(node("Label", [rt((0, 0.5), (0, 0.5), (0, 0.5), (x, 0), (560, 90)),
                               {"type": "Text", "m_text": label, "m_font": "DejaVu Sans", "m_fontSize": 46,
                                "m_color": BROWN, "m_alignment": "MiddleLeft", "m_raycastTarget": False,
                                "m_horizontalOverflow": "Overflow", "m_verticalOverflow": "Overflow"},
                               {"type": "LocalizeItem", "m_wordCode": word}]))
    for state in ("On", "Off"):
        kids.append(node(state, [rt((1, 0.5), (1, 0.5), (1, 0.5), (-20, 0), (180, 86)),
                                 {"type": "Image", "m_raycastTarget": True, "m_sprite": f"HudAtlas/toggle_{state.lower()}"},
                                 {"type": "Button"}]))
    return sliced(image(name, top(y, (width, 104)), sprite="UICommon/panel_inner", children=kids))


def slider_row(name, y, width=ROW_W):
    """A volume: the track, its fill following the value, the knob, and the percentage beside it."""
    track_w = width - 330
    fill = node("Fill", [rt((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)),
                         {"type": "Image", "m_raycastTarget": False, "m_sprite": "UICommon/gauge_fill",
                          "m_type": "Sliced", "m_color": "#FFB21E"}])
    knob = node("Knob", [rt((1, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (76, 76)),
                         {"type": "Image", "m_raycastTarget": False, "m_sprite": "UICommon/slider_knob"}])
    track = node("Track", [rt((0, 0.5), (0, 0.5), (0, 0.5), (130, 0), (track_w, 44)),
                           {"type": "Image", "m_raycastTarget": True, "m_sprite": "UICommon/gauge_frame",
                            "m_type": "Sliced"},
                           {"type": "Slider", "m_fillRect": f"Panel/{name}/Track/FillArea/Fill#RectTransform",
                            "m_handleRect": f"Panel/{name}/Track/HandleArea/Knob#RectTransform"}], [
        node("FillArea", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-16, -16))], [fill]),
        node("HandleArea", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-40, 0))], [knob]),
    ])
    value = node("Value", [rt((1, 0.5), (1, 0.5), (1, 0.5), (-20, 0), (140, 70)),
                           {"type": "Text", "m_text": "100%", "m_font": "DejaVu Sans", "m_fontSize": 40,
                            "m_color": BROWN, "m_alignment": "MiddleRight", "m_raycastTarget": False,
                            "m_horizontalOverflow": "Overflow", "m_verticalOverflow": "Overflow"}])
    return node(name, [top(y, (width, 80))], [track, value])


ROWS = [
    # (object, label, word, icon, field stem)
    ("Music", "Music", "UI_Popup_Option_Music", "UICommon/icon_music", "m_bgm"),
    ("Sound", "Sound", "UI_Popup_Option_Sound", "UICommon/icon_sound", "m_sound"),
    ("Vibration", "Vibration", "UI_Popup_Option_Haptic", "UICommon/icon_vibration", "m_haptic"),
    ("FullScreen", "Full screen", "UI_Popup_Option_FullScreen", None, "m_fullscreen"),
    ("FocusPause", "Pause when away", "UI_Popup_Option_FocusPause", None, "m_pause"),
    ("SendLog", "Send usage statistics", "UI_Popup_Option_SendLog", None, "m_sendLog"),
    ("ColourBlind", "Size marks on fruit", "UI_Popup_Option_ColourBlind", None, "m_colourBlind"),
]


def option():
    w, h = PANEL_W, 1582
    kids = [text("Title", 72, "Settings", "UI_Popup_Option_Title", rect=top(-70, (640, 100))),
            button("Close", "UICommon/button_close", rt((1, 1), (1, 1), (1, 1), (-24, -24), (128, 128)))]
    comp = {"type": "UIPopup_Option", "m_destroy": True, "m_backButton": True,
            "m_closeButtons": ["Panel/Close#Button"]}
    y = -205  # clear of the close button
    for obj, label, word, icon, stem in ROWS:
        kids.append(toggle_row(obj, label, word, y, icon))
        comp[stem + "EnableButtons"] = [f"Panel/{obj}/On#Button"]
        comp[stem + "DisableButtons"] = [f"Panel/{obj}/Off#Button"]
        y -= 112
        if obj in ("Music", "Sound"):
            slider = obj + "Volume"
            kids.append(slider_row(slider, y + 20))
            comp["m_musicSlider" if obj == "Music" else "m_soundSlider"] = f"Panel/{slider}/Track#Slider"
            comp["m_musicValueText" if obj == "Music" else "m_soundValueText"] = f"Panel/{slider}/Value#Text"
            y -= 82
    # the language: its label and a button that steps through the choices
    lang = sliced(image("Language", top(y, (ROW_W, 104)), sprite="UICommon/panel_inner", children=[
        node("Label", [rt((0, 0.5), (0, 0.5), (0, 0.5), (40, 0), (360, 90)),
                       {"type": "Text", "m_text": "Language", "m_font": "DejaVu Sans", "m_fontSize": 46,
                        "m_color": BROWN, "m_alignment": "MiddleLeft", "m_raycastTarget": False,
                        "m_horizontalOverflow": "Overflow", "m_verticalOverflow": "Overflow"},
                       {"type": "LocalizeItem", "m_wordCode": "UI_Popup_Option_Language"}]),
        button("Choice", "UICommon/button_blue", rt((1, 0.5), (1, 0.5), (1, 0.5), (-20, 0), (420, 90)), "Automatic",
               "UI_Popup_Option_LanguageAuto", outline="#2F78C8", label_px=42),
    ]))
    kids.append(lang)
    comp["m_languageButton"] = "Panel/Language/Choice#Button"
    comp["m_languageLabel"] = "Panel/Language/Choice/Label#LocalizeItem"
    y -= 110
    # the two alternative button blocks: the GDPR one carries the privacy settings
    def block(name, gdpr):
        items = []
        if gdpr:
            items.append(button("Privacy", "UICommon/button_grey", top(0, (410, 120)), "Privacy", "UI_Popup_Option_Privacy",
                                outline="#555555", label_px=38))
            items[-1]["components"][0]["m_anchoredPosition"] = [-215, -60]
        folder = button("SaveFolder", "UICommon/button_grey", top(-60, (410, 120)), "Save folder",
                        "UI_Popup_Option_SaveFolder", outline="#555555", label_px=44)
        folder["components"][0]["m_anchoredPosition"] = [215 if gdpr else 0, -60]
        items.append(folder)
        items.append(button("Fernwick", "UICommon/button_blue", top(-200, (620, 120)), "More Games",
                            "UI_Common_MoreGames", outline="#2F78C8", label_px=50))
        return node(name, [rt((0, 1), (1, 1), (0.5, 1), (0, y + 0), (0, 270))], items, active=not gdpr)
    kids.append(block("Normal", False))
    kids.append(block("Gdpr", True))
    comp["m_normalContent"] = "Panel/Normal"
    comp["m_gdprContent"] = "Panel/Gdpr"
    comp["m_gdprButtons"] = ["Panel/Gdpr/Privacy#Button"]
    comp["m_folderButtons"] = ["Panel/Normal/SaveFolder#Button", "Panel/Gdpr/SaveFolder#Button"]
    comp["m_fernwickButtons"] = ["Panel/Normal/Fernwick#Button", "Panel/Gdpr/Fernwick#Button"]
    root = popup("UIPopup_Option", comp, kids, (w, h))
    sliced(root["children"][1])
    return root


def review():
    w, h = 900, 760
    stars, fills = [], []
    for i in range(5):
        x = (i - 2) * 150
        stars.append(node(f"Star{i + 1}", [centre((x, 60), (130, 130)),
                                           {"type": "Image", "m_raycastTarget": True, "m_sprite": "UICommon/icon_star_empty"},
                                           {"type": "Button"}], [
            image("Fill", rt(), sprite="UICommon/icon_star"),
        ]))
        fills.append(f"Panel/Stars/Star{i + 1}/Fill")
    kids = [
        text("Title", 68, "Enjoying the game?", "UI_Popup_Review_Title", rect=centre((0, h / 2 - 90), (780, 100))),
        text("Desc", 44, "Tell us with a rating!", "UI_Popup_Review_Desc", rect=centre((0, 190), (760, 80)), wrap=True),
        node("Stars", [centre((0, 0), (800, 200))], stars),
        button("Submit", "UICommon/button_grey", centre((0, -230), (480, 150)), "Submit", "UI_Popup_Review_Submit",
               outline="#555555", children=[
                   image("Active", rt(), sprite="UICommon/button_green", children=[
                       text("Label", 60, "Submit", "UI_Popup_Review_Submit", "#FFFFFF", outline="#2E7D32")]),
               ]),
        button("Close", "UICommon/button_close", centre((w / 2 - 60, h / 2 - 60), (120, 120))),
    ]
    comp = {"type": "UIPopup_Review", "m_destroy": True, "m_backButton": True,
            "m_starButtons": [f"Panel/Stars/Star{i + 1}#Button" for i in range(5)],
            "m_starImages": fills, "m_submitBtn": "Panel/Submit#Button",
            "m_sumitActiveObject": "Panel/Submit/Active", "m_closeButtons": ["Panel/Close#Button"]}
    return popup("UIPopup_Review", comp, kids, (w, h))


def reward_block(y):
    return [image("RewardIcon", centre((-80, y), (130, 130))),
            text("RewardCount", 72, "100", colour="#E0563B", rect=centre((90, y), (220, 110)))]


def update_notice():
    w, h = 900, 860
    kids = [
        text("Title", 68, "Update available", "UI_Popup_UpdateNotice_Title", rect=centre((0, h / 2 - 90), (780, 100))),
        text("Desc", 44, "Update now and get a gift!", "UI_Popup_UpdateNotice_Desc", rect=centre((0, 180), (760, 130)),
             wrap=True),
        *reward_block(20),
        button("Update", "UICommon/button_green", centre((0, -240), (480, 150)), "Update", "UI_Popup_UpdateNotice_Update"),
        button("Close", "UICommon/button_close", centre((w / 2 - 60, h / 2 - 60), (120, 120))),
    ]
    comp = {"type": "UIPopup_UpdateNotice", "m_destroy": True, "m_backButton": True,
            "m_rewardImage": "Panel/RewardIcon#Image", "m_rewardCountText": "Panel/RewardCount#Text",
            "m_updateButton": "Panel/Update#Button", "m_closeButtons": ["Panel/Close#Button"]}
    return popup("UIPopup_UpdateNotice", comp, kids, (w, h))


def update_reward():
    w, h = 900, 760
    kids = [
        text("Title", 68, "Thanks for updating!", "UI_Popup_UpdateReward_Title", rect=centre((0, h / 2 - 90), (780, 100))),
        *reward_block(60),
        button("Claim", "UICommon/button_green", centre((0, -200), (480, 150)), "Claim", "UI_Common_Claim"),
    ]
    comp = {"type": "UIPopup_UpdateReward", "m_destroy": True, "m_backButton": True,
            "m_rewardImage": "Panel/RewardIcon#Image", "m_rewardCountText": "Panel/RewardCount#Text",
            "m_claimButton": "Panel/Claim#Button"}
    return popup("UIPopup_UpdateReward", comp, kids, (w, h))


def toast():
    """A dark pill low on the screen, above the tab bar; nothing in it takes a tap."""
    pill = node("Pill", [rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 420), (900, 150)),
                         {"type": "Image", "m_raycastTarget": False, "m_sprite": "UICommon/panel_inner", "m_type": "Sliced",
                          "m_color": [0.18, 0.11, 0.08, 0.88]}], [
        node("Message", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-60, -20)),
                         {"type": "Text", "m_text": "", "m_font": "DejaVu Sans", "m_fontSize": 44, "m_color": "#FFFFFF",
                          "m_alignment": "MiddleCenter", "m_raycastTarget": False, "m_horizontalOverflow": "Wrap",
                          "m_verticalOverflow": "Overflow"},
                         {"type": "LocalizeItem", "m_wordCode": ""}]),
    ])
    comp = {"type": "UIPopup_Toast", "m_destroy": True, "m_backButton": False,
            "m_messageItem": "Pill/Message#LocalizeItem"}
    return node("UIPopup_Toast", [rt(), comp], [pill])


if __name__ == "__main__":
    write("assets/ui/popup/UIPopup_Toast.json", toast())
    write("assets/ui/popup/UIPopup_Option.json", option())
    write("assets/ui/popup/UIPopup_Review.json", review())
    write("assets/ui/popup/UIPopup_UpdateNotice.json", update_notice())
    write("assets/ui/popup/UIPopup_UpdateReward.json", update_reward())
    print("wrote the settings and notice popups")
