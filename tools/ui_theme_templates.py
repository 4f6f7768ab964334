#!/usr/bin/env python3
"""Writes the interface theme's templates (assets/Resources/UI/Theme/*.json) and the
ThemeSample scene from one table, so every panel and button shares the same shapes.
Colours are theme names ("@accent"), resolved from assets/ui/theme.json at load.
    python3 tools/ui_theme_templates.py
"""
import json
import os

HERE = os.path.join(os.path.dirname(__file__), "..", "assets")


def shape(radius, outline=0, shade=0.2, size=64):
    return {"procedural": "roundedRect", "size": size, "radius": radius, "outline": outline,
            "fill": [1, 1, 1, 1], "outlineColor": [1, 1, 1, 0.35], "shade": shade}


def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def sliced(colour, radius, outline=0, shade=0.2, raycast=True, scale=1.0):
    return {"type": "Image", "color": colour, "sprite": shape(radius, outline, shade),
            "border": [radius + 1] * 4, "borderScale": scale, "raycastTarget": raycast}


def label(text, size, colour="@text", face="display", align="MiddleCenter", stretch=True):
    return {"name": "Label", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)) if stretch else rect(),
        {"type": "Text", "text": text, "fontSize": size, "font": face, "color": colour,
         "alignment": align, "raycastTarget": False}]}


def shadow(radius):
    return {"name": "Shadow", "components": [
        rect((0, 0), (1, 1), (0, -8), (8, 8)), sliced("@shade", radius + 4, 0, 0, False)]}


def button(name, text, fill, size=(460, 120), text_colour="@textDark"):
    tints = {"normalColor": [1, 1, 1, 1], "highlightedColor": [1.0, 0.96, 0.9, 1],
             "pressedColor": [0.8, 0.76, 0.7, 1], "disabledColor": [0.6, 0.6, 0.6, 0.5]}
    return {"name": name, "components": [
        rect(size=size), sliced(fill, 28, 2, 0.35),
        {"type": "Button", "colors": tints}],
        "children": [label(text, 46, text_colour)]}


TEMPLATES = {
    # A dark glass panel with a thin light rim: the ground of every screen and card.
    "Panel": {"name": "Panel", "components": [rect(size=(900, 600)), sliced("@ink", 28, 2, 0.1)]},
    # The main call to action (amber), and the quieter one (sky blue).
    "Button": button("Button", "PLAY", "@accent"),
    "SecondaryButton": button("SecondaryButton", "SETTINGS", "@sky", text_colour="@text"),
    # A round button with an icon glyph of the icon face ("\uf04c" pause, "\uf013" settings).
    "IconButton": {"name": "IconButton", "components": [
        rect(size=(120, 120)), sliced("@inkSoft", 31, 2, 0.2, True, 60 / 32),
        {"type": "Button"}],
        "children": [label("\uf04c", 52, "@text", "icons")]},
    # A heading in the display face.
    "Title": {"name": "Title", "components": [
        rect(size=(1200, 140)),
        {"type": "Text", "text": "FLIPDRIVE", "fontSize": 96, "font": "display", "color": "@text",
         "alignment": "MiddleCenter", "raycastTarget": False}]},
    # A horizontal bar with a fill (health, progress): set the Fill's anchorMax.x to 0..1.
    "Bar": {"name": "Bar", "components": [rect(size=(420, 36)), sliced("@trough", 16, 2, 0.0, False)],
            "children": [{"name": "Fill", "components": [
                rect((0, 0), (0.75, 1), (0, 0), (-8, -8)), sliced("@health", 12, 0, 0.3, False)]}]},
}


def scene():
    def at(template, name, pos, **over):
        o = {"template": "UI/Theme/" + template, "name": name,
             "set": {"RectTransform.anchoredPosition": list(pos)}}
        o["set"].update(over)
        return o
    backdrop = {"name": "Backdrop", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Image", "color": [0.33, 0.55, 0.82, 1], "raycastTarget": False}]}
    return {"objects": [
        {"name": "Main Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor",
                                                "backgroundColor": [0.3, 0.5, 0.8, 1]}]},
        {"name": "Canvas", "components": [
            {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}],
         "children": [
            backdrop,
            at("Panel", "Panel", (0, -40)),
            at("Title", "Title", (0, 390)),
            at("Button", "Play", (0, 60)),
            at("SecondaryButton", "Settings", (0, -100)),
            at("Bar", "Health", (0, -240)),
            at("IconButton", "Pause", (880, 460)),
        ]}]}


if __name__ == "__main__":
    for name, t in TEMPLATES.items():
        with open(os.path.join(HERE, "Resources", "UI", "Theme", name + ".json"), "w") as f:
            f.write(json.dumps(t, indent=1, ensure_ascii=True))
    with open(os.path.join(HERE, "scenes", "ThemeSample.json"), "w") as f:
        f.write(json.dumps(scene(), indent=1))
