#!/usr/bin/env python3
"""Writes assets/Resources/UI/DrivingHud.json, the in-level driving screen: pause button,
health bar, speedometer (needle, number, gear), stunt and reward captions on a panel,
achievement card, damage label and, on touch screens, the dashboard buttons.

Colours are the theme's names ("@accent", resolved from assets/ui/theme.json at load) and
sizes are the theme's canvas units (a 1920x1080 reference, scaled to the screen's height),
so the screen reads the same on a phone as on a desktop. Every piece is anchored inside the
screen's safe area (SafeAreaAnchors) and kept out of the touch controls' corners:

    +-----------------------------------------------------------------+
    | [||] HEALTH ======                           now playing     (G)  |
    |      Level 12                                              [E]  |
    |  achievement card                                          [L]  |
    |                 +--------- Back flip ---------+            [H]  |
    |                 |      +10 coins  +5 XP       |            [B]  |
    |                 +-----------------------------+                 |
    |  steering                                          handbrake    |
    |  (touch)                   ( speed )             brake  gas     |
    +-----------------------------------------------------------------+

The level's name is the level canvas's "LevelText" (the level flow finds it by that name),
placed under the health bar in the same units. Run after changing a value: python3 tools/driving_hud.py (--check: only compare)"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
THEME = json.load(open(os.path.join(ROOT, "assets", "ui", "theme.json")))["sizes"]

M = THEME["margin"]  # 40: the gap to the safe area's edges
LAYOUT = {
    "pause": (M, -M, 110),                          # top left, a round button
    "health": (M + 110 + 24, -M - 12, 460, 44),     # beside the pause button
    "card": (M, -M - 110 - 110, 560, 130),          # under the level name
    "caption": (0, -340, 700, 140),                 # top centre, under the card's row
    "dial": (0, 20, 300),                           # bottom centre, between the pedals
    # A column on the right edge between the handbrake (its top 470 up) and the gear toggle
    # (its bottom 180 down); the music player's now-playing card pops in left of the gear.
    "dash": (-M, 490, 124, 84, 96),
}
SIZES = {
    "health_caption": THEME["caption"],  # 28
    "speed": THEME["hudValue"],          # 72
    "gear": 48,
    "unit": 24,
    "tick": 22,
    "stunt": THEME["heading"],           # 60
    "reward": THEME["body"],             # 36
    "damage": 56,
    "card_name": THEME["caption"],
    "card_text": THEME["body"],
    "icon": 44,
    "dash_icon": 34,
    "dash_label": 18,
}

KPH_PER_DEGREE = 2.08  # the needle turns one degree clockwise per 2.08 km/h
DIAL_TOP = 240         # km/h of the last mark
# 0 km/h points this many degrees anticlockwise from straight up, so that the marks from 0
# to DIAL_TOP fan out evenly over the top of the dial.
NEEDLE_ZERO = round(DIAL_TOP / KPH_PER_DEGREE / 2, 2)
ICONS = {"pause": "\uf04c", "Light": "\uf0eb", "HighBeemFlash": "\uf0e7", "Horn": "\uf0a1",
         "Engine": "\uf011"}


def rect(anchor_min, anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min),
         "anchorMax": list(anchor_max or anchor_min)}
    if tuple(pivot) != (0.5, 0.5):  # the centre is the default
        r["pivot"] = list(pivot)
    if any(pos):
        r["anchoredPosition"] = [round(v, 1) for v in pos]
    r["sizeDelta"] = [round(v, 1) for v in size]
    return r


def fill(inset=0):
    return rect((0, 0), (1, 1), size=(-inset, -inset))


def shape(radius, outline=0, shade=0.2):
    return {"procedural": "roundedRect", "size": 64, "radius": radius, "outline": outline,
            "fill": [1, 1, 1, 1], "outlineColor": [1, 1, 1, 0.4], "shade": shade}


def panel(colour, radius, outline=2, shade=0.2, scale=1.0, raycast=False):
    """A sliced rounded rectangle of the theme (corners of `radius` x `scale` units)."""
    return {"type": "Image", "color": colour, "raycastTarget": raycast,
            "sprite": shape(radius, outline, shade), "border": [radius + 1] * 4,
            "borderScale": scale}


def image(colour):
    return {"type": "Image", "color": colour, "raycastTarget": False}


def text(s, size, colour, align="MiddleCenter", face="display"):
    return {"type": "Text", "text": s, "fontSize": size, "color": colour, "alignment": align,
            "font": face, "raycastTarget": False}


def safe():
    return {"type": "SafeAreaAnchors"}


def pause_button():
    x, y, size = LAYOUT["pause"]
    path = "#DrivingHud/Pause Button"
    return {"name": "Pause Button", "components": [
        rect((0, 1), pivot=(0, 1), pos=(x, y), size=(size, size)), safe(),
        panel("@inkSoft", 31, 2, 0.2, size / 2 / 32, True),
        {"type": "Button", "onClick": [{"target": path, "component": "PauseButton",
                                        "method": "Press"}]},
        {"type": "PauseButton"}],
        "children": [{"name": "Icon", "components": [
            fill(), text(ICONS["pause"], SIZES["icon"], "@text", face="icons")]}]}


def health_bar():
    x, y, w, h = LAYOUT["health"]
    return {"name": "Health Bar", "components": [
        rect((0, 1), pivot=(0, 1), pos=(x, y), size=(w, h)), safe(),
        panel("@trough", 15, 2, 0.25),
        {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 100, "value": 100,
         "fillRect": "#DrivingHud/Health Bar/Area/Fill"},
        {"type": "HealthBarTint", "Fill": "#DrivingHud/Health Bar/Area/Fill", "Healthy": "@health",
         "Low": "@healthLow", "LowFraction": 0.35}],
        "children": [
            {"name": "Area", "components": [fill(8)],
             "children": [{"name": "Fill", "components": [
                 rect((0, 0), (0, 1), size=(0, 0)), panel("@health", 12, 0, 0.35, 0.9)]}]},
            {"name": "Caption", "components": [
                rect((0, 0), (1, 1), size=(-32, 0)),
                text("HEALTH", SIZES["health_caption"], "@text", "MiddleLeft")]}]}


def damage_label():
    return {"name": "Damage Label", "active": False, "components": [
        rect((0, 0), size=(320, 80)),
        text("-0.0%", SIZES["damage"], "@stop"),
        {"type": "ObjectFollower", "Offset": [0, 1.0, 0]}]}


def speedometer():
    _, y, size = LAYOUT["dial"]
    r = size * 0.42
    cx, cy = 0, -size * 0.04  # the needle's hub, from the dial's centre
    children = []
    for kph in range(0, DIAL_TOP + 1, 40):
        a = math.radians(NEEDLE_ZERO - kph / KPH_PER_DEGREE)
        # Angles anticlockwise from up: x = -sin, y = cos.
        x, yy = -math.sin(a) * r * 0.93, math.cos(a) * r * 0.93
        children.append({"name": "Tick %d" % kph, "components": [
            rect((0.5, 0.5), pos=(cx + x, cy + yy), size=(60, 28)),
            text(str(kph), SIZES["tick"], "@textMuted")]})
    children.append({"name": "Needle", "components": [rect((0.5, 0.5), pos=(cx, cy), size=(0, 0))],
                     "children": [{"name": "Bar", "rotation": [0, 0, NEEDLE_ZERO], "components": [
                         rect((0.5, 0.5), size=(0, 0))],
                         "children": [{"name": "Blade", "components": [
                             rect((0.5, 0.5), pivot=(0.5, 0), size=(8, r * 0.8)),
                             image("@accent")]}]}]})
    children.append({"name": "Hub", "components": [
        rect((0.5, 0.5), pos=(cx, cy), size=(28, 28)), panel("@accent", 31, 0, 0.3, 14 / 32)]})
    children.append({"name": "Speed", "components": [
        rect((0.5, 0.5), pos=(0, cy - size * 0.2), size=(200, 84)),
        text("0", SIZES["speed"], "@text")]})
    children.append({"name": "Unit", "components": [
        rect((0.5, 0.5), pos=(0, cy - size * 0.34), size=(120, 30)),
        text("km/h", SIZES["unit"], "@textMuted")]})
    children.append({"name": "Gear", "components": [
        rect((0.5, 0.5), pos=(size * 0.3, cy - size * 0.3), size=(64, 64)),
        text("N", SIZES["gear"], "@gold")]})
    return {"name": "Speedometer", "components": [
        rect((0.5, 0), pivot=(0.5, 0), pos=(0, y), size=(size, size)), safe(),
        panel("@ink", 31, 2, 0.15, size / 2 / 32),
        {"type": "Speedometer", "SpeedText": "#DrivingHud/Speedometer/Speed",
         "GearText": "#DrivingHud/Speedometer/Gear",
         "SpeedArrow": "#DrivingHud/Speedometer/Needle"}],
        "children": children}


def stunt_caption():
    x, y, w, h = LAYOUT["caption"]
    base = "#DrivingHud/Stunt Caption/Panel/"
    return {"name": "Stunt Caption", "components": [
        rect((0.5, 1), pivot=(0.5, 1), pos=(x, y), size=(w, h)), safe(),
        {"type": "StuntCaption", "Caption": base + "Label", "Reward": base + "Reward",
         "Panel": "#DrivingHud/Stunt Caption/Panel", "ShowSeconds": 2}],
        "children": [{"name": "Panel", "active": False, "components": [
            fill(), panel("@ink", 28, 2, 0.1)],
            "children": [
                {"name": "Label", "active": False, "components": [
                    rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -10), size=(-40, 76)),
                    text("", SIZES["stunt"], "@gold")]},
                {"name": "Reward", "active": False, "components": [
                    rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 14), size=(-40, 48)),
                    text("", SIZES["reward"], "@text")]}]}]}


def achievement_card():
    x, y, w, h = LAYOUT["card"]
    return {"name": "Achievement Card", "scale": [0, 0, 1], "components": [
        rect((0, 1), pivot=(0, 1), pos=(x, y), size=(w, h)), safe(),
        panel("@ink", 28, 2, 0.1),
        {"type": "Animator", "unscaledTime": True, "defaultState": "RestState", "states": [
            {"name": "AchievementAppear", "clip": "animations/PopIn"},
            {"name": "RestState", "clip": "animations/NotificationHidden"}]}],
        "children": [
            {"name": "Accent", "components": [
                rect((0, 0), (0, 1), pivot=(0, 0.5), pos=(14, 0), size=(8, -36)), image("@accent")]},
            {"name": "Icon", "components": [
                rect((0, 0.5), pivot=(0, 0.5), pos=(36, 0), size=(84, 84)), image("@accent")]},
            {"name": "Name", "components": [
                rect((0, 1), (1, 1), pivot=(0, 1), pos=(136, -14), size=(-152, 34)),
                text("Player", SIZES["card_name"], "@textMuted", "UpperLeft")]},
            {"name": "Text", "components": [
                rect((0, 0), (1, 1), pivot=(0, 0), pos=(136, 14), size=(-152, -56)),
                text("", SIZES["card_text"], "@text", "UpperLeft", "bodyBold")]}]}


def dashboard_buttons():
    # Touch screens: the dashboard's named buttons as on-screen controls, a column on the
    # right edge, the light switch at the top.
    x, y, w, h, step = LAYOUT["dash"]
    buttons = []
    for i, (name, label) in enumerate((("Light", "LIGHT"), ("HighBeemFlash", "BEAM"),
                                       ("Horn", "HORN"), ("Engine", "ENGINE"))):
        path = "#DrivingHud/Dashboard/" + name
        buttons.append({"name": name, "components": [
            rect((1, 0), pivot=(1, 0), pos=(x, y + (3 - i) * step), size=(w, h)),
            panel("@inkSoft", 20, 2, 0.2, 1.0, True),
            {"type": "VirtualButton", "ButtonName": name},
            {"type": "EventTrigger", "triggers": [
                {"eventID": "PointerDown", "callback": [
                    {"target": path, "component": "VirtualButton", "method": "Press"}]},
                {"eventID": "PointerUp", "callback": [
                    {"target": path, "component": "VirtualButton", "method": "Release"}]}]}],
            "children": [
                {"name": "Icon", "components": [
                    rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -6), size=(0, 48)),
                    text(ICONS[name], SIZES["dash_icon"], "@text", face="icons")]},
                {"name": "Label", "components": [
                    rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 6), size=(0, 26)),
                    text(label, SIZES["dash_label"], "@textMuted")]}]})
    return {"name": "Dashboard", "components": [fill(), safe(), {"type": "TouchOnly"}],
            "children": buttons}


def hud():
    # Under the level canvas (sorting order 10): its fade-in, pause menu and end screens
    # cover the driving screen.
    return {"name": "DrivingHud", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "sortingOrder": 5},
        {"type": "CarHud", "HealthBar": "#DrivingHud/Health Bar",
         "DamageLabel": "#DrivingHud/Damage Label"}],
        "children": [pause_button(), health_bar(), speedometer(), stunt_caption(),
                     achievement_card(), dashboard_buttons(), damage_label()]}


def dumps(value, indent=0, width=150):
    """JSON with one line for whatever fits in `width` characters, nested otherwise."""
    flat = json.dumps(value)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 1, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 1, width).lstrip()
             for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    out = os.path.join(ROOT, "assets", "Resources", "UI", "DrivingHud.json")
    written = dumps(hud()) + "\n"
    if "--check" in sys.argv[1:]:
        with open(out, encoding="utf-8") as f:
            if f.read() != written:
                sys.exit(out + " is not what tools/driving_hud.py writes: run it")
        return
    with open(out, "w", encoding="utf-8") as f:
        f.write(written)


if __name__ == "__main__":
    main()
