"""Write the interface templates of the adverts: the house-ad overlay (assets/ui/UIHouseAd.json),
and the heart-refill and fruit-refill popups (assets/ui/popup/UIPopup_HeartRefill.json,
UIPopup_FruitRefill.json).

  python3 tools/layout/make_ad_ui.py
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT = "DejaVu Sans"
BROWN = "#5A3422"


def rt(amin=(0, 0), amax=(1, 1), pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "m_anchorMin": list(amin), "m_anchorMax": list(amax), "m_pivot": list(pivot),
            "m_anchoredPosition": list(pos), "m_sizeDelta": list(size)}


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def text(name, size_px, value, word=None, colour=BROWN, rect=None, outline=None, wrap=False):
    t = {"type": "Text", "m_text": value, "m_font": FONT, "m_fontSize": size_px, "m_color": colour,
         "m_alignment": "MiddleCenter", "m_raycastTarget": False,
         "m_horizontalOverflow": "Wrap" if wrap else "Overflow", "m_verticalOverflow": "Overflow"}
    if outline:
        t.update({"m_styleIndex": 1, "m_outlineColor": outline, "m_outlineWidth": 5})
    comps = [rect or rt(), t]
    if word:
        comps.append({"type": "LocalizeItem", "m_wordCode": word})
    return node(name, comps)


def button(name, sprite, rect, label=None, word=None, outline="#2E7D32", children=None, label_px=60):
    kids = list(children or [])
    if label is not None:
        kids.append(text("Label", label_px, label, word, "#FFFFFF", outline=outline))
    return node(name, [rect, {"type": "Image", "m_raycastTarget": True, "m_sprite": sprite, "m_type": "Sliced"},
                       {"type": "Button"}], kids)


def centre(pos, size):
    return rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), pos, size)


def image(name, rect, colour=None, sprite=None, raycast=False, children=None):
    img = {"type": "Image", "m_raycastTarget": raycast}
    if colour:
        img["m_color"] = colour
    if sprite:
        img["m_sprite"] = sprite
    return node(name, [rect, img], children)


def house_ad():
    confirm = node("Confirm", [rt()], [
        image("Dim", rt(), [0, 0, 0, 0.6], raycast=True),
        image("Panel", centre((0, 0), (880, 640)), sprite="UICommon/panel", children=[
            text("Message", 56, "Close now? You will not get the reward.",
                 rect=centre((0, 110), (760, 260)), wrap=True),
            # "Keep watching" is the longest label: both buttons take the size it needs
            button("Keep", "UICommon/button_green", centre((-200, -170), (380, 150)), "Keep watching",
                   label_px=46),
            button("Leave", "UICommon/button_grey", centre((200, -170), (380, 150)), "Close",
                   outline="#555555", label_px=46),
        ]),
    ], active=False)
    full = node("FullScreen", [rt()], [
        image("Dim", rt(), [0.08, 0.05, 0.12, 1], raycast=True),
        node("Card", [rt(), {"type": "Image", "m_raycastTarget": True, "m_preserveAspect": True},
                      {"type": "Button"}], [
            text("Title", 76, "", rect=rt((0, 0), (1, 0), (0.5, 0.5), (0, 600), (-240, 120)), wrap=True),
            text("Caption", 50, "", rect=rt((0, 0), (1, 0), (0.5, 0.5), (0, 470), (-240, 100)), wrap=True),
            text("Countdown", 72, "15", colour="#FFFFFF", outline="#7A4A10",
                 rect=rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 250), (380, 130))),
        ]),
        text("AdLabel", 40, "AD", colour="#FFFFFF", outline="#333333",
             rect=rt((0, 1), (0, 1), (0, 1), (40, -40), (120, 70))),
        button("Close", "UICommon/button_close", rt((1, 1), (1, 1), (1, 1), (-40, -40), (130, 130))),
        confirm,
    ], active=False)
    banner = node("Banner", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 150)),
                             {"type": "Image", "m_raycastTarget": True}, {"type": "Button"}], [
        text("Title", 44, "", colour="#FFFFFF", outline="#333333",
             rect=rt((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-400, 0))),
        # the call to action sits on the pill drawn at (860, 30)-(1050, 120) of the 1080 x 150 banner art
        text("Action", 40, "", rect=rt((860 / 1080, 30 / 150), (1050 / 1080, 120 / 150))),
    ], active=False)
    # under the game-end buttons, which leave the bottom 270 of the 1920 free for it
    mrec = node("MRec", [rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 8), (300, 250)),
                         {"type": "Image", "m_raycastTarget": True}, {"type": "Button"}], [
        text("Title", 26, "", rect=rt((0, 0), (1, 0), (0.5, 0), (0, 12), (-40, 56))),
    ], active=False)
    # Paths of a template included in the interface root are read from the scene's root.
    fields = {
        "m_fullScreen": "FullScreen", "m_cardImage": "FullScreen/Card#Image", "m_cardButton": "FullScreen/Card#Button",
        "m_titleText": "FullScreen/Card/Title#Text", "m_captionText": "FullScreen/Card/Caption#Text",
        "m_countdownText": "FullScreen/Card/Countdown#Text", "m_closeButton": "FullScreen/Close#Button",
        "m_confirm": "FullScreen/Confirm", "m_keepButton": "FullScreen/Confirm/Panel/Keep#Button",
        "m_leaveButton": "FullScreen/Confirm/Panel/Leave#Button",
        "m_banner": "Banner", "m_bannerImage": "Banner#Image", "m_bannerButton": "Banner#Button",
        "m_bannerText": "Banner/Title#Text", "m_bannerActionText": "Banner/Action#Text",
        "m_mrec": "MRec", "m_mrecImage": "MRec#Image", "m_mrecButton": "MRec#Button", "m_mrecText": "MRec/Title#Text",
    }
    component = {"type": "UIHouseAd"}
    component.update({k: "UI/Canvas/UIHouseAd/" + v for k, v in fields.items()})
    root = node("UIHouseAd", [rt(), component], [banner, mrec, full])
    return root


def popup(name, component, panel_children, size=(900, 760)):
    return node(name, [rt(), component], [
        image("Dim", rt(), [0, 0, 0, 0.55], raycast=True),
        image("Panel", centre((0, 0), size), sprite="UICommon/panel", raycast=True, children=panel_children),
    ])


def heart_refill():
    w, h = 900, 820
    kids = [
        text("Title", 72, "Hearts", "UI_Popup_HeartRefill_Title", rect=centre((0, h / 2 - 90), (700, 100))),
        text("Next", 48, "Next heart in", "UI_Popup_HeartRefill_Next", rect=centre((0, 200), (700, 70))),
        text("Time", 80, "00:00", colour="#E0563B", rect=centre((0, 110), (500, 100))),
        text("Desc", 44, "Watch an advert to fill your hearts!", "UI_Popup_HeartRefill_Desc",
             rect=centre((0, -20), (760, 130)), wrap=True),
        button("Refill", "UICommon/button_green", centre((0, -230), (520, 160)), None, children=[
            image("Icon", centre((-170, 0), (90, 90)), sprite="UICommon/icon_ad"),
            text("Label", 56, "Refill", "UI_Popup_HeartRefill_Refill", "#FFFFFF",
                 rect=rt((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-80, 0)), outline="#2E7D32"),
            image("Cover", rt(), [0.35, 0.35, 0.35, 0.6]),
        ]),
        button("Close", "UICommon/button_close", centre((w / 2 - 60, h / 2 - 60), (120, 120))),
    ]
    comp = {"type": "UIPopup_HeartRefill", "m_destroy": True, "m_backButton": True, "m_timeText": "Panel/Time#Text",
            "m_adsButton": "Panel/Refill#Button", "m_closeButtons": ["Panel/Close#Button"]}
    root = popup("UIPopup_HeartRefill", comp, kids, (w, h))
    # the rewarded-advert cover: the button is dead and greyed while no advert is ready
    root["components"].append({"type": "UI_RVCover", "m_adsButton": "Panel/Refill#Button",
                               "m_coverObjects": ["Panel/Refill/Cover"]})
    return root


def fruit_refill():
    w, h = 900, 640
    kids = [
        text("Title", 72, "Take a break", "UI_Popup_FruitRefill_Title", rect=centre((0, h / 2 - 90), (760, 100))),
        text("Desc", 46, "The fruit basket is being refilled.", "UI_Popup_FruitRefill_Desc",
             rect=centre((0, 40), (760, 180)), wrap=True),
        button("Continue", "UICommon/button_green", centre((0, -190), (480, 150)), "Continue",
               "UI_Popup_FruitRefill_Continue"),
    ]
    comp = {"type": "UIPopup_FruitRefill", "m_destroy": True, "m_backButton": True,
            "m_closeButtons": ["Panel/Continue#Button"]}
    return popup("UIPopup_FruitRefill", comp, kids, (w, h))


def write(rel, doc):
    with open(os.path.join(ROOT, rel), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("assets/ui/UIHouseAd.json", house_ad())
    write("assets/ui/popup/UIPopup_HeartRefill.json", heart_refill())
    write("assets/ui/popup/UIPopup_FruitRefill.json", fruit_refill())
    print("wrote the advert templates")
