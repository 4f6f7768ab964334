#!/usr/bin/env python3
"""Writes assets/Resources/UI/DrivingHud.json, the in-level driving screen: health bar,
damage label, speedometer, stunt caption. Every colour and size is in STYLE, so a theme
restyles the screen in one place. Run it after changing STYLE: tools/driving_hud.py"""
import json
import math
import os

STYLE = {
    "panel": [0.06, 0.07, 0.09, 0.62],
    "text": [1, 1, 1, 0.95],
    "muted": [0.75, 0.78, 0.84, 0.9],
    "health_back": [0.16, 0.05, 0.05, 0.85],
    "health_fill": [0.25, 0.85, 0.35, 1],
    "damage": [1, 0.22, 0.15, 1],
    "font_caption": 22,
    "font_damage": 46,
    "health_size": [440, 30],
    "margin": 36,
    "dial": [0.06, 0.07, 0.09, 0.7],
    "dial_tick": [0.85, 0.87, 0.92, 0.9],
    "needle": [1, 0.32, 0.12, 1],
    "gear": [1, 0.78, 0.25, 1],
    "font_speed": 64,
    "font_unit": 20,
    "font_gear": 40,
    "font_tick": 20,
    "dial_size": 320,
    "caption": [1, 0.86, 0.3, 1],
    "caption_back": [0.06, 0.07, 0.09, 0.55],
    "font_stunt": 44,
    "card": [0.08, 0.09, 0.12, 0.88],
    "card_accent": [1, 0.78, 0.25, 1],
    "font_card_name": 22,
    "font_card_text": 30,
    "button": [0.1, 0.12, 0.16, 0.6],
    "font_button": 24,
}

KPH_PER_DEGREE = 2.08  # the needle turns one degree clockwise per 2.08 km/h
NEEDLE_ZERO = 90       # degrees anticlockwise from straight up where 0 km/h points


def rect(anchor_min, anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return rect((0, 0), (1, 1), size=(0, 0))


def image(color):
    return {"type": "Image", "color": color, "raycastTarget": False}


def text(s, size, color, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align,
            "raycastTarget": False}


def health_bar():
    m = STYLE["margin"]
    return {"name": "Health Bar", "components": [
        rect((0, 1), pivot=(0, 1), pos=(m, -m), size=STYLE["health_size"]),
        image(STYLE["health_back"]),
        {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 100, "value": 100,
         "fillRect": "#DrivingHud/Health Bar/Area/Fill"}],
        "children": [
            {"name": "Area", "components": [rect((0, 0), (1, 1), size=(-6, -6))],
             "children": [{"name": "Fill", "components": [rect((0, 0), (0, 1), size=(0, 0)),
                                                          image(STYLE["health_fill"])]}]},
            {"name": "Caption", "components": [
                rect((0, 0), (1, 1), size=(-24, 0)),
                text("HEALTH", STYLE["font_caption"], STYLE["text"], "MiddleLeft")]}]}


def damage_label():
    return {"name": "Damage Label", "active": False, "components": [
        rect((0, 0), size=(320, 80)),
        text("-0.0%", STYLE["font_damage"], STYLE["damage"]),
        {"type": "ObjectFollower", "Offset": [0, 1.0, 0]}]}


def speedometer():
    size = STYLE["dial_size"]
    r = size * 0.42
    cx, cy = 0, -size * 0.12  # the needle's hub, from the dial's centre
    children = []
    for kph in range(0, 241, 40):
        a = math.radians(NEEDLE_ZERO - kph / KPH_PER_DEGREE)
        # Angles anticlockwise from up: x = -sin, y = cos.
        x, y = -math.sin(a) * r, math.cos(a) * r
        children.append({"name": "Tick %d" % kph, "components": [
            rect((0.5, 0.5), pos=(cx + x * 0.95, cy + y * 0.95), size=(60, 28)),
            text(str(kph), STYLE["font_tick"], STYLE["dial_tick"])]})
    children.append({"name": "Needle", "components": [rect((0.5, 0.5), pos=(cx, cy), size=(0, 0))],
                     "children": [{"name": "Bar", "rotation": [0, 0, NEEDLE_ZERO], "components": [
                         rect((0.5, 0.5), size=(0, 0))],
                         "children": [{"name": "Blade", "components": [
                             rect((0.5, 0.5), pivot=(0.5, 0), pos=(0, 0), size=(8, r * 0.78)),
                             image(STYLE["needle"])]}]}]})
    children.append({"name": "Hub", "components": [rect((0.5, 0.5), pos=(cx, cy), size=(26, 26)),
                                                   image(STYLE["needle"])]})
    children.append({"name": "Speed", "components": [
        rect((0.5, 0.5), pos=(0, cy - size * 0.19), size=(220, 90)),
        text("0", STYLE["font_speed"], STYLE["text"])]})
    children.append({"name": "Unit", "components": [
        rect((0.5, 0.5), pos=(0, cy - size * 0.32), size=(120, 30)),
        text("km/h", STYLE["font_unit"], STYLE["muted"])]})
    children.append({"name": "Gear", "components": [
        rect((0.5, 0.5), pos=(size * 0.36, cy - size * 0.24), size=(60, 60)),
        text("N", STYLE["font_gear"], STYLE["gear"])]})
    return {"name": "Speedometer", "components": [
        rect((0.5, 0), pivot=(0.5, 0), pos=(0, STYLE["margin"] * 0.5), size=(size, size)),
        image(STYLE["dial"]),
        {"type": "Speedometer", "SpeedText": "#DrivingHud/Speedometer/Speed",
         "GearText": "#DrivingHud/Speedometer/Gear",
         "SpeedArrow": "#DrivingHud/Speedometer/Needle"}],
        "children": children}


def stunt_caption():
    return {"name": "Stunt Caption", "components": [
        rect((0.5, 1), pivot=(0.5, 1), pos=(0, -STYLE["margin"] * 3), size=(900, 80)),
        {"type": "StuntCaption", "Caption": "#DrivingHud/Stunt Caption/Label", "ShowSeconds": 2}],
        "children": [{"name": "Label", "active": False, "components": [
            rect((0, 0), (1, 1), size=(0, 0)),
            text("", STYLE["font_stunt"], STYLE["caption"])]}]}


def achievement_card():
    m = STYLE["margin"]
    return {"name": "Achievement Card", "scale": [0, 0, 1], "components": [
        rect((0, 1), pivot=(0, 1), pos=(m, -m * 2.6), size=(520, 120)),
        image(STYLE["card"]),
        {"type": "Animator", "unscaledTime": True, "defaultState": "RestState", "states": [
            {"name": "AchievementAppear", "clip": "animations/PopIn"},
            {"name": "RestState", "clip": "animations/NotificationHidden"}]}],
        "children": [
            {"name": "Accent", "components": [rect((0, 0), (0, 1), pivot=(0, 0.5), size=(10, 0)),
                                             image(STYLE["card_accent"])]},
            {"name": "Icon", "components": [rect((0, 0.5), pivot=(0, 0.5), pos=(26, 0), size=(84, 84)),
                                           image(STYLE["card_accent"])]},
            {"name": "Name", "components": [
                rect((0, 1), (1, 1), pivot=(0, 1), pos=(126, -12), size=(-140, 32)),
                text("Player", STYLE["font_card_name"], STYLE["muted"], "UpperLeft")]},
            {"name": "Text", "components": [
                rect((0, 0), (1, 1), pivot=(0, 0), pos=(126, 12), size=(-140, -50)),
                text("", STYLE["font_card_text"], STYLE["text"], "UpperLeft")]}]}


def dashboard_buttons():
    # Touch screens: the dashboard's named buttons as on-screen controls, top right under
    # the music card's place.
    m = STYLE["margin"]
    buttons = []
    for i, (name, label) in enumerate((("Light", "LIGHT"), ("HighBeemFlash", "BEAM"),
                                       ("Horn", "HORN"), ("Engine", "ENGINE"))):
        path = "#DrivingHud/Dashboard/" + name
        buttons.append({"name": name, "components": [
            rect((1, 1), pivot=(1, 1), pos=(-m - i * 150, -m * 5), size=(136, 64)),
            {"type": "Image", "color": STYLE["button"]},
            {"type": "VirtualButton", "ButtonName": name},
            {"type": "EventTrigger", "triggers": [
                {"eventID": "PointerDown", "callback": [
                    {"target": path, "component": "VirtualButton", "method": "Press"}]},
                {"eventID": "PointerUp", "callback": [
                    {"target": path, "component": "VirtualButton", "method": "Release"}]}]}],
            "children": [{"name": "Label", "components": [
                fill(), text(label, STYLE["font_button"], STYLE["text"])]}]})
    return {"name": "Dashboard", "components": [rect((0, 0), (1, 1), size=(0, 0)),
                                                {"type": "TouchOnly"}],
            "children": buttons}


def hud():
    return {"name": "DrivingHud", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "sortingOrder": 5},
        {"type": "CarHud", "HealthBar": "#DrivingHud/Health Bar",
         "DamageLabel": "#DrivingHud/Damage Label"}],
        "children": [health_bar(), speedometer(), stunt_caption(), achievement_card(),
                     dashboard_buttons(), damage_label()]}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "UI", "DrivingHud.json")
    with open(out, "w") as f:
        json.dump(hud(), f, indent=1)
        f.write("\n")
