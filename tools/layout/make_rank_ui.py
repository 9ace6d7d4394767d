"""Interface templates of the leaderboards and the profile: the lobby's Rank page (written into
assets/ui/UILobbyPageController.json in place of the page's node), its row (assets/ui/UIRank_Item.json),
the profile popup and its row, the name-edit popup (assets/ui/popup), and their catalogue entries in
assets/ui/UIRoot.json.

  python3 tools/layout/make_rank_ui.py

Edit this file, not the JSON. Positions are reference pixels of the 1080 x 1920 canvas; the list of
the Rank page is fitted between its two anchors at run time, so it fills whatever the window leaves
between the tabs and the tab bar.
"""

import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
UI = os.path.join(ROOT, "assets", "ui")
LOBBY_PATH = "UI/Canvas/SafeArea/UIArea/UILobbyPageController"
PAGE = LOBBY_PATH + "/Pages/Content/Rank"

EDGE = "#5A3422"
SOFT = "#8A6A55"
FONT = "DejaVu Sans"


# ---- building blocks ---------------------------------------------------------------------------


def rt(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "m_anchorMin": list(amin), "m_anchorMax": list(amax or amin),
            "m_pivot": list(pivot), "m_anchoredPosition": list(pos), "m_sizeDelta": list(size)}


def fill(inset=(0, 0)):
    return rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-inset[0] * 2, -inset[1] * 2))


def image(sprite=None, color=None, sliced=False, raycast=False, aspect=False):
    c = {"type": "Image", "m_raycastTarget": raycast}
    if sprite:
        c["m_sprite"] = sprite
    if color:
        c["m_color"] = color
    if sliced:
        c["m_type"] = "Sliced"
    if aspect:
        c["m_preserveAspect"] = True
    return c


def text(value, size, color=EDGE, align="MiddleCenter", outline=None, width=0, fit=None, wrap=False):
    c = {"type": "Text", "m_text": value, "m_font": FONT, "m_fontSize": size, "m_color": color, "m_alignment": align,
         "m_raycastTarget": False, "m_horizontalOverflow": "Wrap" if (wrap or fit) else "Overflow",
         "m_verticalOverflow": "Overflow"}
    if outline:
        c.update({"m_styleIndex": 1, "m_outlineColor": outline, "m_outlineWidth": width or 5})
    if fit:
        c.update({"m_bestFit": True, "m_minSize": fit, "m_maxSize": size})
    return c


def loc(code):
    return {"type": "LocalizeItem", "m_wordCode": code}


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def label(name, value, code, size, rect, **kw):
    comps = [rect, text(value, size, **kw), loc(code)]  # an empty code only picks the language's font
    return node(name, comps)


def button(name, rect, sprite, children, extra=None):
    comps = [rect, image(sprite, sliced=True, raycast=True), {"type": "Button"}]
    return node(name, comps + (extra or []), children)


# ---- the Rank page -----------------------------------------------------------------------------


def tab_button(name, x, y, w, h, on, off, word, code, size, fit=None):
    """A tab: the off plate takes the clicks; the selected look (On) lies over it."""
    lab = lambda n, col, outline: label(n, word, code, size, rt((0, 0), (1, 1), (0.5, 0.5), (0, 6), (-36, -24)),
                                        color=col, outline=outline, width=5, fit=fit)
    return button(name, rt((0.5, 1), None, (0.5, 0.5), (x, y), (w, h)), off, [
        lab("Label", SOFT, None),
        node("On", [fill(), image(on, sliced=True)], [lab("Label", "#FFFFFF", "#B5541A")], active=False),
    ])


def rank_page(old):
    bg = next(c for c in old["children"] if c["name"] == "BG")
    title = label("Title", "Rank", "UI_Lobby_Rank", 80, rt((0.5, 1), None, (0.5, 0.5), (0, -246), (900, 120)),
                  color="#FFFFFF", outline=EDGE, width=8)
    title["components"][1]["m_styleIndex"] = 1
    emblem_l = node("TrophyL", [rt((0.5, 1), None, (0.5, 0.5), (-300, -246), (100, 100)),
                                image("UICommon/tab_rank", aspect=True)])
    emblem_r = node("TrophyR", [rt((0.5, 1), None, (0.5, 0.5), (300, -246), (100, 100)),
                                image("UICommon/tab_rank", aspect=True)])

    period_y, sub_y = -380, -500
    periods = node("PeriodTabs", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], [
        tab_button("Weekly", -324, period_y, 300, 112, "RankAtlas/tab_on", "RankAtlas/tab_off", "Weekly",
                   "UI_Rank_Weekly", 46, fit=28),
        tab_button("Daily", 0, period_y, 300, 112, "RankAtlas/tab_on", "RankAtlas/tab_off", "Daily",
                   "UI_Rank_Daily", 46, fit=28),
        tab_button("Total", 324, period_y, 300, 112, "RankAtlas/tab_on", "RankAtlas/tab_off", "All Time",
                   "UI_Rank_Total", 46, fit=28),
    ])
    region_tabs = node("RegionTabs", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], [
        tab_button("World", -240, sub_y, 460, 92, "RankAtlas/subtab_on", "RankAtlas/subtab_off", "World",
                   "UI_Rank_World", 40, fit=24),
        # Its labels show the player's country (the page writes them): the word is only the stand-in.
        tab_button("National", 240, sub_y, 460, 92, "RankAtlas/subtab_on", "RankAtlas/subtab_off", "National",
                   "", 40, fit=22),
    ])
    total_tabs = node("TotalTabs", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], [
        tab_button("Score", -240, sub_y, 460, 92, "RankAtlas/subtab_on", "RankAtlas/subtab_off", "Score",
                   "UI_Rank_Score", 40, fit=24),
        tab_button("Watermelon", 240, sub_y, 460, 92, "RankAtlas/subtab_on", "RankAtlas/subtab_off", "Watermelon",
                   "UI_Rank_TabWatermelon", 40, fit=24),
        label("TotalTitle", "Total Score", "", 40, rt((0.5, 1), None, (0.5, 0.5), (0, -592), (900, 64)), color=EDGE,
              fit=26),
    ], active=False)
    reset = node("ResetTime", [rt((0.5, 1), None, (0.5, 0.5), (0, -592), (620, 64)),
                               image("RankAtlas/info_row", sliced=True)], [
        label("Label", "Resets in", "UI_Rank_ResetIn", 34, rt((0, 0), (0.5, 1), (1, 0.5), (-10, 0), (0, 0)),
              color=SOFT, align="MiddleRight", fit=22),
        label("Time", "", "", 36, rt((0.5, 0), (1, 1), (0, 0.5), (10, 0), (0, 0)), color="#D5631A",
              align="MiddleLeft", fit=22),
    ])
    top_anchor = node("TopAnchor", [rt((0.5, 1), None, (0.5, 0.5), (0, -640), (10, 0))])
    bot_anchor = node("BotAnchor", [rt((0.5, 0), None, (0.5, 0.5), (0, 216), (10, 0))])

    def division(name, word, code):
        return node(name, [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 84))], [
            node("Ribbon", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 0), (520, 76)), image("RankAtlas/ribbon", sliced=True)], [
                label("Label", word, code, 40, rt((0, 0), (1, 1), (0.5, 0.5), (0, 4), (-100, 0)), color="#FFFFFF",
                      outline="#B5541A", width=5, fit=24)])])

    blank = node("Blank", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (-20, 140)), image("RankAtlas/row_plate", sliced=True)], [
        label("Label", "No rank yet. Play a game to join in!", "UI_Rank_NoRank", 38,
              rt((0, 0), (1, 1), (0.5, 0.5), (0, 4), (-80, -20)), color=SOFT, fit=24)])
    content = node("Content", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], [
        division("DivisionMine", "My Rank", "UI_Rank_MyRank"),
        blank,
        division("DivisionTop10", "Top 10", "UI_Rank_Top10"),
    ])
    loading = node("Loading", [fill(), image(color="#FFF8ECB0", raycast=True)], [
        node("Spinner", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 40), (150, 150)), image("RankAtlas/spinner", aspect=True),
                         {"type": "TweenRotation", "playAwake": True, "playTime": 1.2, "tweenPlayType": "Loop",
                          "animationCurve": "linear", "startEulerAngle": [0, 0, 0], "endEulerAngle": [0, 0, -360]}]),
        label("Label", "Loading the rankings...", "UI_Rank_Loading", 38, rt((0.5, 0.5), None, (0.5, 0.5), (0, -80), (800, 60)),
              color=SOFT),
    ], active=False)
    failed = node("Failed", [fill(), image(color="#FFF8EC", raycast=False)], [
        node("Cloud", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 170), (256, 200)), image("RankAtlas/cloud_off", aspect=True)]),
        label("Title", "Couldn't reach the rankings", "UI_Rank_Failed_Title", 46,
              rt((0.5, 0.5), None, (0.5, 0.5), (0, 20), (880, 70)), color=EDGE, fit=28),
        label("Message", "Check your internet connection and try again.", "UI_Rank_Failed_Desc", 36,
              rt((0.5, 0.5), None, (0.5, 0.5), (0, -60), (820, 100)), color=SOFT, wrap=True),
        button("Retry", rt((0.5, 0.5), None, (0.5, 0.5), (0, -200), (380, 136)), "UICommon/button_green", [
            label("Label", "Try Again", "UI_Rank_Retry", 50, rt((0, 0), (1, 1), (0.5, 0.5), (0, 8), (-40, -20)),
                  color="#FFFFFF", outline="#2E7D32", width=5, fit=30)]),
    ], active=False)
    list_node = node("List", [rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (-60, 1000)),
                              image(color="#00000000", raycast=True),
                              {"type": "Mask", "m_showMaskGraphic": False},
                              {"type": "ScrollRect", "m_content": PAGE + "/List/Content", "m_horizontal": False,
                               "m_vertical": True, "m_movementType": "Elastic", "m_inertia": True,
                               "m_scrollSensitivity": 140},
                              {"type": "UIScrollRectEventHandler"}], [content, loading, failed])

    p = lambda rel: PAGE + "/" + rel
    rank = {"type": "UIRank",
            "m_weeklyButtonObject": p("PeriodTabs/Weekly/On"), "m_dailyButtonObject": p("PeriodTabs/Daily/On"),
            "m_totalButtonObject": p("PeriodTabs/Total/On"), "m_worldButtonObject": p("RegionTabs/World/On"),
            "m_nationalButtonObject": p("RegionTabs/National/On"), "m_scoreButtonObject": p("TotalTabs/Score/On"),
            "m_watermelonButtonObect": p("TotalTabs/Watermelon/On"), "m_uiRankTabObject": p("RegionTabs"),
            "m_uiTotalTabObject": p("TotalTabs"), "m_uiRankDivisionTop10Object": p("List/Content/DivisionTop10"),
            "m_uiRankDivisionMineObject": p("List/Content/DivisionMine"),
            "m_uiRankDivisionBlankObject": p("List/Content/Blank"), "m_uiRankItemListTemplate": "ui/UIRank_Item.json",
            "m_uiRankItemParent": p("List/Content"), "m_scrollViewLoadingObject": p("List/Loading"),
            "m_scrollViewRectTransform": p("List#RectTransform"), "m_scrollViewTopAnchor": p("TopAnchor#RectTransform"),
            "m_scrollViewBotAnchor": p("BotAnchor#RectTransform"), "m_totalText": p("TotalTabs/TotalTitle#Text"),
            "m_resetTimeText": p("ResetTime/Time#Text"),
            "m_nationalTexts": [p("RegionTabs/National/Label#Text"), p("RegionTabs/National/On/Label#Text")],
            "m_weeklyButton": p("PeriodTabs/Weekly#Button"), "m_dailyButton": p("PeriodTabs/Daily#Button"),
            "m_totalButton": p("PeriodTabs/Total#Button"), "m_worldButton": p("RegionTabs/World#Button"),
            "m_nationalButton": p("RegionTabs/National#Button"), "m_scoreButton": p("TotalTabs/Score#Button"),
            "m_watermelonButton": p("TotalTabs/Watermelon#Button"), "m_resetTimeObject": p("ResetTime"),
            "m_failedObject": p("List/Failed"), "m_retryButton": p("List/Failed/Retry#Button"), "m_listSpacing": 14}
    page_rect = next(c for c in old["components"] if c["type"] == "RectTransform")
    return node("Rank", [page_rect, rank],
                [bg, title, emblem_l, emblem_r, periods, region_tabs, total_tabs, reset, top_anchor, bot_anchor, list_node])


def rank_item():
    def badge(name, sprite):
        return node(name, [rt((0, 0.5), None, (0.5, 0.5), (84, 4), (104, 110)), image(sprite, aspect=True)], active=False)

    return node("UIRank_Item", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (-20, 132)),
                                {"type": "UIRank_Item", "m_flagImage": "Flag#Image", "m_firstRankObject": "Badge1",
                                 "m_secondRankObject": "Badge2", "m_thirdRankObject": "Badge3",
                                 "m_etcRankObject": "BadgeEtc", "m_rankNoText": "Rank#Text", "m_scoreText": "Score#Text",
                                 "m_userNameText": "Name#Text", "m_mineObject": "Mine",
                                 "m_verifiedObject": "Verified", "m_pendingObject": "Pending"}], [
        node("Plate", [fill(), image("RankAtlas/row_plate", sliced=True)]),
        node("Mine", [fill(), image("RankAtlas/row_plate_mine", sliced=True)], active=False),
        badge("Badge1", "RankAtlas/badge_1"), badge("Badge2", "RankAtlas/badge_2"), badge("Badge3", "RankAtlas/badge_3"),
        badge("BadgeEtc", "RankAtlas/badge_etc"),
        label("Rank", "0", "", 40, rt((0, 0.5), None, (0.5, 0.5), (84, 2), (84, 56)), color=EDGE, fit=20),
        node("FlagBack", [rt((0, 0.5), None, (0.5, 0.5), (196, 0), (84, 60)), image("LobbyAtlas/label_chip", color="#E6CFAE",
                                                                                   sliced=True)]),
        node("Flag", [rt((0, 0.5), None, (0.5, 0.5), (196, 2), (72, 48)), image("WorldFlagsAtlas/etc", aspect=True)]),
        label("Name", "Player", "", 42, rt((0, 0.5), (1, 0.5), (0, 0.5), (252, 4), (-252 - 364, 56)), color=EDGE,
              align="MiddleLeft", fit=22),
        # The score's mark sits between the name and the score.
        node("Verified", [rt((1, 0.5), None, (0.5, 0.5), (-332, 4), (60, 60)), image("RankAtlas/mark_verified", aspect=True)],
             active=False),
        node("Pending", [rt((1, 0.5), None, (0.5, 0.5), (-332, 4), (60, 60)), image("RankAtlas/mark_pending", aspect=True)],
             active=False),
        label("Score", "0", "", 46, rt((1, 0.5), None, (1, 0.5), (-36, 4), (270, 70)), color="#D5631A",
              align="MiddleRight", fit=26),
    ])


# ---- popups ------------------------------------------------------------------------------------


def popup_shell(name, component, panel_size, title_word, title_code, children):
    return node(name, [fill(), component], [
        node("Dim", [fill(), image(color=[0, 0, 0, 0.55], raycast=True)]),
        node("Panel", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 0), panel_size), image("UICommon/panel", sliced=True, raycast=True)],
             [label("Title", title_word, title_code, 68, rt((0.5, 1), None, (0.5, 1), (0, -52), (640, 96)), color=EDGE)]
             + children
             + [node("Close", [rt((1, 1), None, (0.5, 0.5), (-24, -24), (128, 128)),
                               image("UICommon/button_close", raycast=True), {"type": "Button"}])]),
    ])


# UIPopup_Profile.ProfileInfoType values, in the order the rows show (a list of enumerations is read
# as numbers): MonthlyWorldLank 0, WeeklyWorldLank 1, MonthlyNationalRank 2, WeeklyNationalRank 3,
# BestScore 4, BestScoreDay 5, CumulativeScore 6, CumulativeGameSet 7, CumulativeGold 8,
# CumulativeWatermelonCount 9 (TournamentWins 10 has nothing to show yet).
PROFILE_ROWS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]


def profile_popup():
    comp = {"type": "UIPopup_Profile", "m_destroy": True, "m_backButton": True, "m_flagImage": "Panel/Card/Flag#Image",
            "m_nameText": "Panel/Card/Name#Text", "m_uiItemProfile": "ui/popup/UIPopupItem_ProfileInfo.json",
            "m_uiItemParent": "Panel/Rows", "m_profileInfoTypes": PROFILE_ROWS,
            "m_countryText": "Panel/Card/Country#Text", "m_nicknameChangeButton": "Panel/Card/Change#Button",
            "m_closeButtons": ["Panel/Close#Button"], "m_rowSpacing": 10}
    card = node("Card", [rt((0.5, 1), None, (0.5, 1), (0, -170), (840, 300)), image("RankAtlas/profile_card", sliced=True)], [
        node("Avatar", [rt((0, 0.5), None, (0.5, 0.5), (126, 6), (190, 190)), image("RankAtlas/avatar_fruit", aspect=True)]),
        label("Name", "Player", "", 58, rt((0, 1), (1, 1), (0, 1), (244, -24), (-244 - 32, 76)), color="#FFFFFF",
              align="MiddleLeft", outline="#2F5F9A", width=6, fit=30),
        node("FlagBack", [rt((0, 1), None, (0, 1), (240, -104), (96, 68)), image("LobbyAtlas/label_chip", color="#2F78C8",
                                                                                sliced=True)]),
        node("Flag", [rt((0, 1), None, (0, 1), (248, -110), (80, 56)), image("WorldFlagsAtlas/etc", aspect=True)]),
        label("Country", "", "", 36, rt((0, 1), (1, 1), (0, 1), (352, -104), (-352 - 32, 68)), color="#FFFFFF",
              align="MiddleLeft", fit=20),
        button("Change", rt((0, 0), None, (0, 0), (240, 22), (360, 96)), "UICommon/button_yellow", [
            node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (50, 6), (64, 64)), image("RankAtlas/pencil", aspect=True)]),
            label("Label", "Change Name", "UI_Popup_Profile_ChangeName", 36,
                  rt((0, 0.5), (1, 0.5), (0, 0.5), (86, 6), (-104, 52)), color="#FFFFFF", outline="#B37700", width=4,
                  fit=20),
        ]),
    ])
    rows = node("Rows", [rt((0.5, 1), None, (0.5, 1), (0, -500), (840, 1000))])
    return popup_shell("UIPopup_Profile", comp, (920, 1560), "Profile", "UI_Popup_Profile_Title", [card, rows])


def profile_row():
    return node("UIPopupItem_ProfileInfo", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 90)),
                                            {"type": "UIPopupItem_ProfileInfo", "m_infoTitleText": "Title#Text",
                                             "m_infoValueText": "Value#Text"},
                                            image("RankAtlas/info_row", sliced=True)], [
        label("Title", "", "", 36, rt((0, 0), (1, 1), (0, 0.5), (32, 2), (-32 - 300, -16)), color=SOFT,
              align="MiddleLeft", fit=22),
        label("Value", "-", "", 40, rt((1, 0), (1, 1), (1, 0.5), (-32, 2), (290, -16)), color="#D5631A",
              align="MiddleRight", fit=24),
    ])


def edit_name_popup():
    comp = {"type": "UIPopup_EditName", "m_destroy": True, "m_backButton": True,
            "m_nameInputField": "Panel/Input#InputField", "m_editEnable": "Panel/Change/Enable",
            "m_editDisable": "Panel/Change/Disable", "m_freeChange": "Panel/Free", "m_changeButton": "Panel/Change#Button",
            "m_closeButtons": ["Panel/Close#Button"]}
    free = node("Free", [rt((0.5, 1), None, (0.5, 0.5), (0, -196), (460, 96)), image("RankAtlas/free_tag", aspect=True)], [
        label("Label", "First change is free!", "UI_Popup_EditName_Free", 34,
              rt((0, 0), (1, 1), (0.5, 0.5), (0, 6), (-100, -30)), color="#FFFFFF", outline="#2E7D32", width=4, fit=20)])
    field = node("Input", [rt((0.5, 1), None, (0.5, 0.5), (0, -336), (720, 132)),
                           image("RankAtlas/name_box", sliced=True, raycast=True),
                           {"type": "InputField", "m_characterLimit": 20, "m_textComponent": "Panel/Input/Text#Text",
                            "m_placeholder": "Panel/Input/Placeholder#Text", "m_caretColor": [0.35, 0.2, 0.13, 1],
                            "m_caretWidth": 4}], [
        label("Placeholder", "Enter a nickname", "UI_Popup_EditName_Placeholder", 48,
              rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-60, -20)), color="#C9B39A"),
        label("Text", "", "", 56, rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-60, -20)), color=EDGE),
    ])
    desc = label("Desc", "2 to 12 letters or numbers", "UI_Popup_EditName_Desc", 36,
                 rt((0.5, 1), None, (0.5, 0.5), (0, -456), (760, 60)), color=SOFT, fit=22)

    def look(name, sprite, outline):
        return node(name, [fill(), image(sprite, sliced=True)], [
            label("Label", "Change", "UI_Popup_EditName_Change", 60, rt((0, 0), (1, 1), (0.5, 0.5), (0, 8), (-40, -20)),
                  color="#FFFFFF", outline=outline, width=5)])

    change = node("Change", [rt((0.5, 0), None, (0.5, 0), (0, 70), (440, 160)), image(color="#00000000", raycast=True),
                             {"type": "Button"}],
                  [look("Enable", "UICommon/button_green", "#2E7D32"), look("Disable", "UICommon/button_grey", "#6E747E")])
    return popup_shell("UIPopup_EditName", comp, (880, 800), "Nickname", "UI_Popup_EditName_Title",
                       [free, field, desc, change])


# ---- writing -----------------------------------------------------------------------------------


def dump(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def find(o, name):
    for i, c in enumerate(o.get("children", [])):
        if c["name"] == name:
            return o, i
        r = find(c, name)
        if r:
            return r
    return None


def main():
    lobby_file = os.path.join(UI, "UILobbyPageController.json")
    with open(lobby_file, encoding="utf-8") as f:
        lobby = json.load(f)
    parent, index = find(lobby, "Rank")
    parent["children"][index] = rank_page(parent["children"][index])
    status_name, i = find(lobby, "Name")
    # The status bar's name plate, when it still has its old two children (a later layout moved it).
    plate = status_name["children"][i].get("children", [])
    name_text = plate[1] if len(plate) > 1 else {"components": []}
    for c in name_text["components"]:
        if c["type"] == "RectTransform":
            c.update({"m_anchorMin": [0, 0.5], "m_anchorMax": [1, 0.5], "m_sizeDelta": [-138, 56]})
        if c["type"] == "Text":
            c.update({"m_horizontalOverflow": "Wrap", "m_bestFit": True, "m_minSize": 22, "m_maxSize": 40})
    dump(lobby_file, lobby)
    dump(os.path.join(UI, "UIRank_Item.json"), rank_item())
    dump(os.path.join(UI, "popup", "UIPopup_Profile.json"), profile_popup())
    dump(os.path.join(UI, "popup", "UIPopupItem_ProfileInfo.json"), profile_row())
    dump(os.path.join(UI, "popup", "UIPopup_EditName.json"), edit_name_popup())

    root_file = os.path.join(UI, "UIRoot.json")
    with open(root_file, encoding="utf-8") as f:
        root = json.load(f)

    def walk(o):
        for c in o.get("components", []):
            if c["type"] == "UIPopupManager":
                names = [p["PopupName"] for p in c["m_popupPaths"]]
                for popup in ("UIPopup_Profile", "UIPopup_EditName"):
                    if popup not in names:
                        c["m_popupPaths"].append({"PopupName": popup, "Order": "Normal", "AddOpenPopupList": True})
                return True
        return any(walk(ch) for ch in o.get("children", []))

    walk(root)
    dump(root_file, root)


if __name__ == "__main__":
    main()
