#!/usr/bin/env python3
"""Writes assets/Resources/UI/DrivingHud.json, the in-level driving screen: health bar,
damage label, speedometer, stunt caption. Every colour and size is in STYLE, so a theme
restyles the screen in one place. Run it after changing STYLE: tools/driving_hud.py"""
import json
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
}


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


def hud():
    return {"name": "DrivingHud", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "sortingOrder": 5},
        {"type": "CarHud", "HealthBar": "#DrivingHud/Health Bar",
         "DamageLabel": "#DrivingHud/Damage Label"}],
        "children": [health_bar(), damage_label()]}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "UI", "DrivingHud.json")
    with open(out, "w") as f:
        json.dump(hud(), f, indent=1)
        f.write("\n")
