#!/usr/bin/env python3
"""Dresses the screens shown over the driving view (pause, level complete, level failed and
the challenge's pause, round complete and game over), the two loading screens and the two
ad screens in the interface theme, in the files that hold them:

    assets/Resources/UI/LevelCanvas.json    the host scenes' canvas
    assets/scenes/Training1..3.json         the training scenes' own canvas ("Canvas")
    assets/scenes/Challenge.json            the challenge's canvas ("UI")
    assets/Resources/UI/Loading.json        the loading screen (picture, tip, progress)
    assets/Resources/UI/LoadingScreenStatic.json
    assets/Resources/Ads/AdsPlayer.json      the house ad
    assets/Resources/Ads/VideoAd.json        the full-screen ad

Only the look changes: sprites, colours, faces, sizes and the rectangles of the screens'
own parts, plus a card ("Panel") and a round badge ("Badge") behind each screen's parts and
an icon beside each button's caption. Names, captions, paths and wiring stay as they are,
so the level flow and the scripts address the same objects. The dressing is worked out
from the parts a screen has, so running the tool again changes nothing.

    python3 tools/level_screens.py          # rewrite the files
    python3 tools/level_screens.py --check  # exit 1 when the files are out of date
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import main_menu_scene as menu  # noqa: E402  (the menu's theme helpers)
import ui_theme_templates as theme  # noqa: E402

ASSETS = menu.ASSETS
S = menu.STYLE
G = dict(menu.GLYPH, home="\uf015", restart="\uf01e", trophy="\uf091", warning="\uf071",
         pause="\uf04c", forward="\uf04e")

# What each screen is, by object name: its badge glyph and colour, its title colour.
SCREENS = {
    "PauseMenu": ("pause", S["accent"], S["text"]),
    "PauseScreen": ("pause", S["accent"], S["text"]),
    "FinishedScreen": ("trophy", S["gold"], S["gold"]),
    "FinishScreen": ("trophy", S["gold"], S["gold"]),
    "FailedScreen": ("warning", S["danger"], S["danger"]),
    "GameOverScreen": ("warning", S["danger"], S["danger"]),
}
# The icon of a button, by the first word of its caption.
BUTTON_GLYPHS = {"RESUME": "play", "RESTART": "restart", "RETRY": "restart", "MAIN": "home",
                 "NEXT": "forward"}

CARD_W, BUTTON_W, BUTTON_H, BUTTON_GAP = 640, 500, 104, 18
TITLE_H, REWARD_H, WALLET_H = 110, 72, 56
BADGE = 150


def comp(n, kind):
    for c in n.get("components", []):
        if c.get("type") == kind:
            return c
    return None


def child(n, name):
    for c in n.get("children", []):
        if c.get("name") == name:
            return c
    return None


def set_rect(n, amin, amax, pivot, pos, size):
    r = comp(n, "RectTransform")
    r.clear()
    r.update(menu.rt(amin, amax, pivot, pos, size))


def set_text(n, size, colour, face, align="MiddleCenter"):
    t = comp(n, "Text")
    t.update({"fontSize": size, "color": colour, "font": face, "alignment": align})
    for k in ("resizeTextForBestFit", "resizeTextMinSize", "resizeTextMaxSize"):
        t.pop(k, None)
    return t


def face(n, colour, **kw):
    """The Image of `n` becomes the theme's rounded shape in `colour`."""
    img = comp(n, "Image")
    raycast = img.get("raycastTarget", True)
    img.clear()
    img.update(menu.rounded(colour, raycast, **kw))


def dress_button(b, primary):
    h = BUTTON_H
    colour = S["accent"] if primary else S["quiet"]
    ink = S["accentText"] if primary else S["text"]
    face(b, colour)
    comp(b, "Button")["colors"] = menu.button_comp([])["colors"]
    caption = child(b, "Caption")
    words = comp(caption, "Text")["text"].split()
    glyph = G[BUTTON_GLYPHS.get(words[0] if words else "", "play")]
    b["children"] = [c for c in b["children"] if c.get("name") != "Icon"]
    size = S["button_font"] - 6
    glyph_w, gap = int(h * 0.42), 16
    text_w = min(menu.caption_width(comp(caption, "Text")["text"], size),
                 BUTTON_W - glyph_w - gap - 40)
    left = (BUTTON_W - glyph_w - gap - text_w) / 2
    b["children"].insert(0, menu.icon(glyph, menu.rt((0, 0), (0, 1), (0, 0.5), (left, 0),
                                                     (glyph_w, 0)), int(h * 0.38), ink))
    set_rect(caption, (0, 0), (1, 1), (0, 0.5), (left + glyph_w + gap, 0),
             (-(left + glyph_w + gap) + 4, -16))
    t = set_text(caption, size, ink, "display", "MiddleLeft")
    t.update({"resizeTextForBestFit": True, "resizeTextMinSize": size // 2,
              "resizeTextMaxSize": size})


def dress_screen(screen, glyph, badge_colour, title_colour):
    comp(screen, "Image").update({"color": S["backdrop"]})
    kids = [c for c in screen.get("children", [])
            if c.get("name") not in ("Shadow", "Panel", "Badge")]
    buttons = [c for c in kids if comp(c, "Button")]
    title, reward = child(screen, "Title"), child(screen, "Reward")
    wallet, coins, keys = child(screen, "Wallet"), child(screen, "Coins"), child(screen, "Keys")

    # The card's rows from the top: badge room, title, reward, wallet, the buttons.
    rows = [("pad", 70), ("title", TITLE_H)]
    if reward:
        rows.append(("reward", REWARD_H))
    if wallet or coins:
        rows.append(("wallet", WALLET_H))
    rows.append(("pad", 24))
    for i, _ in enumerate(buttons):
        rows.append((i, BUTTON_H))
        if i + 1 < len(buttons):
            rows.append(("pad", BUTTON_GAP))
    rows.append(("pad", 48))
    height = sum(h for _, h in rows)
    top = height / 2 - 20  # the card sits a little low, so the badge stays on screen
    y, at = top, {}
    for key, h in rows:
        at[key] = y - h / 2
        y -= h

    if title:
        set_rect(title, (0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, at["title"]), (CARD_W - 40, TITLE_H))
        t = set_text(title, S["title"] - 14, title_colour, "display")
        t.update({"resizeTextForBestFit": True, "resizeTextMinSize": 40,
                  "resizeTextMaxSize": S["title"] - 14})
    if reward:
        set_rect(reward, (0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, at["reward"]),
                 (CARD_W - 40, REWARD_H))
        set_text(reward, S["heading"] - 8, S["gold"], "display")
    if wallet:
        set_rect(wallet, (0.5, 0.5), (0.5, 0.5), (1, 0.5), (-8, at["wallet"]), (260, WALLET_H))
        set_text(wallet, S["body"], S["muted"], "display", "MiddleRight")
    if coins:
        set_rect(coins, (0.5, 0.5), (0.5, 0.5), (0, 0.5), (8, at["wallet"]), (260, WALLET_H))
        set_text(coins, S["body"] + 6, S["gold"], "display", "MiddleLeft")
    for i, b in enumerate(buttons):
        set_rect(b, (0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, at[i]), (BUTTON_W, BUTTON_H))
        dress_button(b, i == 0)
    if keys:
        set_rect(keys, (0.5, 0), (0.5, 0), (0.5, 0), (0, S["margin"]), (1400, 48))
        set_text(keys, S["small"], S["muted"], "body")

    centre = top - height / 2
    panel = menu.node("Panel", [menu.rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, centre),
                                        (CARD_W, height)),
                                menu.rounded(S["panel"], True, shade=0.1)])
    badge = menu.node("Badge", [menu.rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, top),
                                        (BADGE, BADGE)),
                                menu.rounded("@inkSolid", False, height=BADGE, outline=3)],
                      [menu.icon(G[glyph], menu.fill(), int(BADGE * 0.42), badge_colour)])
    shadow = menu.drop_shadow("Shadow", menu.rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, centre),
                                                (CARD_W, height)), offset=14)
    screen["children"] = [shadow, panel, badge] + kids


# The in-level screens draw above the driving HUD (whose canvas sorts at 5), so an end
# screen that comes without hiding the HUD (a fall) is not covered by it; the loading
# screens (50, 60) and the ads (90, 100) stay above them.
SCREENS_ORDER = 10


def dress_canvas(root):
    comp(root, "Canvas")["sortingOrder"] = SCREENS_ORDER
    for c in root.get("children", []):
        kind = SCREENS.get(c.get("name"))
        if kind and comp(c, "Image"):
            dress_screen(c, *kind)


def dress_loading(root):
    screen = child(root, "LoadingScreen")
    comp(screen, "Image")["color"] = "@inkSolid"
    shade = child(screen, "Shade")
    set_rect(shade, (0.5, 0), (0.5, 0), (0.5, 0), (0, S["margin"]), (1400, 270))
    face(shade, S["panel"], shade=0.1)
    title = child(screen, "Title")
    set_rect(title, (0.5, 0), (0.5, 0), (0.5, 0), (0, 200), (1300, 90))
    set_text(title, S["heading"] + 6, S["text"], "display")
    tip = child(screen, "Tip")
    set_rect(tip, (0.5, 0), (0.5, 0), (0.5, 0), (0, 126), (1300, 56))
    t = set_text(tip, S["body"] - 2, S["muted"], "body")
    t.update({"resizeTextForBestFit": True, "resizeTextMinSize": 20, "resizeTextMaxSize": S["body"] - 2})
    bar = child(screen, "Bar")
    set_rect(bar, (0.5, 0), (0.5, 0), (0.5, 0), (0, 74), (1200, 24))
    face(bar, S["track"], height=24, outline=0)
    fill = child(bar, "Fill")
    face(fill, S["accent"], height=24, outline=0)
    screen["children"] = [c for c in screen["children"] if c.get("name") != "Logo"]
    screen["children"].append(menu.node("Logo", [
        menu.rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -S["margin"]), (1200, 120)),
        menu.text("FLIPDRIVE", S["title"], S["accent"], face="display")]))


def dress_static(root):
    comp(child(root, "Backdrop"), "Image")["color"] = "@inkSolid"
    caption = child(root, "Caption")
    set_text(caption, S["heading"] + 6, S["text"], "display")
    root["children"] = [c for c in root["children"] if c.get("name") != "Logo"]
    root["children"].append(menu.node("Logo", [
        menu.rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 110), (1200, 120)),
        menu.text("FLIPDRIVE", S["title"], S["accent"], face="display")]))


def close_button(b):
    """A round close button with the icon face's cross (its caption object keeps its name)."""
    size = comp(b, "RectTransform")["sizeDelta"][1]
    face(b, S["quiet"], height=size)
    comp(b, "Button")["colors"] = menu.button_comp([])["colors"]
    x = child(b, "X")
    t = set_text(x, int(size * 0.42), S["text"], "icons")
    t["text"] = "\uf00d"


def dress_house_ad(root):
    frame = child(child(root, "HouseAd"), "Frame")
    comp(child(child(root, "HouseAd"), "Shade"), "Image")["color"] = S["backdrop"]
    face(frame, "@inkSolid", shade=0.1)
    set_text(child(frame, "Loading"), S["heading"] - 10, S["muted"], "display")
    set_text(child(frame, "Hint"), S["body"], S["text"], "display")
    close = child(frame, "Close")
    r = comp(close, "RectTransform")
    r.update({"pivot": [0.5, 0.5], "anchoredPosition": [-12, -12]})
    close_button(close)


def dress_video_ad(root):
    close_button(child(root, "Close"))
    set_text(child(root, "Countdown"), S["body"] + 6, S["text"], "display", "MiddleRight")
    card = child(root, "Card")
    brand, line = child(card, "Brand"), child(card, "Line")
    comp(brand, "Text")["font"] = "display"
    comp(line, "Text")["font"] = "display"
    band = child(root, "TitleBand")
    set_text(child(band, "Title"), S["heading"], S["text"], "display")
    badge = child(root, "TestBadge")
    face(badge, S["gold"], height=comp(badge, "RectTransform")["sizeDelta"][1])
    set_text(child(badge, "Caption"), S["body"] + 4, S["accentText"], "display")


def scene_object(name):
    def pick(doc):
        for o in doc.get("objects", []):
            if o.get("name") == name:
                return o
        raise KeyError(name)
    return pick


TARGETS = [
    (("Resources", "UI", "LevelCanvas.json"), lambda d: d, dress_canvas),
    (("scenes", "Training1.json"), scene_object("Canvas"), dress_canvas),
    (("scenes", "Training2.json"), scene_object("Canvas"), dress_canvas),
    (("scenes", "Training3.json"), scene_object("Canvas"), dress_canvas),
    (("scenes", "Challenge.json"), scene_object("UI"), dress_canvas),
    (("Resources", "UI", "Loading.json"), lambda d: d, dress_loading),
    (("Resources", "UI", "LoadingScreenStatic.json"), lambda d: d, dress_static),
    (("Resources", "Ads", "AdsPlayer.json"), lambda d: d, dress_house_ad),
    (("Resources", "Ads", "VideoAd.json"), lambda d: d, dress_video_ad),
]


def outputs():
    out = {}
    for parts, pick, dress in TARGETS:
        path = os.path.join(ASSETS, *parts)
        with open(path, encoding="utf-8") as f:
            raw = f.read()
        doc = json.loads(raw)
        dress(pick(doc))
        # Written as the game's other JSON, keeping whether the file ends in a line break.
        out[path] = json.dumps(doc, indent=1, ensure_ascii=True) + ("\n" if raw.endswith("\n") else "")
    return out


def main():
    return menu.write_or_check(outputs(), "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
