#!/usr/bin/env python3
"""Writes the TestTrack's scenery template (assets/Resources/Scenery/TestTrackScenery.json):
the hills, forests, rocks and bushes, and the track-side dressing (fences along the long
straight, grandstands with their crowds, tyre walls and chevron boards at the corners).
Everything is static, so the renderer merges it into a few batches per material.
    python3 tools/testtrack_scenery.py
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Scenery",
                   "TestTrackScenery.json")

HILLS = {"flatRadius": 720, "rise": 260, "outerRadius": 2100, "height": 140, "seed": 7}
WEST_LANE = [-140, -600, -62, 600]
AREAS_FAR = [[-650, -650, -62, 650], [110, -650, 650, 650], [-25, 110, 110, 650],
             [-25, -650, 110, -110]]
AVOID = [[-58, -640, -22, 640], [-25, -100, 95, 95]]
RING = [[-1500, -1500, 1500, -760], [-1500, 760, 1500, 1500], [-1500, -760, -760, 760],
        [760, -760, 1500, 760]]


def scatter(prop, count, seed, areas, lo=0.8, hi=1.3, on_hills=False):
    s = {"kind": "scatter", "prop": prop, "count": count, "seed": seed, "areas": areas,
         "avoid": AVOID, "minScale": lo, "maxScale": hi}
    if on_hills:
        s["terrain"] = HILLS
    return s


def obj(name, mesh, material, shadows=True, position=None, rotation=None, collider=None,
        min_quality=0):
    o = {"name": name}
    if position:
        o["position"] = position
    if rotation:
        o["rotation"] = rotation
    o["components"] = [{"type": "MeshRenderer", "mesh": mesh, "material": material,
                        "isStatic": True, "castShadows": shadows}]
    if min_quality:
        o["components"][0]["minQuality"] = min_quality
    if collider:
        o["components"].append({"type": "BoxCollider", "size": collider})
        o["tag"] = "Obstacle"
    return o


def box(size):
    return {"kind": "box", "size": size}


def fence(name, x, z0, z1):
    """Posts every 4 m and two rails, with one long collider."""
    length = z1 - z0
    o = obj(name, {"kind": "fence", "length": length, "height": 1.2, "spacing": 4},
            "materials/FenceRail", True, [x, 0, (z0 + z1) / 2], None, [0.3, 1.2, length])
    o["components"][1]["center"] = [0, 0.6, 0]
    return o


def stand(name, position, turn, length=24):
    """Four tiers of spectators under a roof on posts."""
    kids = []
    for t in range(4):
        kids.append(obj("Tier %d" % t, box([length, 0.55 + t * 0.55, 1.5]), "materials/Crowd", True,
                        [0, (0.55 + t * 0.55) / 2, -t * 1.5]))
    kids.append(obj("Back", box([length, 3.2, 0.3]), "materials/StandWall", True, [0, 1.6, -5.4]))
    kids.append(obj("Roof", box([length + 1, 0.2, 7.2]), "materials/StandRoof", True, [0, 4.9, -2.4]))
    for i, x in enumerate([-length / 2, 0, length / 2]):
        kids.append(obj("Pillar %d" % i, box([0.25, 4.8, 0.25]), "materials/FencePost", True,
                        [x, 2.4, -5.3]))
    return {"name": name, "position": position, "rotation": [0, turn, 0], "tag": "Obstacle",
            "components": [{"type": "BoxCollider", "size": [length, 3.2, 6.2], "center": [0, 1.6, -2.4]}],
            "children": kids}


def tyre_wall(name, position, turn, count=7):
    kids = [obj("Stack %d" % i, {"kind": "cylinder", "radius": 0.42, "height": 0.96, "segments": 12},
                "materials/Tyre", True, [(i - (count - 1) / 2) * 0.86, 0.48, 0]) for i in range(count)]
    return {"name": name, "position": position, "rotation": [0, turn, 0], "tag": "Obstacle",
            "components": [{"type": "BoxCollider", "size": [count * 0.86, 0.96, 0.86], "center": [0, 0.48, 0]}],
            "children": kids}


def chevrons(name, position, turn):
    return {"name": name, "position": position, "rotation": [0, turn, 0], "children": [
        # Turned a quarter about z, so the texture's stripes run across the board.
        obj("Board", box([1.1, 6, 0.08]), "materials/Chevrons", True, [0, 1.35, 0], [0, 0, 90]),
        obj("Leg L", box([0.1, 0.9, 0.1]), "materials/FencePost", True, [-2.6, 0.45, 0]),
        obj("Leg R", box([0.1, 0.9, 0.1]), "materials/FencePost", True, [2.6, 0.45, 0])]}


def main():
    kids = [
        obj("Hills", dict(kind="terrain", rings=30, segments=180, **HILLS), "materials/Hillside", False),
        obj("Lane Pines", scatter("pine", 260, 11, [WEST_LANE], 0.9, 1.5), "materials/PineNeedles"),
        obj("Lane Pine Trunks", scatter("pineTrunk", 260, 11, [WEST_LANE], 0.9, 1.5), "materials/Bark"),
        # The dressing thins out on the lower quality levels (minQuality: the lowest level
        # index that draws a layer) and thickens on the higher ones.
        obj("Pines", scatter("pine", 240, 12, AREAS_FAR, 0.9, 1.6), "materials/PineNeedles"),
        obj("Pine Trunks", scatter("pineTrunk", 240, 12, AREAS_FAR, 0.9, 1.6), "materials/Bark"),
        obj("More Pines", scatter("pine", 180, 17, AREAS_FAR, 0.9, 1.6), "materials/PineNeedles",
            min_quality=2),
        obj("More Pine Trunks", scatter("pineTrunk", 180, 17, AREAS_FAR, 0.9, 1.6), "materials/Bark",
            min_quality=2),
        obj("Broadleaves", scatter("round", 120, 13, AREAS_FAR, 0.8, 1.3), "materials/Leaves"),
        obj("Broadleaf Trunks", scatter("roundTrunk", 120, 13, AREAS_FAR, 0.8, 1.3), "materials/Bark"),
        obj("More Broadleaves", scatter("round", 100, 18, AREAS_FAR, 0.8, 1.3), "materials/Leaves",
            min_quality=2),
        obj("More Broadleaf Trunks", scatter("roundTrunk", 100, 18, AREAS_FAR, 0.8, 1.3),
            "materials/Bark", min_quality=2),
        obj("Hill Pines", scatter("pine", 300, 14, RING, 1.2, 2.0, True), "materials/PineNeedles", False,
            min_quality=1),
        obj("More Hill Pines", scatter("pine", 200, 19, RING, 1.2, 2.0, True), "materials/PineNeedles",
            False, min_quality=3),
        obj("Rocks", scatter("rock", 160, 15, AREAS_FAR + [WEST_LANE], 0.5, 1.6), "materials/Rock",
            min_quality=2),
        obj("Bushes", scatter("bush", 260, 16, AREAS_FAR + [WEST_LANE, [-22, -95, -8, 95]], 0.6, 1.3),
            "materials/Leaves", min_quality=1),
        # Only the high levels: a second broadleaf wood and meadow bushes nearer the track.
        obj("Extra Broadleaves", scatter("round", 160, 20, AREAS_FAR, 0.8, 1.4), "materials/Leaves",
            min_quality=4),
        obj("Extra Broadleaf Trunks", scatter("roundTrunk", 160, 20, AREAS_FAR, 0.8, 1.4),
            "materials/Bark", min_quality=4),
        obj("Meadow Bushes", scatter("bush", 220, 21, AREAS_FAR + [WEST_LANE], 0.5, 1.1),
            "materials/Leaves", min_quality=4),
        fence("Fence West", -56, -580, 580),
        fence("Fence East", -24, -580, -40),
        fence("Fence East North", -24, 40, 580),
        stand("Grandstand", [-19, 0, -18], 90),
        stand("Grandstand East", [84, 0, -5], -90, 20),
        tyre_wall("Tyres North", [-6, 0, 68], 35),
        tyre_wall("Tyres North East", [70, 0, 70], -40),
        tyre_wall("Tyres South East", [72, 0, -74], 40),
        tyre_wall("Tyres South", [2, 0, -80], -20),
        chevrons("Chevrons North", [-3, 0, 72], 30),
        chevrons("Chevrons South East", [75, 0, -70], 45),
        chevrons("Chevrons East", [80, 0, 56], -60),
    ]
    data = {"name": "Scenery", "components": [], "children": kids}
    with open(OUT, "w") as f:
        f.write(json.dumps(data, indent=1))


if __name__ == "__main__":
    main()
