"""Write the interface templates of the attendance calendar and the race event: the attendance popup
(assets/ui/popup/UIPopup_DailyAttendance.json) with its seven day items, the race popup
(assets/ui/popup/UIPopup_EventRace.json) with its five runners, the race's prize entry
(assets/ui/popup/UIPopupItem_RacePrize.json), the runners' clips (assets/anim/UI_Runner_*_01.json),
and both popups' entries in the popup catalogue of assets/ui/UIRoot.json.

  python3 tools/layout/make_events_ui.py

Sizes are reference pixels of the 1080 x 1920 canvas; the canvas scaler fits them to the window.
"""

import json
import os

from make_ad_ui import BROWN, button, centre, image, node, rt, text

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
A = "EventRaceAtlas/"

# per runner figure: limb colour (a darker shade of the body), face scale and face height
LIMBS = ["#E0701A", "#C93A4E", "#6E44B8", "#4F9A30", "#D99A20"]
FACE_SCALES = [1.0, 0.95, 1.0, 0.95, 1.0]
FACE_HEIGHTS = [12, 10, 12, 10, 14]


def sliced_panel(rect, children):
    """The popup's panel, nine-sliced so a tall panel keeps its corners round."""
    return node("Panel", [rect, {"type": "Image", "m_raycastTarget": True, "m_sprite": "UICommon/panel",
                                 "m_type": "Sliced"}], children)


def rooted(item, prefix):
    """Template references run from the template's root: put the item's own paths under `prefix`."""
    comp = item["components"][1]
    for key, value in comp.items():
        if key.startswith("m_") and isinstance(value, str) and key not in ("m_rewardItemTemplate",):
            comp[key] = prefix + value
        elif isinstance(value, list) and value and isinstance(value[0], str):
            comp[key] = [v if v.startswith("#") else prefix + v for v in value]
    return item


def sliced(name, rect, sprite, colour=None, children=None, active=True):
    img = {"type": "Image", "m_raycastTarget": False, "m_sprite": sprite, "m_type": "Sliced"}
    if colour:
        img["m_color"] = colour
    return node(name, [rect, img], children, active)


def plain(name, rect, sprite, children=None, active=True, colour=None):
    img = {"type": "Image", "m_raycastTarget": False, "m_sprite": sprite, "m_preserveAspect": True}
    if colour:
        img["m_color"] = colour
    return node(name, [rect, img], children, active)


def stretch(inset=0):
    return rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


# ---- attendance -------------------------------------------------------------------------------


def day_item(index, pos, size=(270, 320)):
    w, h = size
    kids = [
        sliced("Enable", stretch(), A + "day_card_on"),
        sliced("Disable", stretch(), A + "day_card_off", active=False),
        sliced("Noti", stretch(-10), A + "today_ring", active=False),
        text("Title", 40, "DAY 1", colour="#FFFFFF", outline="#A8531A",
             rect=rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -4), (w - 20, 52))),
        plain("Reward", centre((0, 0), (130, 130)), "IconAtlas/coin_01"),
        text("Count", 44, "x100", rect=centre((0, -h / 2 + 48), (w - 20, 56)), outline="#FFFFFF"),
        plain("Check", centre((0, 4), (150, 150)), A + "stamp", active=False),
    ]
    comp = {"type": "UIPopupItem_DailyAttendance", "m_checkObject": "Check", "m_notiObject": "Noti",
            "m_enableObject": "Enable", "m_disableObject": "Disable", "m_rewardImages": ["Reward#Image"],
            "m_titleTexts": ["Title#Text"], "m_rewardCountTexts": ["Count#Text"],
            "m_claimColor": [1, 1, 1, 1], "m_receivedColor": [0.62, 0.6, 0.58, 1], "m_disableColor": [0.85, 0.85, 0.85, 1]}
    return node(f"Day{index + 1}", [centre(pos, size), comp], kids)


def skin_preview(prefix):
    """Three fruits of the skin on offer, the middle one largest."""
    kids = []
    for i, (x, y, s) in enumerate(((-130, -10, 110), (0, 10, 150), (130, -10, 110))):
        kids.append(plain(f"Body{i}", centre((x, y), (s, s)), "UICommon/icon_check"))
        kids.append(plain(f"Face{i}", centre((x, y), (s * 0.7, s * 0.7)), "UICommon/icon_check"))
    return node(prefix + "Preview", [centre((0, -6), (420, 180))], kids)


def last_item(pos, size=(860, 320)):
    w, h = size
    title = lambda: text("Title", 44, "DAY 7", colour="#FFFFFF", outline="#A8531A",
                         rect=rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -4), (w - 40, 56)))
    skin_tag = lambda: text("Skin", 40, "New Skin!", "UI_Popup_DailyAttendance_Skin", "#FF5C7A", outline="#FFFFFF",
                    rect=centre((w / 2 - 130, h / 2 - 100), (240, 60)))
    enable = sliced("Enable", stretch(), A + "day_card_last_on", children=[skin_preview("Enable"), skin_tag()])
    disable = sliced("Disable", stretch(), A + "day_card_last_off", children=[skin_preview("Disable"), skin_tag()],
                     active=False)
    gold_on = sliced("GoldEnable", stretch(), A + "day_card_last_on", active=False, children=[
        plain("Heap", centre((-170, -10), (300, 196)), A + "coin_heap"),
        plain("Reward", centre((120, 0), (130, 130)), "IconAtlas/coin_01"),
        text("Count", 56, "x1000", rect=centre((270, -10), (220, 70)), outline="#FFFFFF"),
    ])
    gold_off = sliced("GoldDisable", stretch(), A + "day_card_last_off", active=False, children=[
        plain("Heap", centre((-170, -10), (300, 196)), A + "coin_heap", colour=[0.8, 0.8, 0.8, 1]),
        plain("Reward", centre((120, 0), (130, 130)), "IconAtlas/coin_01"),
        text("Count", 56, "x1000", rect=centre((270, -10), (220, 70)), outline="#FFFFFF"),
    ])
    kids = [enable, disable, gold_on, gold_off, sliced("Noti", stretch(-10), A + "today_ring", active=False),
            title(), plain("Check", centre((w / 2 - 110, -20), (160, 160)), A + "stamp", active=False)]
    steps = [6, 8, 7]  # Step_0064, Step_0256, Step_0128
    comp = {"type": "UIPopupItem_DailyAttendanceLast", "m_checkObject": "Check", "m_notiObject": "Noti",
            "m_enableObject": "Enable", "m_disableObject": "Disable",
            "m_goldEnableObject": "GoldEnable", "m_goldDisableObject": "GoldDisable",
            "m_rewardImages": ["GoldEnable/Reward#Image", "GoldDisable/Reward#Image"],
            "m_titleTexts": ["Title#Text"],
            "m_rewardCountTexts": ["GoldEnable/Count#Text", "GoldDisable/Count#Text"],
            "m_claimColor": [1, 1, 1, 1], "m_receivedColor": [0.62, 0.6, 0.58, 1],
            "m_disableColor": [0.85, 0.85, 0.85, 1], "m_skinSteps": steps,
            "m_enableBodies": [f"Enable/EnablePreview/Body{i}#Image" for i in range(3)],
            "m_enableFaces": [f"Enable/EnablePreview/Face{i}#Image" for i in range(3)],
            "m_disableBodies": [f"Disable/DisablePreview/Body{i}#Image" for i in range(3)],
            "m_disableFaces": [f"Disable/DisablePreview/Face{i}#Image" for i in range(3)]}
    return node("Day7", [centre(pos, size), comp], kids)


def daily_attendance():
    w, h = 980, 1500
    items = [rooted(day_item(i, (-300 + 300 * (i % 3), 330 - 350 * (i // 3))), f"Panel/Days/Day{i + 1}/")
             for i in range(6)]
    items.append(rooted(last_item((0, -390)), "Panel/Days/Day7/"))
    kids = [
        text("Title", 72, "Daily Rewards", "UI_Popup_DailyAttendance_Title", rect=centre((0, h / 2 - 90), (760, 100))),
        text("Desc", 40, "Come back every day for bigger rewards!", "UI_Popup_DailyAttendance_Desc",
             rect=centre((0, h / 2 - 170), (860, 60)), wrap=True),
        node("Days", [centre((0, 0), (w, h))], items),
        button("Receive", "UICommon/button_green", centre((0, -h / 2 + 110), (480, 150)), "Claim", "UI_Common_Claim"),
        button("OneMore", "UICommon/button_yellow", centre((0, -h / 2 + 110), (560, 150)), None, children=[
            image("Icon", centre((-190, 0), (90, 90)), sprite="UICommon/icon_ad"),
            text("Label", 52, "Claim Again", "UI_Popup_DailyAttendance_OneMore", "#FFFFFF",
                 rect=rt((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-100, 0)), outline="#B87400"),
        ]),
        button("Close", "UICommon/button_close", centre((w / 2 - 60, h / 2 - 60), (120, 120))),
    ]
    comp = {"type": "UIPopup_DailyAttendance", "m_destroy": True, "m_backButton": True,
            "m_uiItems": [f"Panel/Days/Day{i + 1}#UIPopupItem_DailyAttendance" for i in range(6)]
            + ["Panel/Days/Day7#UIPopupItem_DailyAttendanceLast"],
            "m_receiveButton": "Panel/Receive#Button", "m_oneMoreReceiveButton": "Panel/OneMore#Button",
            "m_closeButtons": ["Panel/Close#Button"]}
    return node("UIPopup_DailyAttendance", [rt(), comp], [
        image("Dim", rt(), [0, 0, 0, 0.55], raycast=True),
        sliced_panel(centre((0, 0), (w, h)), kids),
    ])


# ---- race -------------------------------------------------------------------------------------


def runner(no, y):
    """One lane with its runner; the runner's x is set by the popup."""
    lane_w = 880
    figure = node("Figure", [centre((0, 20), (120, 130)),
                             {"type": "Animation", "clips": ["UI_Runner_Idle_01", "UI_Runner_Win_01",
                                                             "UI_Runner_Fail_01"],
                              "clip": "UI_Runner_Idle_01", "playAutomatically": False}], [
        plain("LegL", rt((0.5, 0.5), (0.5, 0.5), (0.5, 1), (-20, -28), (24, 52)), A + "runner_limb"),
        plain("LegR", rt((0.5, 0.5), (0.5, 0.5), (0.5, 1), (20, -28), (24, 52)), A + "runner_limb"),
        plain("ArmL", rt((0.5, 0.5), (0.5, 0.5), (0.5, 1), (-44, 6), (22, 46)), A + "runner_limb"),
        plain("Body", centre((0, 0), (100, 106)), A + "runner_body_0"),
        plain("Face", centre((0, 12), (82, 52)), A + "runner_face_0_normal"),
        plain("ArmR", rt((0.5, 0.5), (0.5, 0.5), (0.5, 1), (44, 6), (22, 46)), A + "runner_limb"),
    ])
    bubble_mine = sliced("ScoreMine", centre((118, 8), (140, 50)), "UICommon/button_yellow", children=[
        text("Score", 30, "0", colour="#FFFFFF", outline="#B87400")])
    bubble_other = sliced("ScoreOther", centre((118, 8), (140, 50)), "UICommon/button_grey", children=[
        text("Score", 30, "0", colour="#FFFFFF", outline="#555555")])
    run = node("Runner", [centre((-320, 0), (140, 150))], [figure, bubble_mine, bubble_other])
    name_row = node("Name", [rt((0, 1), (0, 1), (0, 1), (20, 34), (380, 50))], [
        plain("Flag", rt((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (60, 40)), "WorldFlagsAtlas/etc"),
        node("Text", [rt((0, 0), (1, 1), (0, 0.5), (72, 0), (-72, 0)),
                      {"type": "Text", "m_text": "Name", "m_font": "DejaVu Sans", "m_fontSize": 32,
                       "m_color": BROWN, "m_alignment": "MiddleLeft", "m_raycastTarget": False,
                       "m_horizontalOverflow": "Overflow", "m_verticalOverflow": "Overflow"}]),
    ])
    me = sliced("Me", rt((1, 1), (1, 1), (1, 1), (-20, 34), (110, 48)), "UICommon/button_green", children=[
        text("Label", 30, "Me", "UI_Popup_EventRace_Me", "#FFFFFF", outline="#2E7D32")])
    kids = [
        sliced("Lane", stretch(), A + "lane"),
        plain("Start", centre((-360, 0), (20, 84)), A + "start_line"),
        plain("Goal", centre((392, 26), (76, 114)), A + "goal_flag"),
        name_row, me, run,
    ]
    comp = {"type": "UIPopupItem_EventRace", "m_runner": "Runner#RectTransform", "m_bodyImage": "Runner/Figure/Body#Image",
            "m_faceImage": "Runner/Figure/Face#Image",
            "m_limbImages": [f"Runner/Figure/{p}#Image" for p in ("LegL", "LegR", "ArmL", "ArmR")],
            "m_flagImage": "Name/Flag#Image", "m_nameTexts": ["Name/Text#Text"],
            "m_scoreTexts": ["Runner/ScoreMine/Score#Text", "Runner/ScoreOther/Score#Text"],
            "m_mineObjects": ["Me"], "m_otherObjects": [], "m_mineObjects2": ["Runner/ScoreMine"],
            "m_otherObjects2": ["Runner/ScoreOther"], "m_animation": "Runner/Figure#Animation",
            "m_startPoint": -320, "m_endPoint": 290, "m_goalPoint": 330, "m_faceScales": FACE_SCALES,
            "m_faceHeights": FACE_HEIGHTS, "m_limbColors": LIMBS}
    return node(f"Runner{no}", [centre((0, y), (lane_w, 96)), comp], kids)


def event_race():
    w, h = 980, 1560
    time_row = lambda name, word, label, y: node(name, [centre((0, y), (700, 70))], [
        text("Label", 38, label, word, rect=rt((0, 0), (0.5, 1), (1, 0.5), (-10, 0), (0, 0))),
        node("Time", [rt((0.5, 0), (1, 1), (0, 0.5), (10, 0), (0, 0)),
                      {"type": "Text", "m_text": "0m 00s", "m_font": "DejaVu Sans", "m_fontSize": 44,
                       "m_color": "#E0563B", "m_alignment": "MiddleLeft", "m_raycastTarget": False,
                       "m_horizontalOverflow": "Overflow", "m_verticalOverflow": "Overflow"}]),
    ])
    ready = node("Ready", [stretch()], [
        plain("Flag", centre((0, 330), (200, 300)), A + "goal_flag"),
        node("Line", [centre((0, 80), (800, 180))], [
            plain(f"Body{i}", centre((-300 + 150 * i, 0), (120, 128)), A + f"runner_body_{i}") for i in range(5)
        ] + [plain(f"Face{i}", centre((-300 + 150 * i, 14), (98, 62)), A + f"runner_face_{i}_normal") for i in range(5)]),
        text("Desc", 44, "Race four rivals for 72 hours.", rect=centre((0, -110), (820, 160)), wrap=True),
        time_row("Ends", "UI_Popup_EventRace_EndsIn", "Ends in", -240),
        button("Join", "UICommon/button_green", centre((0, -420), (480, 150)), "Join", "UI_Popup_EventRace_Join"),
    ])
    lanes = [rooted(runner(no, 420 - 165 * no), f"Panel/Play/Runner{no}/") for no in range(5)]
    running = node("Running", [stretch()], [
        text("Desc", 40, "Every game's score counts. Pull ahead!", "UI_Popup_EventRace_Running",
             rect=centre((0, -440), (860, 60)), wrap=True),
        time_row("Ends", "UI_Popup_EventRace_EndsIn", "Ends in", -520),
    ])
    end = node("End", [stretch()], [
        node("Winner", [stretch()], [
            text("Title", 64, "You Win!", "UI_Popup_EventRace_Win", "#FF9A2E", outline="#FFFFFF",
                 rect=centre((0, -420), (800, 80))),
            button("Claim", "UICommon/button_green", centre((0, -560), (480, 140)), "Claim Prize",
                   "UI_Popup_EventRace_Claim", label_px=50),
        ]),
        node("Loser", [stretch()], [
            text("Title", 60, "So Close!", "UI_Popup_EventRace_Lose", "#4FA8FF", outline="#FFFFFF",
                 rect=centre((0, -420), (800, 80))),
            text("Desc", 40, "Better luck in the next race!", "UI_Popup_EventRace_LoseDesc",
                 rect=centre((0, -500), (860, 60))),
        ]),
        time_row("Next", "UI_Popup_EventRace_NextIn", "Next race in", -660),
    ])
    play = node("Play", [stretch()], lanes + [running, end])
    prizes = node("Prizes", [centre((0, -200), (860, 300))], [
        sliced("Back", stretch(), "UICommon/panel_inner"),
        text("Title", 44, "Prizes", "UI_Popup_EventRace_Prizes", rect=centre((0, 100), (600, 60))),
        node("List", [centre((0, -30), (800, 180))]),
    ], active=False)
    kids = [
        text("Title", 72, "Fruit Race", "UI_Popup_EventRace_Title", rect=centre((0, h / 2 - 90), (760, 100))),
        ready, play, prizes,
        button("PrizeButton", "UICommon/button_blue", rt((0, 1), (0, 1), (0, 1), (40, -40), (200, 100)), "Prizes",
               "UI_Popup_EventRace_Prizes", outline="#2F78C8", label_px=36),
        button("Close", "UICommon/button_close", centre((w / 2 - 60, h / 2 - 60), (120, 120))),
    ]
    comp = {"type": "UIPopup_EventRace", "m_destroy": True, "m_backButton": True,
            "m_readyObject": "Panel/Ready", "m_playObject": "Panel/Play", "m_endObject": "Panel/Play/End",
            "m_runningObject": "Panel/Play/Running", "m_endWinnerObject": "Panel/Play/End/Winner",
            "m_endLoserObject": "Panel/Play/End/Loser", "m_joinText": "Panel/Ready/Desc#Text",
            "m_timeTexts": ["Panel/Ready/Ends/Time#Text", "Panel/Play/Running/Ends/Time#Text",
                            "Panel/Play/End/Next/Time#Text"],
            "m_runners": [f"Panel/Play/Runner{no}#UIPopupItem_EventRace" for no in range(5)],
            "m_raceStartButton": "Panel/Ready/Join#Button", "m_rewardButton": "Panel/PrizeButton#Button",
            "m_claimButton": "Panel/Play/End/Winner/Claim#Button", "m_rewardListObject": "Panel/Prizes",
            "m_rewardParent": "Panel/Prizes/List#RectTransform",
            "m_rewardItemTemplate": "ui/popup/UIPopupItem_RacePrize.json", "m_rewardSpacing": 190,
            "m_closeButtons": ["Panel/Close#Button"]}
    return node("UIPopup_EventRace", [rt(), comp], [
        image("Dim", rt(), [0, 0, 0, 0.55], raycast=True),
        sliced_panel(centre((0, 0), (w, h)), kids),
    ])


def race_prize():
    comp = {"type": "UIPopupItem_RacePrize", "m_rewardImage": "Icon#Image", "m_rewardCountText": "Count#Text"}
    return node("UIPopupItem_RacePrize", [centre((0, 0), (170, 170)), comp], [
        plain("Icon", centre((0, 20), (120, 120)), "IconAtlas/coin_01"),
        text("Count", 40, "0", rect=centre((0, -62), (170, 50)), outline="#FFFFFF"),
    ])


# ---- runner clips -----------------------------------------------------------------------------


def swing(path, a, b, length, phase=0.0):
    half = length / 2
    keys = [[0, a], [half, b], [length, a]] if phase == 0 else [[0, b], [half, a], [length, b]]
    return {"path": path, "property": "localRotation.z", "keys": keys}


def clips():
    idle = {"name": "UI_Runner_Idle_01", "length": 0.5, "wrapMode": "Loop", "tracks": [
        swing("LegL", 30, -30, 0.5), swing("LegR", 30, -30, 0.5, 1), swing("ArmL", -40, 40, 0.5),
        swing("ArmR", -40, 40, 0.5, 1),
        {"path": "Body", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.125, [1.03, 0.96, 1]], [0.25, [1, 1, 1]],
                                                            [0.375, [1.03, 0.96, 1]], [0.5, [1, 1, 1]]]},
        {"path": "", "property": "localRotation.z", "keys": [[0, -6], [0.5, -6]]},
    ]}
    win = {"name": "UI_Runner_Win_01", "length": 0.8, "wrapMode": "Loop", "tracks": [
        swing("ArmL", 150, 120, 0.4), swing("ArmR", -150, -120, 0.4),
        {"path": "LegL", "property": "localRotation.z", "keys": [[0, 10], [0.8, 10]]},
        {"path": "LegR", "property": "localRotation.z", "keys": [[0, -10], [0.8, -10]]},
        {"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.2, [1.08, 0.92, 1]], [0.4, [0.95, 1.08, 1]],
                                                        [0.8, [1, 1, 1]]]},
        {"path": "", "property": "localRotation.z", "keys": [[0, 0], [0.8, 0]]},
    ]}
    fail = {"name": "UI_Runner_Fail_01", "length": 0.6, "wrapMode": "ClampForever", "tracks": [
        {"path": "ArmL", "property": "localRotation.z", "keys": [[0, 0], [0.6, -15]]},
        {"path": "ArmR", "property": "localRotation.z", "keys": [[0, 0], [0.6, 15]]},
        {"path": "LegL", "property": "localRotation.z", "keys": [[0, 0], [0.6, 0]]},
        {"path": "LegR", "property": "localRotation.z", "keys": [[0, 0], [0.6, 0]]},
        {"path": "Body", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.6, [1.06, 0.92, 1]]]},
        {"path": "", "property": "localRotation.z", "keys": [[0, 0], [0.6, 4]]},
    ]}
    return [idle, win, fail]


def write(rel, doc):
    with open(os.path.join(ROOT, rel), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def register_popups():
    path = os.path.join(ROOT, "assets", "ui", "UIRoot.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)

    def walk(n):
        for c in n.get("components", []):
            if "m_popupPaths" in c:
                names = [p["PopupName"] for p in c["m_popupPaths"]]
                for popup in ("UIPopup_DailyAttendance", "UIPopup_EventRace"):
                    if popup not in names:
                        c["m_popupPaths"].append({"PopupName": popup, "Order": "Normal", "AddOpenPopupList": True})
        for ch in n.get("children", []):
            walk(ch)

    walk(doc)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("assets/ui/popup/UIPopup_DailyAttendance.json", daily_attendance())
    write("assets/ui/popup/UIPopup_EventRace.json", event_race())
    write("assets/ui/popup/UIPopupItem_RacePrize.json", race_prize())
    for clip in clips():
        write(f"assets/anim/{clip['name']}.json", clip)
    register_popups()
    print("wrote the attendance and race templates")
