"""Interface templates of the Shop and Skin pages: both pages (written into
assets/ui/UILobbyPageController.json in place of the pages' nodes, their lists added to the lobby's
vertical lists) and the skin and background cards (assets/ui/UISkin_Item_Skin.json,
assets/ui/UISkin_Item_BG.json).

  python3 tools/layout/make_shop_ui.py

Edit this file, not the JSON. Positions are reference pixels of the 1080 x 1920 canvas; each page's
list is fitted between its two anchors at run time, so it fills whatever the window leaves between
the page's header and the tab bar. The cards are laid out in a grid of two columns by the page.
"""

import json
import os

from make_rank_ui import EDGE, SOFT, button, dump, fill, find, image, label, loc, node, rt, text

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
UI = os.path.join(ROOT, "assets", "ui")
LOBBY_PATH = "UI/Canvas/SafeArea/UIArea/UILobbyPageController"
SHOP = LOBBY_PATH + "/Pages/Content/Shop"
SKIN = LOBBY_PATH + "/Pages/Content/Skin"

WHITE = "#FFFFFF"
GOLD_TEXT = "#D5631A"

# A list of enumerations is read as numbers. SkinType: Fruit 0, Animal 1, Dessert 2, Halloween 3,
# Planet 4, Slime 5, Winter 6, Fruit_US 100. BGType: Kitchen 0, Mountain 1, Fernwick 2, Halloween 3,
# Space 4, Dessert 5, Tessaly 6, Winter 7, KitchenAds 8.
SKINS = [0, 1, 2, 3, 4, 5, 6, 100]
BGS = [0, 1, 2, 3, 4, 5, 6, 7, 8]
STEPS = ["Step_0001", "Step_0002", "Step_0004", "Step_0008", "Step_0016", "Step_0032", "Step_0064", "Step_0128",
         "Step_0256", "Step_0512", "Step_1024"]


def header(title_word, title_code, emblem):
    title = label("Title", title_word, title_code, 80, rt((0.5, 1), None, (0.5, 0.5), (0, -246), (700, 120)),
                  color=WHITE, outline=EDGE, width=8, fit=44)
    emblems = [node(n, [rt((0.5, 1), None, (0.5, 0.5), (x, -246), (100, 100)), image(emblem, aspect=True)])
               for n, x in (("EmblemL", -330), ("EmblemR", 330))]
    return [title] + emblems


def scroll_list(name, page, rel, content_children, rect=None):
    return node(name, [rect or fill(),
                       image(color="#00000000", raycast=True),
                       {"type": "Mask", "m_showMaskGraphic": False},
                       {"type": "ScrollRect", "m_content": page + "/" + rel + "/Content", "m_horizontal": False,
                        "m_vertical": True, "m_movementType": "Elastic", "m_inertia": True,
                        "m_scrollSensitivity": 140},
                       {"type": "UIScrollRectEventHandler"}],
                [node("Content", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], content_children)])


def ribbon(name, word, code):
    return node(name, [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 84))], [
        node("Ribbon", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 0), (520, 76)), image("RankAtlas/ribbon", sliced=True)], [
            label("Label", word, code, 40, rt((0, 0), (1, 1), (0.5, 0.5), (0, 4), (-100, 0)), color=WHITE,
                  outline="#B5541A", width=5, fit=24)])])


def coin_price(name, value_name, rect, sprite, outline, icon="IconAtlas/coin_01", word="0", code=""):
    """A button face with an icon on the left and a number (or word) beside it."""
    return button(name, rect, sprite, [
        node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (62, 6), (76, 76)), image(icon, aspect=True)]),
        label(value_name, word, code, 50, rt((0, 0), (1, 1), (0, 0.5), (104, 8), (-124, -24)), color=WHITE,
              outline=outline, width=5, align="MiddleCenter", fit=26),
    ])


# ---- the Shop page -----------------------------------------------------------------------------


ITEM_DESC = {"Rotate": "UI_Shop_RotateDesc", "Burst": "UI_Shop_BurstDesc", "Change": "UI_Shop_ChangeDesc"}
ITEM_ICON = {"Rotate": "IconAtlas/item_rotate", "Burst": "IconAtlas/item_burst", "Change": "IconAtlas/item_change"}


def item_row(item):
    b = lambda rel: SHOP + "/List/Content/Item_" + item + "/" + rel  # scene paths: the page is part of the scene
    comp = {"type": "UIShop_Item", "m_itemNameText": b("Name#Text"), "m_itemDescText": b("Desc#Text"),
            "m_itemVauleText": b("Buy/Price#Text"), "m_itemCountText": b("Well/Count/Label#Text"),
            "m_buyButton": b("Buy#Button"), "m_itemImage": b("Well/Icon#Image"), "ItemType": item}
    return node("Item_" + item, [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (-20, 250)), comp], [
        node("Plate", [fill(), image("ShopUIAtlas/item_row", sliced=True)]),
        node("Well", [rt((0, 0.5), None, (0.5, 0.5), (136, 8), (190, 190)), image("ShopUIAtlas/icon_well", aspect=True)], [
            node("Icon", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 0), (150, 150)), image(ITEM_ICON[item], aspect=True)]),
            node("Count", [rt((1, 0), None, (0.5, 0.5), (-18, 22), (104, 64)), image("HudAtlas/count_badge", sliced=False)], [
                label("Label", "x0", "", 36, rt((0, 0), (1, 1), (0.5, 0.5), (0, 2), (-12, -8)), color=WHITE,
                      outline=EDGE, width=4, fit=18)]),
        ]),
        label("Name", item, "", 54, rt((0, 1), (1, 1), (0, 1), (256, -34), (-256 - 330, 70)), color=EDGE,
              align="MiddleLeft", fit=30),
        label("Desc", "", ITEM_DESC[item], 34, rt((0, 0), (1, 1), (0, 0.5), (256, -30), (-256 - 330, -120)), color=SOFT,
              align="UpperLeft", wrap=True),
        coin_price("Buy", "Price", rt((1, 0.5), None, (1, 0.5), (-36, 2), (280, 132)), "UICommon/button_green",
                   "#2E7D32"),
    ])


def free_coin_offer():
    b = lambda rel: SHOP + "/List/Content/FreeCoin/" + rel
    comp = {"type": "UIShop_ItemGold", "m_itemImage": b("Picture/Coin#Image"), "m_itemDescText": b("Desc#Text"),
            "m_adsButtonObject": b("Ads"), "m_adsButton": b("Ads#Button"), "m_priceButtonObject": b("Pay"),
            "m_soldOutObject": b("SoldOut"), "m_soldOutCountText": b("Claims/Label#Text"),
            "m_payValueText": b("Pay/Price#Text"), "ItemType": "FreeCoin"}
    ads = button("Ads", rt((1, 0.5), None, (1, 0.5), (-40, -40), (300, 140)), "UICommon/button_blue", [
        node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (66, 8), (84, 84)), image("UICommon/icon_ad", aspect=True)]),
        label("Label", "Free", "UI_Common_Free", 50, rt((0, 0), (1, 1), (0, 0.5), (112, 8), (-132, -24)), color=WHITE,
              outline="#2F5F9A", width=5, fit=26),
        node("Cover", [fill(), image("UICommon/button_grey", sliced=True)], [
            node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (66, 8), (84, 84)), image("UICommon/icon_ad", aspect=True,
                                                                                 color="#FFFFFF99")]),
            label("Label", "Free", "UI_Common_Free", 50, rt((0, 0), (1, 1), (0, 0.5), (112, 8), (-132, -24)),
                  color="#EEF0F3", outline="#6E747E", width=5, fit=26)], active=False),
    ], extra=[{"type": "UI_RVCover", "m_adsButton": b("Ads#Button"), "m_coverObjects": [b("Ads/Cover")]}])
    pay = coin_price("Pay", "Price", rt((1, 0.5), None, (1, 0.5), (-40, -40), (300, 140)), "UICommon/button_green",
                     "#2E7D32")
    pay["active"] = False
    sold = node("SoldOut", [rt((1, 0.5), None, (1, 0.5), (-20, -40), (400, 150)),
                            image("ShopUIAtlas/soldout_stamp", aspect=True)], [
        label("Label", "All claimed today", "UI_Shop_SoldOut", 36, rt((0, 0), (1, 1), (0.5, 0.5), (0, 8), (-80, -50)),
              color=WHITE, outline="#8E1B25", width=4, fit=20)], active=False)
    return node("FreeCoin", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (-20, 330)), comp], [
        node("Plate", [fill(), image("ShopUIAtlas/offer_plate", sliced=True)]),
        node("Picture", [rt((0, 0.5), None, (0.5, 0.5), (170, 8), (280, 280))], [
            node("Rays", [fill(), image("ShopUIAtlas/sunburst", aspect=True),
                          {"type": "TweenRotation", "playAwake": True, "playTime": 12, "tweenPlayType": "Loop",
                           "animationCurve": "linear", "startEulerAngle": [0, 0, 0], "endEulerAngle": [0, 0, -360]}]),
            node("Coin", [rt((0.5, 0.5), None, (0.5, 0.5), (0, 0), (200, 200)), image("IconAtlas/coin_01", aspect=True)]),
        ]),
        label("Title", "Free Coins", "UI_Shop_FreeCoin", 56, rt((0, 1), (1, 1), (0, 1), (330, -40), (-330 - 40, 76)),
              color=EDGE, align="MiddleLeft", fit=30),
        label("Desc", "Gold 100", "", 46, rt((0, 1), (1, 1), (0, 1), (330, -118), (-330 - 40, 64)), color=GOLD_TEXT,
              align="MiddleLeft", fit=26),
        node("Claims", [rt((0, 0), None, (0, 0), (330, 54), (200, 84)), image("LobbyAtlas/label_chip", color="#E89B00",
                                                                             sliced=True)], [
            label("Label", "0/0", "", 44, rt((0, 0), (1, 1), (0.5, 0.5), (0, 2), (-24, -12)), color=WHITE,
                  outline="#9A5A00", width=4, fit=22)]),
        ads, pay, sold,
    ])


def shop_page(old):
    bg = next(c for c in old["children"] if c["name"] == "BG")
    top_anchor = node("TopAnchor", [rt((0.5, 1), None, (0.5, 0.5), (0, -324), (10, 0))])
    bot_anchor = node("BotAnchor", [rt((0.5, 0), None, (0.5, 0.5), (0, 216), (10, 0))])
    content = [ribbon("DivisionItems", "Items", "UI_Shop_Items")] + [item_row(i) for i in ("Rotate", "Burst", "Change")]
    content += [ribbon("DivisionCoins", "Coins", "UI_Shop_Coins"), free_coin_offer()]
    lst = scroll_list("List", SHOP, "List", content, rect=rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (-60, 1000)))
    p = lambda rel: SHOP + "/" + rel
    comp = {"type": "UIShop",
            "m_itemShopItems": [p(f"List/Content/Item_{i}#UIShop_Item") for i in ("Rotate", "Burst", "Change")],
            "m_goldShopItems": [p("List/Content/FreeCoin#UIShop_ItemGold")],
            "m_scrollViewRectTransform": p("List#RectTransform"), "m_scrollViewTopAnchor": p("TopAnchor#RectTransform"),
            "m_scrollViewBotAnchor": p("BotAnchor#RectTransform"), "m_listContent": p("List/Content#RectTransform"),
            "m_listSpacing": 22}
    page_rect = next(c for c in old["components"] if c["type"] == "RectTransform")
    return node("Shop", [page_rect, comp], [bg] + header("Shop", "UI_Lobby_Shop", "UICommon/tab_shop")
                + [top_anchor, bot_anchor, lst])


# ---- the Skin page -----------------------------------------------------------------------------

def skin_page(old):
    bg = next(c for c in old["children"] if c["name"] == "BG")
    # The preview: the skin in use in a box, and the background in use in a frame beside it. Two rows
    # in the 640 x 340 window, the seven small sizes above the four big ones, each row centred and
    # standing on its line, sizes growing left to right.
    diameters = [52, 60, 68, 76, 84, 92, 100, 118, 130, 142, 156]
    slots = []
    for first, last, bottom, gap in ((0, 7, 16, 10), (7, 11, -152, 14)):
        x = -(sum(diameters[first:last]) + gap * (last - first - 1)) / 2
        for i in range(first, last):
            d = diameters[i]
            slots.append(node(f"Slot_{i:02d}", [rt((0.5, 0.5), None, (0.5, 0.5), (round(x + d / 2), bottom + d // 2),
                                                   (d, d))], [
                node("Body", [fill(), image(aspect=True)]),
                node("Face", [fill(), image(aspect=True)]),
            ]))
            x += d + gap
    window = node("Window", [rt((0, 0), (1, 1), (0.5, 0.5), (-150, 4), (-360, -60))], slots)
    picture = node("BGFrame", [rt((1, 0.5), None, (1, 0.5), (-40, 4), (190, 316))], [
        node("Picture", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-14, -14)), image(aspect=False)]),
        node("Frame", [fill(), image("ShopUIAtlas/photo_frame", sliced=True)]),
    ])
    preview = node("Preview", [rt((0.5, 1), None, (0.5, 1), (0, -320), (1000, 400)),
                               image("ShopUIAtlas/preview_box", sliced=True)], [
        window, picture,
        node("Tag", [rt((0, 1), None, (0, 0.5), (36, 2), (260, 64)), image("LobbyAtlas/label_chip", color="#D9995E",
                                                                         sliced=True)], [
            label("Label", "Preview", "UI_Skin_Preview", 34, rt((0, 0), (1, 1), (0.5, 0.5), (0, 2), (-24, -8)),
                  color=WHITE, outline="#7A4A26", width=4, fit=18)]),
    ])

    def tab(name, x, word, code):
        lab = lambda n, col, outline: label(n, word, code, 46, rt((0, 0), (1, 1), (0.5, 0.5), (0, 6), (-36, -24)),
                                            color=col, outline=outline, width=5, fit=26)
        return button(name, rt((0.5, 1), None, (0.5, 0.5), (x, -800), (470, 112)), "RankAtlas/tab_off", [
            lab("Label", SOFT, None),
            node("On", [fill(), image("RankAtlas/tab_on", sliced=True)], [lab("Label", WHITE, "#B5541A")], active=False),
        ])

    tabs = node("Tabs", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))],
                [tab("SkinTab", -244, "Skins", "UI_Skin_TabSkin"), tab("BGTab", 244, "Backgrounds", "UI_Skin_TabBG")])
    top_anchor = node("TopAnchor", [rt((0.5, 1), None, (0.5, 0.5), (0, -870), (10, 0))])
    bot_anchor = node("BotAnchor", [rt((0.5, 0), None, (0.5, 0.5), (0, 216), (10, 0))])
    lists = node("Lists", [rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (-40, 800))], [
        scroll_list("SkinList", SKIN, "Lists/SkinList", []),
        scroll_list("BGList", SKIN, "Lists/BGList", []),
    ])
    lists["children"][1]["active"] = False
    p = lambda rel: SKIN + "/" + rel
    slot_refs = [{"StepType": STEPS[i], "Body": p(f"Preview/Window/Slot_{i:02d}/Body#Image"),
                  "Face": p(f"Preview/Window/Slot_{i:02d}/Face#Image")} for i in range(11)]
    comp = {"type": "UISkin", "m_sellSkinTypes": SKINS, "m_sellBGTypes": BGS, "m_uiSkinDatas": slot_refs,
            "m_bgImage": p("Preview/BGFrame/Picture#Image"), "m_skinButtonObject": p("Tabs/SkinTab/On"),
            "m_bgButtonObject": p("Tabs/BGTab/On"), "m_skinButton": p("Tabs/SkinTab#Button"),
            "m_bgButton": p("Tabs/BGTab#Button"), "m_skinItemObject": "ui/UISkin_Item_Skin.json",
            "m_bgItemObject": "ui/UISkin_Item_BG.json", "m_skinItemParent": p("Lists/SkinList/Content#RectTransform"),
            "m_bgItemParent": p("Lists/BGList/Content#RectTransform"),
            "m_scrollViewObject": [p("Lists/SkinList"), p("Lists/BGList")],
            "m_scrollViewRectTransform": p("Lists#RectTransform"), "m_scrollViewTopAnchor": p("TopAnchor#RectTransform"),
            "m_scrollViewBotAnchor": p("BotAnchor#RectTransform"), "m_columns": 2, "m_cellSpacing": 28}
    page_rect = next(c for c in old["components"] if c["type"] == "RectTransform")
    return node("Skin", [page_rect, comp], [bg] + header("Skins", "UI_Lobby_Skin", "UICommon/tab_skin")
                + [preview, tabs, top_anchor, bot_anchor, lists])


# ---- the cards ---------------------------------------------------------------------------------


def card(kind, height, picture_rect):
    """A look's card; `kind` is "Skin" or "BG"."""
    component = "UISkin_Item_" + kind
    image_field = "m_skinImage" if kind == "Skin" else "m_bgImage"
    comp = {"type": component, image_field: "Picture#Image", "m_selectedObject": "Selected",
            "m_unpurchasedObject": "NotOwned", "m_purchaseObject": "Owned", "m_missingObject": "Missing",
            "m_titleText": "Title#Text", "m_priceText": "NotOwned/Gold/Price#Text", "m_priceObject": "NotOwned/Gold",
            "m_adsObject": "NotOwned/Ad"}  # the card's own button is found by the card
    state_rect = rt((0.5, 0), None, (0.5, 0), (0, 30), (300, 104))
    not_owned = node("NotOwned", [fill()], [
        node("Dim", [rt((0, 1), (1, 1), (0.5, 1), (0, -20), (-40, picture_rect[3] + 20)),
                     image("ShopUIAtlas/card_dim", sliced=True)]),
        node("Lock", [rt((1, 1), None, (0.5, 0.5), (-62, -62), (96, 96)), image("ShopUIAtlas/badge_lock", aspect=True)]),
        node("Gold", [state_rect, image("ShopUIAtlas/price_tag", sliced=True)], [
            node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (52, 6), (72, 72)), image("IconAtlas/coin_01", aspect=True)]),
            label("Price", "0", "", 48, rt((0, 0), (1, 1), (0, 0.5), (92, 6), (-108, -24)), color=WHITE,
                  outline="#9A5A00", width=5, fit=24),
        ]),
        # greyed while no rewarded advert is ready; the card then takes no advert tap
        node("Ad", [state_rect, image("ShopUIAtlas/ad_tag", sliced=True),
                    {"type": "UI_RVCover", "m_coverObjects": ["NotOwned/Ad/Cover"]}], [
            node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (56, 6), (76, 76)), image("UICommon/icon_ad", aspect=True)]),
            label("Label", "Free", "UI_Common_Free", 46, rt((0, 0), (1, 1), (0, 0.5), (100, 6), (-116, -24)),
                  color=WHITE, outline="#4A2A9A", width=5, fit=24),
            node("Cover", [fill(), image("UICommon/button_grey", sliced=True)], [
                node("Icon", [rt((0, 0.5), None, (0.5, 0.5), (56, 6), (76, 76)),
                              image("UICommon/icon_ad", aspect=True, color="#FFFFFF99")]),
                label("Label", "Free", "UI_Common_Free", 46, rt((0, 0), (1, 1), (0, 0.5), (100, 6), (-116, -24)),
                      color="#EEF0F3", outline="#6E747E", width=5, fit=24)], active=False),
        ], active=False),
    ])
    owned = node("Owned", [fill()], [
        node("Use", [state_rect, image("UICommon/button_blue", sliced=True)], [
            label("Label", "Use", "UI_Skin_Owned", 46, rt((0, 0), (1, 1), (0.5, 0.5), (0, 8), (-40, -24)), color=WHITE,
                  outline="#2F5F9A", width=5, fit=24)]),
    ], active=False)
    selected = node("Selected", [fill()], [
        node("Glow", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (16, 16)), image("ShopUIAtlas/card_selected", sliced=True)]),
        node("Badge", [rt((1, 1), None, (0.5, 0.5), (-50, -50), (104, 104)),
                       image("ShopUIAtlas/badge_selected", aspect=True)]),
        node("InUse", [state_rect, image("UICommon/button_green", sliced=True)], [
            label("Label", "In Use", "UI_Skin_Selected", 46, rt((0, 0), (1, 1), (0.5, 0.5), (0, 8), (-40, -24)),
                  color=WHITE, outline="#2E7D32", width=5, fit=24)]),
    ], active=False)
    missing = node("Missing", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-6, -20)),
                               image("ShopUIAtlas/card_dim", color="#FFFFFF88", sliced=True)], active=False)
    x, y, w, h = picture_rect
    return node(component, [rt((0, 1), None, (0, 1), (0, 0), (470, height)), comp,
                            image(color="#00000000", raycast=True), {"type": "Button"}], [
        node("Plate", [fill(), image("ShopUIAtlas/card", sliced=True)]),
        node("Picture", [rt((0.5, 1), None, (0.5, 1), (x, y), (w, h)), image(aspect=True)]),
        label("Title", kind, "", 44, rt((0, 0), (1, 0), (0.5, 0.5), (0, 178), (-60, 64)), color=EDGE, fit=24),
        not_owned, owned, selected, missing,
    ])


# ---- writing -----------------------------------------------------------------------------------


def main():
    lobby_file = os.path.join(UI, "UILobbyPageController.json")
    with open(lobby_file, encoding="utf-8") as f:
        lobby = json.load(f)
    parent, index = find(lobby, "Shop")
    parent["children"][index] = shop_page(parent["children"][index])
    parent, index = find(lobby, "Skin")
    parent["children"][index] = skin_page(parent["children"][index])
    controller = next(c for c in lobby["components"] if c["type"] == "UILobbyPageController")
    lists = [SHOP + "/List#UIScrollRectEventHandler", SKIN + "/Lists/SkinList#UIScrollRectEventHandler",
             SKIN + "/Lists/BGList#UIScrollRectEventHandler"]
    handlers = [h for h in controller["m_vScrollHandlers"] if not h.startswith((SHOP + "/", SKIN + "/"))]
    controller["m_vScrollHandlers"] = lists + handlers
    dump(lobby_file, lobby)
    dump(os.path.join(UI, "UISkin_Item_Skin.json"), card("Skin", 560, (0, -34, 300, 300)))
    dump(os.path.join(UI, "UISkin_Item_BG.json"), card("BG", 660, (0, -30, 224, 398)))


if __name__ == "__main__":
    main()
