#!/usr/bin/env python3
"""Writes the main-menu scene (assets/scenes/MainMenu.json) and its row and button
templates (assets/Resources/Menus/*.json).

Every colour, size and spacing of the menu is in STYLE, so the whole menu is restyled in
one place. The canvas is designed at 1080 units high; its width is 1440 units on a 4:3
window and up to 2340 on a phone, so every screen fits a 1440-unit-wide safe area and
anchors its parts to the edges or the centre.

    python3 tools/main_menu_scene.py          # rewrite the files
    python3 tools/main_menu_scene.py --check  # exit 1 when the files are out of date
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_theme_templates as theme  # noqa: E402  (the theme's shapes, shared with its templates)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

STYLE = {
    # Colours are names of the interface theme (assets/ui/theme.json), so the menu, the
    # in-level screens and the driving HUD share one palette.
    "backdrop": "@veil",  # full-screen shade behind the sub-screens
    "panel": "@ink",
    "panelLight": "@inkSoft",
    "accent": "@accent",  # the call to action
    "accentText": "@textDark",
    "button": "@sky",
    "buttonText": "@text",
    "quiet": "@inkSoft",  # buttons that should not draw the eye (rate, quit, back)
    "text": "@text",
    "muted": "@textMuted",
    "good": "@go",
    "danger": "@stop",
    "gold": "@gold",
    "disabled": [0.55, 0.58, 0.64, 0.75],  # tint of a control that cannot be used
    "track": "@trough",
    "line": "@line",
    "highlight": "@gold",
    "selection": "@accent",
    "title": 96,
    "heading": 58,
    "button_font": 44,
    "body": 34,
    "small": 28,
    "margin": 40,  # from the safe area's edges
    "gap": 20,
    "button_h": 110,
    "round_h": 96,  # back and arrow buttons
    "corner": 28,  # rounded corners of panels and buttons
}

# Scene numbers of the loading manager's list.
WORLDS = [("Meadows", 1, [0, 23]), ("Highlands", 2, [24, 47])]
LEVELS = 48
PER_PAGE = 12
CARS = [
    ("Hatchback", "Light and lively. Rear-wheel drive, tail-happy on the handbrake.",
     "Top speed 160 km/h\nFive gears\nRear-wheel drive"),
    ("Off-roader", "Heavy and tall on soft springs and big tyres. Brakes hardest.",
     "Top speed 130 km/h\nFour gears\nAll-wheel drive"),
    ("Sports car", "Low and stiff with six quick gears and nitrous on tap.",
     "Top speed 220 km/h\nSix gears\nRear-wheel drive, nitrous"),
]
CAR_TEMPLATES = ["Cars/Hatchback", "Cars/OffRoader", "Cars/SportsCar"]
STATS = [("Levels played", "LevelsPlayed"), ("Levels finished", "LevelsFinished"),
         ("Levels failed", "LevelsFailed"), ("Crashes", "Crashes")]
TOUCH_LAYOUTS = [(0, "Tilt"), (1, "Buttons"), (5, "Wheel")]
NEWS_IN_VERSION = [
    "48 levels in two worlds",
    "Three cars: hatchback, off-roader and sports car",
    "Your own name and licence plate",
    "Play with a game pad, the keys or touch",
]

S = STYLE


# ---- node helpers -----------------------------------------------------------------------
def rt(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(amin),
            "anchorMax": list(amax if amax is not None else amin), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill(inset=0):
    return rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def node(name, comps=None, children=None, active=True):
    n = {"name": name, "components": comps or []}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(color, raycast=True, sprite=None):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
        c["preserveAspect"] = True
    return c


def rounded(color, raycast=True, radius=None, outline=2, shade=0.25, height=None):
    """A panel or button face: the theme's rounded shape drawn sliced, so the corners stay
    round at any size. With `height` the corners are half of it (a pill or a circle)."""
    r = S["corner"] if radius is None else radius
    if height is not None:
        return theme.sliced(color, 31, outline, shade, raycast, height / 2 / 32)
    return theme.sliced(color, r, outline, shade, raycast)


def raw_image(texture):
    return {"type": "RawImage", "color": [1, 1, 1, 1], "raycastTarget": False, "texture": texture}


def picture_server(texture):
    """A remote picture: the shipped one until the image server has shown the news' own."""
    return [raw_image(texture), {"type": "ImageServer", "url": ""}]


def text(value, size, color=None, align="MiddleCenter", best_fit=False, face="body"):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color or S["text"],
         "alignment": align, "raycastTarget": False, "font": face}
    if best_fit:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": max(14, size // 2),
                  "resizeTextMaxSize": size})
    return c


def icon(glyph, rect, size, color=None):
    """A glyph of the icon face."""
    return node("Icon", [rect, text(glyph, size, color, face="icons")])


def call(target, comp, method, arg=None, dynamic=False):
    c = {"target": target, "component": comp, "method": method}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


def button_comp(clicks, normal=None):
    colors = {"normalColor": [1, 1, 1, 1], "highlightedColor": [1.08, 1.08, 1.08, 1],
              "pressedColor": [0.8, 0.8, 0.8, 1], "disabledColor": S["disabled"]}
    return {"type": "Button", "onClick": clicks, "colors": colors}


def animate(pulse=False):
    return {"type": "ButtonAnimate", "CustomAnimation": pulse, "CustomScale": [1.07, 1.07, 1],
            "CustomScaleTime": 0.55, "tweenType": "PingPong"}


def caption_width(value, size):
    """About how wide a caption is in the display face (canvas units), to centre an icon and
    its caption together on a button."""
    narrow, wide = set("iljtfr'I.,:!1 "), set("mwMW&")
    em = sum(0.3 if c in narrow else 0.78 if c in wide else 0.64 if c.isupper() else 0.54
             for c in value)
    return em * size


def button(name, label, clicks, rect, color=None, font=None, label_color=None, pulse=False,
           extra=None, animated=True, glyph=None, height=None, round_face=False, tile=False):
    """A themed button: a rounded face, its caption in the display face and, with `glyph`,
    an icon before the caption (the caption keeps the rest of the width). `height` is the
    button's height in canvas units (for the icon's size; the rectangle's own when fixed)."""
    h = height or rect["sizeDelta"][1] or S["button_h"]
    face = rounded(color or S["button"], height=h if round_face else None)
    comps = [rect, face, button_comp(clicks)]
    if animated:
        comps.append(animate(pulse))
    comps += extra or []
    colour = label_color or S["buttonText"]
    size = font or S["button_font"]
    children = []
    if glyph and tile:
        # A tile: the icon above a one-line caption.
        children.append(icon(glyph, rt((0, 1), (1, 1), (0.5, 1), (0, -12), (0, h * 0.45)),
                             int(h * 0.36), colour))
        children.append(node("Label", [rt((0, 0), (1, 0), (0.5, 0), (0, 10), (-16, h * 0.4)),
                                       text(label, size, colour, "MiddleCenter", True,
                                            "display")]))
    elif glyph and label and rect["sizeDelta"][0] > 0 and rect["anchorMin"] == rect["anchorMax"]:
        # A button of a fixed width: the icon and the caption centred together.
        w = rect["sizeDelta"][0]
        glyph_w, gap = int(h * 0.42), 16
        text_w = min(caption_width(label, size), w - glyph_w - gap - 40)
        left = (w - glyph_w - gap - text_w) / 2
        children.append(icon(glyph, rt((0, 0), (0, 1), (0, 0.5), (left, 0), (glyph_w, 0)),
                             int(h * 0.4), colour))
        children.append(node("Label", [rt((0, 0), (1, 1), (0, 0.5), (left + glyph_w + gap, 0),
                                          (-(left + glyph_w + gap) + 4, -16)),
                                       text(label, size, colour, "MiddleLeft", True, "display")]))
    elif glyph and label:
        lead = int(h * 0.55) + 24
        children.append(icon(glyph, rt((0, 0), (0, 1), (0, 0.5), (22, 0), (lead - 22, 0)),
                             int(h * 0.4), colour))
        children.append(node("Label", [rt((0, 0), (1, 1), (0.5, 0.5), (lead / 2 - 6, 0),
                                          (-lead - 24, -16)),
                                       text(label, size, colour, "MiddleLeft", True, "display")]))
    elif glyph:
        # An icon-only button keeps its caption object for the glyph.
        children.append(node("Label", [fill(6), text(glyph, int(h * 0.42), colour,
                                                     face="icons")]))
    else:
        children.append(node("Label", [fill(10), text(label, size, colour, best_fit=True,
                                                      face="display")]))
    return node(name, comps, children)


def label(name, value, rect, size=None, color=None, align="MiddleCenter", extra=None,
          face="body"):
    return node(name, [rect, text(value, size or S["body"], color, align, face=face)] +
                (extra or []))


def heading(name, value, rect, size=None, color=None, align="MiddleCenter", extra=None):
    """A title or a figure in the display face."""
    return label(name, value, rect, size or S["heading"], color, align, extra, "display")


def drop_shadow(name, rect, radius=None, offset=10):
    """A soft dark copy of a card's rectangle, a little lower, drawn before the card."""
    r = dict(rect)
    r["anchoredPosition"] = [rect["anchoredPosition"][0], rect["anchoredPosition"][1] - offset]
    r["sizeDelta"] = [rect["sizeDelta"][0] + 8, rect["sizeDelta"][1] + 8]
    return node(name, [r, rounded("@shade", False, (radius or S["corner"]) + 6, 0, 0)])


def panel(name, rect, color=None, children=None, extra=None, active=True):
    return node(name, [rect, rounded(color or S["panel"], shade=0.1)] + (extra or []),
                children, active)


# ---- the screens --------------------------------------------------------------------------
SAFE = "#Canvas/Safe"
SCREENS = "#Canvas/Screens"


# Glyphs of the icon face (Font Awesome 4.7 code points).
GLYPH = {
    "play": "\uf04b", "levels": "\uf11e", "garage": "\uf1b9", "settings": "\uf013",
    "profile": "\uf2c3", "statistics": "\uf080", "news": "\uf0a1", "rate": "\uf005",
    "quit": "\uf011", "back": "\uf053", "previous": "\uf053", "next": "\uf054",
    "lock": "\uf023", "user": "\uf007", "flag": "\uf024", "check": "\uf00c",
    "info": "\uf05a", "stay": "\uf112", "apply": "\uf00c",
}


def back_button(screen):
    m = S["margin"]
    return button("Back", "Back", [call(SCREENS, "MenuScreens", "Back")],
                  rt((0, 1), pivot=(0, 1), pos=(m, -m), size=(250, S["round_h"])),
                  S["quiet"], S["button_font"] - 6, animated=False, glyph=GLYPH["back"],
                  round_face=True)


def screen_title(value):
    return heading("Title", value, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -S["margin"] - 2),
                                      size=(900, S["round_h"])), S["heading"])


def main_screen():
    m, g, bh = S["margin"], S["gap"], S["button_h"]
    path = SAFE + "/Main"
    menu_buttons = [
        ("Levels", "Levels", "#Canvas/Safe/Levels", "levels"),
        ("Garage", "Garage", "#Canvas/Safe/Garage", "garage"),
        ("Settings", "Settings", "#Canvas/Safe/Settings", "settings"),
        ("Profile", "Name & plate", "#Canvas/Safe/Profile", "profile"),
        ("Statistics", "Statistics", "#Canvas/Safe/Statistics", "statistics"),
        ("WhatsNew", "What's new", "#Canvas/Safe/WhatsNew", "news"),
    ]
    grid = []
    for name, cap, target, glyph in menu_buttons:
        grid.append(button(name, cap, [call(SCREENS, "MenuScreens", "Show", target)],
                           rt(size=(270, bh)), font=S["button_font"] - 12, glyph=GLYPH[glyph],
                           tile=True))
    column_w = 560
    left = node("Left", [rt((0, 0), (0, 1), (0, 0.5), (m, 0), (column_w, -2 * m))], [
        drop_shadow("ShadeShadow", rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (48, 48))),
        node("Shade", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (48, 48)),
                       rounded(S["panel"], raycast=False, shade=0.1)]),
        heading("Logo", "FLIPDRIVE", rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 110)),
                S["title"], S["accent"], "MiddleLeft"),
        label("Tagline", "Stunts, flips and finish lines", rt((0, 1), (1, 1), (0.5, 1),
              (0, -104), (0, 50)), S["small"], S["muted"], "MiddleLeft"),
        button("Continue", "Continue",
               [call(path, "MainScreen", "ContinueButton")],
               rt((0, 1), (1, 1), (0.5, 1), (0, -190), (0, 150)), S["accent"], S["heading"] + 6,
               S["accentText"], glyph=GLYPH["play"], height=150),
        node("LevelsToGo", [rt((0, 1), (1, 1), (0.5, 1), (0, -362), (0, 76))], [
            node("Ground", [fill(), rounded(S["panelLight"], False, 20, 0, 0.1)]),
            icon(GLYPH["flag"], rt((0, 0), (0, 1), (0, 0.5), (22, 0), (44, 0)), 32, S["gold"]),
            label("Caption", "Levels to go", rt((0, 0), (0.7, 1), (0, 0.5), (78, 0), (-78, 0)),
                  S["body"], S["muted"], "MiddleLeft"),
            heading("Count", "47", rt((0.7, 0), (1, 1), (1, 0.5), (-24, 0), (-24, 0)),
                    S["heading"], S["gold"], "MiddleRight"),
        ]),
        node("Menu", [rt((0, 0), (1, 0), (0.5, 0), (0, bh + g), (0, 3 * bh + 2 * g)),
                      {"type": "GridLayoutGroup", "cellSize": [column_w / 2 - g / 2, bh],
                       "spacing": [g, g], "constraint": "FixedColumnCount",
                       "constraintCount": 2}], grid),
        node("Bottom", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, bh))], [
            button("Rate", "Rate us", [call(path, "MainScreen", "Rate")],
                   rt((0, 0), (0.5, 1), (0, 0.5), (0, 0), (-g / 2, 0)), S["quiet"],
                   S["button_font"] - 10, glyph=GLYPH["rate"], height=bh),
            button("Quit", "Quit", [call(SCREENS, "MenuScreens", "Open", "#Canvas/QuitPanel")],
                   rt((0.5, 0), (1, 1), (1, 0.5), (0, 0), (-g / 2, 0)), S["quiet"],
                   S["button_font"] - 10, glyph=GLYPH["quit"], height=bh),
        ]),
    ])
    card_w = 470
    news_shadow = drop_shadow("NewsShadow", rt((1, 0), (1, 1), (1, 0.5), (-m + 4, 0),
                                               (card_w, -2 * m)))
    news = panel("News", rt((1, 0), (1, 1), (1, 0.5), (-m, 0), (card_w, -2 * m)), children=[
        icon(GLYPH["user"], rt((1, 1), pivot=(1, 1), pos=(-24, -22), size=(40, 56)), 30,
             S["accent"]),
        label("Player", "Player", rt((0, 1), (1, 1), (0.5, 1), (-38, -18), (-124, 60)), S["body"],
              S["accent"], "MiddleRight", [{"type": "PlayerNameDisplayer"}], "display"),
        # The coins in the wallet, beside the name.
        node("Wallet", [rt((0, 1), pivot=(0, 1), pos=(24, -20), size=(200, 56)),
                        rounded(S["track"], False, height=56, outline=0),
                        {"type": "CurrencyManager", "CoinsTexts": [SAFE + "/Main/News/Wallet/Coins"]}], [
            icon("\uf1c0", rt((0, 0), (0, 1), (0, 0.5), (14, 0), (36, 0)), 26, S["gold"]),
            heading("Coins", "0", rt((0, 0), (1, 1), (0, 0.5), (58, 0), (-70, 0)), S["body"],
                    S["gold"], "MiddleLeft"),
        ]),
        heading("Heading", "NEWS", rt((0, 1), (1, 1), (0.5, 1), (0, -80), (-48, 56)),
                S["small"] + 4, S["gold"], "MiddleLeft"),
        node("Headline", [rt((0, 1), (1, 1), (0.5, 1), (0, -130), (-48, 104)),
                          text("", S["body"], S["text"], "UpperLeft", best_fit=True)]),
        node("NewsFrame", [rt((0, 1), (1, 1), (0.5, 1), (0, -234), (-36, 250)),
                           rounded(S["line"], False, 14, 0, 0)]),
        node("NewsPicture", [rt((0, 1), (1, 1), (0.5, 1), (0, -240), (-48, 238)),
                             *picture_server("remote/News.jpg")]),
        heading("SoonHeading", "COMING SOON", rt((0, 1), (1, 1), (0.5, 1), (0, -494),
                (-48, 50)), S["small"] + 4, S["gold"], "MiddleLeft"),
        node("SoonFrame", [rt((0, 0), (1, 1), (0.5, 0.5), (0, -290), (-36, -580 - 12)),
                           rounded(S["line"], False, 14, 0, 0)]),
        node("SoonPicture", [rt((0, 0), (1, 1), (0.5, 0.5), (0, -290), (-48, -580 - 24)),
                             *picture_server("remote/Soon.jpg")]),
    ])
    buttons = ["#Canvas/Safe/Main/Left/" + n for n in ("Continue",)]
    buttons += ["#Canvas/Safe/Main/Left/Menu/" + b[0] for b in menu_buttons]
    buttons += ["#Canvas/Safe/Main/Left/Bottom/Rate", "#Canvas/Safe/Main/Left/Bottom/Quit"]
    comp = {"type": "MainScreen", "loadingManager": "#Loading",
            "StartText": path + "/Left/Continue/Label",
            "LevelsText": path + "/Left/LevelsToGo/Count",
            "NewsTitle": path + "/News/Headline",
            "NewsImageServer": path + "/News/NewsPicture",
            "SoonImageServer": path + "/News/SoonPicture",
            "buttons": buttons, "ContinueButtonAnimation": path + "/Left/Continue",
            "LevelsNumber": LEVELS,
            "Worlds": [{"Name": n, "SceneNumber": s, "Levels": r} for n, s, r in WORLDS]}
    return node("Main", [fill(), comp], [left, news_shadow, news])


def levels_screen():
    m, g = S["margin"], S["gap"]
    path = SAFE + "/Levels"
    cols, rows, cell = 4, 3, (300, 196)
    grid_w, grid_h = cols * cell[0] + (cols - 1) * g, rows * cell[1] + (rows - 1) * g
    rh = S["round_h"]
    pager = node("Pager", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, m), size=(640, rh))], [
        button("Previous", "", [call(path, "LevelsScreen", "ChangeScreen", False)],
               rt((0, 0.5), pivot=(0, 0.5), size=(rh + 40, rh)), animated=False,
               glyph=GLYPH["previous"], round_face=True),
        node("PageGround", [rt((0.5, 0.5), size=(260, rh - 16)),
                            rounded(S["panel"], False, height=rh - 16, outline=0)]),
        heading("Page", "1 / 4", rt((0.5, 0.5), size=(300, rh)), S["heading"] - 10),
        button("Next", "", [call(path, "LevelsScreen", "ChangeScreen", True)],
               rt((1, 0.5), pivot=(1, 0.5), size=(rh + 40, rh)), animated=False,
               glyph=GLYPH["next"], round_face=True),
    ])
    holder = node("Grid", [rt((0.5, 0.5), pos=(0, 10), size=(grid_w, grid_h)),
                           {"type": "GridLayoutGroup", "cellSize": list(cell),
                            "spacing": [g, g], "constraint": "FixedColumnCount",
                            "constraintCount": cols}])
    comp = {"type": "LevelsScreen", "ButtonsNumber": PER_PAGE, "LevelsNumber": LEVELS,
            "ButtonTemplate": "Menus/LevelButton", "ButtonsHolder": path + "/Grid",
            "loadingManager": "#Loading", "NextButton": path + "/Pager/Next",
            "PreviousButton": path + "/Pager/Previous", "ScreensText": path + "/Pager/Page"}
    return node("Levels", [fill(), image(S["backdrop"], raycast=False), comp], [back_button("Levels"), screen_title("Choose a level"),
                                          holder, pager], active=False)


def level_button_template():
    return node("LevelButton", [
        rt(size=(300, 196)), rounded(S["panelLight"], radius=18, shade=0.15),
        button_comp([call("#LevelButton", "LevelLoaderButton", "LoadLevel")]), animate(False),
        {"type": "ButtonManager", "image": "#LevelButton/Picture", "text": "#LevelButton/Caption",
         "button": "#LevelButton"},
        {"type": "LevelLoaderButton", "Text": "#LevelButton/Caption", "sceneNumber": 1},
        {"type": "LockFlag", "Button": "#LevelButton", "Flag": "#LevelButton/Lock"},
    ], [
        node("Picture", [fill(8), image([1, 1, 1, 1], raycast=False)]),
        node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 8), (-16, 54)),
                      image([0.04, 0.05, 0.08, 0.78], raycast=False)]),
        heading("Caption", "Level 1", rt((0, 0), (1, 0), (0.5, 0), (0, 8), (-16, 54)),
                S["small"] + 4),
        # Shown while the level is locked: a veil over the picture and a padlock.
        node("Lock", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 27), (-16, -70)),
                      rounded(S["backdrop"], False, 10, 0, 0)], [
            icon(GLYPH["lock"], fill(), 64, S["muted"])], active=False),
    ])


def garage_screen():
    m, g, rh = S["margin"], S["gap"], S["round_h"]
    path = SAFE + "/Garage"
    chooser = {"type": "CarChooser", "Carnumber": 0, "MaxCarNumber": len(CARS) - 1,
               "BackBtn": path + "/Chooser/Previous", "NextBtn": path + "/Chooser/Next"}
    row = node("Chooser", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, m), size=(900, S["button_h"]))], [
        node("NameGround", [rt((0.5, 0.5), size=(620, S["button_h"])),
                            rounded(S["panel"], False, height=S["button_h"])]),
        button("Previous", "", [call(path, "CarChooser", "Back")],
               rt((0, 0.5), pivot=(0, 0.5), size=(150, S["button_h"])), glyph=GLYPH["previous"],
               round_face=True),
        heading("CarName", CARS[0][0], rt((0.5, 0.5), size=(560, S["button_h"])), S["heading"],
                extra=[{"type": "CarNameLabel", "Names": [c[0] for c in CARS]}]),
        button("Next", "", [call(path, "CarChooser", "Next")],
               rt((1, 0.5), pivot=(1, 0.5), size=(150, S["button_h"])), glyph=GLYPH["next"],
               round_face=True),
    ])
    about = button("About", "About the cars",
                   [call(SCREENS, "MenuScreens", "Show", "#Canvas/Safe/Cars")],
                   rt((1, 1), pivot=(1, 1), pos=(-m, -m), size=(360, rh)), S["quiet"],
                   S["button_font"] - 10, glyph=GLYPH["info"], round_face=True)
    turn = node("TurnArea", [rt((0.5, 0.5), pos=(0, 40), size=(900, 560)),
                             image([0, 0, 0, 0]),
                             {"type": "EventTrigger", "triggers": [
                                 {"eventID": "PointerDown", "callback": [
                                     call("#Stand/Pivot", "CameraRotation", "Rotate")]},
                                 {"eventID": "PointerUp", "callback": [
                                     call("#Stand/Pivot", "CameraRotation", "DontRotate")]}]}])
    return node("Garage", [fill(), chooser], [turn, back_button("Garage"), screen_title("Garage"),
                                             about, row], active=False)


def cars_screen():
    m, g = S["margin"], S["gap"]
    path = SAFE + "/Cars"
    cards = []
    for i, (name, desc, info) in enumerate(CARS):
        cards.append(node(f"Car {i}", [rt(size=(420, 420)), rounded(S["panel"], shade=0.1),
                                       button_comp([call(path, "CarsScreen", "CarInfo", i)]),
                                       animate()], [
            node("Picture", [rt((0, 1), (1, 1), (0.5, 1), (0, -12), (-24, 236)),
                             image([1, 1, 1, 1], False, f"Menus/Car {i + 1}")]),
            heading("Name", name, rt((0, 0), (1, 0), (0.5, 0), (0, 100), (-24, 60)),
                    S["heading"] - 8),
            heading("More", "Details >", rt((0, 0), (1, 0), (0.5, 0), (0, 30), (-24, 50)),
                    S["small"] + 2, S["accent"]),
        ]))
    all_cars = node("AllCars", [fill()], [
        node("Row", [rt((0.5, 0.5), pos=(0, -20), size=(3 * 420 + 2 * g, 420)),
                     {"type": "HorizontalLayoutGroup", "spacing": g,
                      "childForceExpandWidth": False, "childControlWidth": False}], cards)])
    info = node("CarInfo", [fill()], [
        panel("Card", rt((0.5, 0.5), pos=(0, -30), size=(1300, 700)), children=[
            node("Picture", [rt((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(600, 338)),
                             image([1, 1, 1, 1], False, "Menus/Car 1")]),
            heading("Name", CARS[0][0], rt((1, 1), pivot=(1, 1), pos=(-40, -40), size=(580, 80)),
                    S["heading"], S["accent"], "MiddleLeft"),
            label("Description", CARS[0][1], rt((1, 1), pivot=(1, 1), pos=(-40, -140),
                  size=(580, 200)), S["body"], S["text"], "UpperLeft"),
            label("Information", CARS[0][2], rt((1, 1), pivot=(1, 1), pos=(-40, -350),
                  size=(580, 200)), S["body"], S["muted"], "UpperLeft"),
            button("Choose", "Pick in the garage",
                   [call(SCREENS, "MenuScreens", "Show", "#Canvas/Safe/Garage")],
                   rt((1, 0), pivot=(1, 0), pos=(-40, 40), size=(480, S["button_h"])),
                   S["accent"], S["button_font"] - 8, S["accentText"], glyph=GLYPH["garage"]),
        ])], active=False)
    comp = {"type": "CarsScreen", "CarInfoScreen": path + "/CarInfo",
            "AllCarsScreen": path + "/AllCars", "CarImage": path + "/CarInfo/Card/Picture",
            "InformationText": path + "/CarInfo/Card/Information",
            "DescriptionText": path + "/CarInfo/Card/Description",
            "NameText": path + "/CarInfo/Card/Name",
            "buttons": [path + f"/AllCars/Row/Car {i}" for i in range(len(CARS))],
            "CarInfobuttons": [path + "/CarInfo/Card/Choose"],
            "CarsDatas": [{"Name": n, "Description": d, "Information": i,
                           "Image": f"Menus/Car {k + 1}"} for k, (n, d, i) in enumerate(CARS)]}
    return node("Cars", [fill(), image(S["backdrop"], raycast=False), comp],
                [back_button("Cars"), screen_title("The cars"), all_cars, info], active=False)


def setting_row(name, caption, y, control):
    return node(name, [rt((0, 1), (1, 1), (0.5, 1), (0, y), (0, S["button_h"]))], [
        label("Caption", caption, rt((0, 0), (0.42, 1), (0, 0.5), (0, 0), (0, 0)), S["body"],
              S["text"], "MiddleLeft"),
        node("Control", [rt((0.42, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))], control),
    ])


def stepper(path, method):
    rh = S["button_h"]
    return [
        node("Ground", [rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-rh, -20)),
                        rounded(S["track"], False, height=rh - 20, outline=0)]),
        button("Back", "", [call(path, "SettingsScreen", method, 1)],
               rt((0, 0.5), pivot=(0, 0.5), size=(rh, rh)), animated=False,
               glyph=GLYPH["previous"], round_face=True),
        heading("Value", "", rt((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * rh - 20, 0)),
                S["body"] + 4),
        button("Next", "", [call(path, "SettingsScreen", method, -1)],
               rt((1, 0.5), pivot=(1, 0.5), size=(rh, rh)), animated=False,
               glyph=GLYPH["next"], round_face=True),
    ]


def slider(base, target, comp, method, lo, hi):
    base += "/Control/Slider/Track"
    return [node("Slider", [fill(), {"type": "Slider", "minValue": lo, "maxValue": hi,
                                     "value": hi, "fillRect": base + "/Fill",
                                     "handleRect": base + "/HandleArea/Handle",
                                     "onValueChanged": [call(target, comp, method,
                                                             dynamic=True)]}], [
        node("Track", [rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 22)),
                       rounded(S["track"], True, height=22, outline=0)], [
            node("Fill", [rt((0, 0), (0, 1), (0, 0.5), (0, 0), (0, 0)),
                          rounded(S["accent"], False, height=22, outline=0)]),
            node("HandleArea", [fill()], [
                node("Handle", [rt((0, 0.5), (0, 0.5), (0.5, 0.5), (0, 0), (56, 56)),
                                rounded(S["text"], False, height=56, shade=0.3)])]),
        ])])]


# The settings live on an object that is always there, so the stored quality and volumes
# apply when the menu starts and the back key works on every screen.
SETTINGS = "#Canvas/Settings"


def settings_component():
    rows_path = SAFE + "/Settings/Card/Rows"
    return {"type": "SettingsScreen",
            "QualityNextButton": rows_path + "/Quality/Control/Next",
                "QualityBackButton": rows_path + "/Quality/Control/Back",
                "CurrentQualityLevel": 3, "QualityText": rows_path + "/Quality/Control/Value",
                "DifficultyNextButton": rows_path + "/Difficulty/Control/Next",
                "DifficultyBackButton": rows_path + "/Difficulty/Control/Back",
                "CurrentDifficultyLevel": 1,
                "Difficulties": ["Easy", "Normal", "Hard", "Very hard"],
                "DifficultyText": rows_path + "/Difficulty/Control/Value",
                "SoundsMixer": "Main",
                "SoundVolSlider": rows_path + "/Sound/Control/Slider",
                "MusicVolSlider": rows_path + "/Music/Control/Slider",
                "SoundVolume": 0, "MusicVolume": 0, "QuitScreen": "#Canvas/QuitPanel"}


def settings_screen():
    path = SAFE + "/Settings"
    rows_path = path + "/Card/Rows"
    step = S["button_h"] + 14
    layout_buttons = []
    for i, (n, cap) in enumerate(TOUCH_LAYOUTS):
        layout_buttons.append(button(f"Layout {n}", cap,
                                     [call(path, "TouchLayoutChanger", "ChangeTouchLayout", n)],
                                     rt(size=(200, S["button_h"])), S["text"],
                                     S["button_font"] - 8, S["accentText"], animated=False))
    settings = SETTINGS
    rows = [
        setting_row("Quality", "Graphics", 0, stepper(settings, "ChangeQuality")),
        setting_row("Difficulty", "Difficulty", -step, stepper(settings, "ChangeDifficulty")),
        setting_row("Sound", "Sound volume", -2 * step,
                    slider(rows_path + "/Sound", settings, "SettingsScreen", "SetAudioVolume", -40, 0)),
        setting_row("Music", "Music volume", -3 * step,
                    slider(rows_path + "/Music", settings, "SettingsScreen", "SetMusicVolume", -40, 0)),
        setting_row("Layout", "Touch controls", -4 * step, [
            node("Choices", [fill(), {"type": "HorizontalLayoutGroup", "spacing": 16,
                                      "childForceExpandWidth": True, "childControlWidth": True}],
                 layout_buttons)]),
        setting_row("Sensitivity", "Steering sensitivity", -5 * step,
                    slider(rows_path + "/Sensitivity", path, "TouchLayoutChanger", "SetSenstivity", 0.25, 1.5)),
    ]
    card = panel("Card", rt((0.5, 0.5), pos=(0, -40), size=(1240, 6 * step + 60)), children=[
        node("Rows", [fill(30)], rows)])
    touch = {"type": "TouchLayoutChanger",
             "settingsTouchButtons": [{"Number": n, "Button": rows_path +
                                       f"/Layout/Control/Choices/Layout {n}"}
                                      for n, _ in TOUCH_LAYOUTS],
             "SelectionColor": S["selection"],
             "SenstivitySlider": rows_path + "/Sensitivity/Control/Slider"}
    return node("Settings", [fill(), image(S["backdrop"], raycast=False), touch],
                [back_button("Settings"), screen_title("Settings"), card], active=False)


def entry_card(name, caption, y, comp_type, shown_caption, placeholder, plate=False):
    path = SAFE + "/Profile/" + name
    if plate:
        # The plate text on a plate: dark letters on a light card.
        shown = [node("PlateCard", [rt((1, 1), pivot=(1, 1), pos=(-30, -14), size=(330, 70)),
                                    rounded("@text", False, 12, 3, 0.15)]),
                 node("Shown", [rt((1, 1), pivot=(1, 1), pos=(-40, -16), size=(310, 66)),
                                text("", S["heading"] - 14, S["accentText"], best_fit=True,
                                     face="display")])]
    else:
        shown = [heading("Shown", "", rt((0, 1), (1, 1), (0.5, 1), (0, -20), (-60, 56)),
                         S["heading"] - 10, S["accent"], "MiddleRight")]
    return panel(name, rt((0.5, 0.5), pos=(0, y), size=(1100, 300)), children=[
        heading("Caption", caption, rt((0, 1), (1, 1), (0.5, 1), (0, -20), (-60, 56)),
                S["body"] + 6, S["muted"], "MiddleLeft"),
        *shown,
        node("Field", [rt((0, 0), (0, 0), (0, 0), (30, 40), (700, S["button_h"])),
                       rounded(S["track"], radius=20),
                       {"type": "InputField", "characterLimit": 14,
                        "textComponent": path + "/Field/Text",
                        "placeholder": path + "/Field/Placeholder"}], [
            label("Text", "", fill(20), S["body"], S["text"], "MiddleLeft"),
            label("Placeholder", placeholder, fill(20), S["body"], S["muted"], "MiddleLeft"),
        ]),
        button("Apply", "Apply", [call(path, comp_type, "Apply")],
               rt((1, 0), (1, 0), (1, 0), (-30, 40), (300, S["button_h"])), S["accent"],
               S["button_font"] - 4, S["accentText"], animated=False, glyph=GLYPH["apply"]),
    ], extra=[{"type": comp_type, "TypingText": path + "/Field/Text",
               shown_caption: path + "/Shown", "InputFld": path + "/Field"}])


def profile_screen():
    return node("Profile", [fill(), image(S["backdrop"], raycast=False)], [
        back_button("Profile"), screen_title("Name & plate"),
        entry_card("Name", "Your name", 130, "PlayerName", "YourNameText", "Type your name"),
        entry_card("Plate", "Licence plate", -220, "LicensePlateTextManager",
                   "YourLicensePlateText", "Type a plate", plate=True),
    ], active=False)


def stats_screen():
    path = SAFE + "/Statistics"
    rows = node("Rows", [rt((0.5, 0.5), pos=(0, -40), size=(1000, 4 * 110)),
                         {"type": "VerticalLayoutGroup", "spacing": 14,
                          "childForceExpandHeight": False, "childControlHeight": False,
                          "childForceExpandWidth": True, "childControlWidth": True}])
    comp = {"type": "StatsScreen", "RowTemplate": "Menus/StatsRow", "Parent": path + "/Rows",
            "Data": [{"Title": t, "Key": k} for t, k in STATS]}
    return node("Statistics", [fill(), image(S["backdrop"], raycast=False)], [
        back_button("Statistics"), screen_title("Statistics"), rows,
        node("Counter", [rt(size=(0, 0)), comp])], active=False)


def stats_row_template():
    return node("StatsRow", [rt(size=(1000, 96)), rounded(S["panel"], False, 22, shade=0.1),
                             {"type": "StatsInfo", "Title": "#StatsRow/Title",
                              "Text": "#StatsRow/Number"}, animate()], [
        label("Title", "", rt((0, 0), (0.7, 1), (0, 0.5), (40, 0), (-40, 0)), S["body"],
              S["text"], "MiddleLeft"),
        heading("Number", "0", rt((0.7, 0), (1, 1), (1, 0.5), (-40, 0), (-40, 0)),
                S["heading"] - 6, S["gold"], "MiddleRight"),
    ])


def whats_new_screen():
    path = SAFE + "/WhatsNew"
    lines = "\n".join("•  " + t for t in NEWS_IN_VERSION)
    ok = button("Ok", "Got it", [call(SCREENS, "MenuScreens", "Back")],
                rt((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(360, S["button_h"])),
                S["accent"], S["button_font"], S["accentText"], glyph=GLYPH["check"])
    card = panel("Card", rt((0.5, 0.5), pos=(0, -30), size=(1100, 560)), children=[
        heading("Heading", "New in this version", rt((0.5, 1), pivot=(0.5, 1), pos=(0, -36),
                size=(1000, 70)), S["heading"], S["accent"]),
        label("Lines", lines, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -136), size=(1010, 240)),
              S["body"] + 2, S["text"], "UpperLeft"),
        ok])
    return node("WhatsNew", [fill(), image(S["backdrop"], raycast=False),
                             {"type": "NewInThisVersionScreen",
                              "buttons": [path + "/Card/Ok"]}],
                [back_button("WhatsNew"), card], active=False)


def quit_panel():
    g = S["gap"]
    return node("QuitPanel", [fill(), image(S["backdrop"])], [
        panel("Card", rt((0.5, 0.5), size=(900, 420)), "@inkSolid", [
            heading("Question", "Leave the game?", rt((0.5, 1), pivot=(0.5, 1), pos=(0, -50),
                    size=(800, 90)), S["heading"]),
            button("Stay", "Stay", [call(SCREENS, "MenuScreens", "Close", "#Canvas/QuitPanel")],
                   rt((0.5, 0), pivot=(1, 0), pos=(-g, 60), size=(330, S["button_h"])),
                   S["button"], animated=False, glyph=GLYPH["stay"]),
            button("Leave", "Leave", [call(SETTINGS, "SettingsScreen", "Quit")],
                   rt((0.5, 0), pivot=(0, 0), pos=(g, 60), size=(330, S["button_h"])),
                   S["danger"], animated=False, glyph=GLYPH["quit"]),
        ])], active=False)


def highlight():
    """The frame round the control that keys or a pad have selected: a rounded ring."""
    r = S["corner"] + 4
    ring = {"procedural": "roundedRect", "size": 96, "radius": r, "outline": 6,
            "fill": [1, 1, 1, 0], "outlineColor": [1, 1, 1, 1], "shade": 0}
    return node("Highlight", [rt((0, 0), pivot=(0, 0), size=(100, 100)),
                              {"type": "Image", "color": S["highlight"], "sprite": ring,
                               "border": [r + 1] * 4, "raycastTarget": False}],
                active=False)


def canvas():
    screens = ["Main", "Levels", "Garage", "Cars", "Settings", "Profile", "Statistics", "WhatsNew"]
    safe = node("Safe", [fill(), {"type": "SafeAreaFitter"}], [
        main_screen(), levels_screen(), garage_screen(), cars_screen(), settings_screen(),
        profile_screen(), stats_screen(), whats_new_screen()])
    nav = {"type": "MenuNavigator", "Highlight": "#Canvas/Highlight",
           "BackButtons": ["#Canvas/QuitPanel/Card/Stay"] +
                          [f"{SAFE}/{s}/Back" for s in screens[1:]],
           "FirstSelected": [f"{SAFE}/Main/Left/Continue", f"{SAFE}/Levels/Grid",
                             f"{SAFE}/Cars/CarInfo/Card/Choose"]}
    return node("Canvas", [{"type": "Canvas", "referenceResolution": [1920, 1080],
                            "matchWidthOrHeight": 1},
                           {"type": "CursorVisible", "MainMenu": True}], [
        safe,
        node("Screens", [fill(), {"type": "MenuScreens",
                                  "Screens": [f"{SAFE}/{s}" for s in screens]}, nav]),
        node("Settings", [rt(size=(0, 0)), settings_component()]),
        quit_panel(), highlight()])


def world():
    objs = [
        {"template": "Audio/AudioManager"}, {"template": "Audio/MusicPlayer"},
        node("Quality", [{"type": "AtStart", "CurrentQualityTier": 3}]),
        {"name": "Sun", "rotation": [48, 140, 0], "components": [
            {"type": "Light", "color": [1, 0.95, 0.86], "intensity": 1.1, "shadows": True,
             "lightType": "Directional"}]},
        {"name": "Ground", "position": [0, -0.5, 0], "tag": "Road", "components": [
            {"type": "MeshRenderer", "mesh": {"kind": "box", "size": [400, 1, 400]},
             "material": "materials/Grass", "isStatic": True, "castShadows": False},
            {"type": "BoxCollider", "size": [400, 1, 400]}]},
        {"name": "Apron", "position": [0, -0.49, 0], "components": [
            {"type": "MeshRenderer", "mesh": {"kind": "cylinder", "radius": 9, "height": 1,
                                              "segments": 48},
             "material": "materials/Asphalt", "isStatic": True, "castShadows": False}]},
    ]
    cars = []
    for i, t in enumerate(CAR_TEMPLATES):
        cars.append({"template": t, "name": f"Car {i}", "position": [0, 0.3, 0],
                     "active": i == 0,
                     "set": {"Rigidbody.isKinematic": True, "CarSystem.enabled": False,
                             "CarInput.enabled": False, "TouchInput.enabled": False,
                             "Health.enabled": False, "AudioSource.enabled": False}})
    stand = {"name": "Stand", "components": [
        {"type": "MeshRenderer", "mesh": {"kind": "cylinder", "radius": 3.4, "height": 0.5,
                                          "segments": 48},
         "material": {"shader": "lit", "color": [0.78, 0.78, 0.8]}, "isStatic": True},
        {"type": "BoxCollider", "size": [6, 0.5, 6], "center": [0, 0, 0]}],
        "position": [0, 0.25, 0], "children": [
        {"name": "LookPoint", "position": [0, 0.75, 0]},
        {"name": "Pivot", "position": [0, 0.8, 0], "rotation": [14, 200, 0], "components": [
            {"type": "CameraRotateMainMenu", "CameraMovementSpeed": 4},
            {"type": "CameraRotation", "xAngle": 200, "yAngle": 14, "ySpeed": 1,
             "yMinLimit": 2, "yMaxLimit": 45, "CanRotate": False}],
         "children": [{"name": "Menu View", "position": [2.2, 0.2, -8.6], "components": [
             {"type": "VirtualCamera", "lookAt": "#Stand/LookPoint", "followOffset": [0, 0, 0],
              "binding": "World", "positionDamping": 0, "rotationDamping": 0,
              "fieldOfView": 42, "priority": 10}]}]},
    ] + cars}
    loader = {"name": "Cars", "components": [
        {"type": "CarLoader", "MainMenu": True, "ChoosedVehicleNumber": 0,
         "vehicles": [{"Name": n, "Number": i, "Car": f"#Stand/Car {i}",
                       "CamLookPoint": f"#Stand/Car {i}/CameraLookAt"}
                      for i, n in enumerate(c[0] for c in CARS)]}]}
    camera = {"name": "Main Camera", "position": [0, 2.5, -9], "components": [
        {"type": "Camera", "fieldOfView": 42, "nearClipPlane": 0.3, "farClipPlane": 600,
         "depth": 0, "fogStart": 60, "fogEnd": 380},
        {"type": "CameraBrain", "blendTime": 0}]}
    return objs + [stand, loader, camera]


def scene():
    loading = [{"template": "UI/Loading"}, {"template": "UI/LoadingScreenStatic"}]
    return {"objects": world() + [canvas()] + loading}


def portrait(car, yaw):
    """The stand alone with one car, seen from a fixed angle: the car pictures."""
    objs = [o for o in world() if o.get("name") not in ("Cars",) and "template" not in o]
    for o in objs:
        if o.get("name") == "Stand":
            for c in o["children"]:
                if c.get("name", "").startswith("Car "):
                    c["active"] = c["name"] == f"Car {car}"
                if c.get("name") == "Pivot":
                    c["components"] = []
                    c["rotation"] = [12, yaw, 0]
    return {"objects": objs}


def dump(value):
    return json.dumps(value, indent=1, ensure_ascii=False) + "\n"


def outputs():
    return {
        os.path.join(ASSETS, "scenes", "MainMenu.json"): dump(scene()),
        os.path.join(ASSETS, "Resources", "Menus", "LevelButton.json"): dump(level_button_template()),
        os.path.join(ASSETS, "Resources", "Menus", "StatsRow.json"): dump(stats_row_template()),
    }


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--portrait":
        sys.stdout.write(dump(portrait(int(sys.argv[2]), float(sys.argv[3]))))
        return 0
    return write_or_check(outputs(), "--check" in sys.argv[1:])


def write_or_check(files, check):
    """Writes each file whose text differs (or, with check, lists them and returns 1)."""
    stale = []
    for path, content in files.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == content:
            continue
        stale.append(path)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
    if check and stale:
        print("out of date:", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
