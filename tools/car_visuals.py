#!/usr/bin/env python3
"""Writes the drawn parts of the three car templates (assets/Resources/Cars/*.json).

Only the visual children are touched: the lofted body, cabin glass and roof, bumpers,
grille, mirrors, tail pipe and lamp lenses. Colliders, wheels, tuning and everything the
other parts of the game add stay as they are. Shapes are written in car space (metres, y up,
z forward) and moved into each part's own frame here. Run it after changing a shape:
    python3 tools/car_visuals.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Cars")


def loft(sections, origin, arches=(), squareness=4.0, rings=48, around=28):
    oy, oz = origin[1], origin[2]
    spec = {"kind": "loft",
            "sections": [[round(z - oz, 3), round(b - oy, 3), round(t - oy, 3), hb, ht]
                         for z, b, t, hb, ht in sections],
            "squareness": squareness, "rings": rings, "around": around}
    if arches:
        spec["arches"] = [[round(z - oz, 3), round(y - oy, 3), r] for z, y, r in arches]
    return spec


def renderer(mesh, material, **extra):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material}
    c.update(extra)
    return c


def part(name, position, mesh, material, rotation=None, **extra):
    o = {"name": name, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["components"] = [renderer(mesh, material, **extra)]
    return o


def rbox(size, radius):
    return {"kind": "roundedBox", "size": size, "radius": radius}


CARS = {
    # A lively hot hatch: short nose, tall glasshouse, square tail.
    "Hatchback": {
        "paint": "materials/CarBody",
        "body": [[-1.97, 0.34, 0.86, 0.80, 0.74], [-1.90, 0.28, 0.93, 0.85, 0.80],
                 [-1.50, 0.27, 0.95, 0.86, 0.81], [0.70, 0.27, 0.92, 0.86, 0.81],
                 [1.50, 0.27, 0.84, 0.86, 0.80], [1.88, 0.29, 0.76, 0.83, 0.76],
                 [1.97, 0.36, 0.66, 0.76, 0.68]],
        "arches": [[1.25, 0.25, 0.41], [-1.25, 0.25, 0.41]],
        "squareness": 4.0,
        "cabin": [[-1.80, 0.88, 1.28, 0.80, 0.64], [-1.70, 0.88, 1.40, 0.80, 0.66],
                  [-0.20, 0.88, 1.44, 0.80, 0.67], [0.40, 0.88, 1.36, 0.80, 0.66],
                  [1.10, 0.88, 0.94, 0.81, 0.74]],
        "roof": [[-1.76, 1.31, 1.42, 0.71, 0.64], [-1.62, 1.33, 1.44, 0.71, 0.66],
                 [-0.20, 1.35, 1.47, 0.71, 0.67], [0.32, 1.31, 1.39, 0.70, 0.66]],
        "extra": [
            ("Bumper Front Trim", [0, 0.37, 1.90], rbox([1.72, 0.2, 0.24], 0.08), "materials/CarTrim"),
            ("Bumper Rear Trim", [0, 0.37, -1.90], rbox([1.74, 0.2, 0.24], 0.08), "materials/CarTrim"),
            ("Grille", [0, 0.5, 1.955], {"kind": "box", "size": [0.9, 0.12, 0.04]}, "materials/CarTrim"),
            ("Mirror L", [-0.9, 1.0, 0.8], rbox([0.14, 0.1, 0.16], 0.04), "materials/CarBody"),
            ("Mirror R", [0.9, 1.0, 0.8], rbox([0.14, 0.1, 0.16], 0.04), "materials/CarBody"),
        ],
        "pipe": [0.5, 0.36, -2.0],
        "lenses": {"BrakeLights": ([0, 0.76, -1.96], rbox([1.48, 0.12, 0.06], 0.03)),
                   "ReverseLights": ([0, 0.64, -1.965], rbox([0.7, 0.06, 0.05], 0.02)),
                   "HeadLightLenses": ([0, 0.58, 1.955], rbox([1.36, 0.1, 0.06], 0.03))},
    },
    # A tall, square off-roader on big tyres: upright glass, chunky bumpers, a spare wheel.
    "OffRoader": {
        "paint": "materials/OffRoaderBody",
        "body": [[-2.17, 0.62, 1.30, 0.92, 0.88], [-2.10, 0.55, 1.36, 0.96, 0.92],
                 [0.95, 0.55, 1.36, 0.96, 0.92], [1.85, 0.55, 1.28, 0.96, 0.92],
                 [2.12, 0.60, 1.22, 0.94, 0.88], [2.17, 0.66, 1.16, 0.88, 0.82]],
        "arches": [[1.4, 0.376, 0.53], [-1.4, 0.376, 0.53]],
        "squareness": 6.0,
        "cabin": [[-2.02, 1.28, 1.86, 0.90, 0.81], [0.70, 1.28, 1.90, 0.90, 0.81],
                  [1.15, 1.28, 1.36, 0.90, 0.86]],
        "roof": [[-2.04, 1.79, 1.95, 0.85, 0.80], [0.74, 1.80, 1.97, 0.85, 0.80]],
        "extra": [
            ("Bumper Front Trim", [0, 0.66, 2.15], rbox([2.0, 0.3, 0.3], 0.08), "materials/CarTrim"),
            ("Bumper Rear Trim", [0, 0.66, -2.15], rbox([2.0, 0.3, 0.3], 0.08), "materials/CarTrim"),
            ("Grille", [0, 1.0, 2.17], {"kind": "box", "size": [1.1, 0.2, 0.04]}, "materials/CarTrim"),
            ("Mirror L", [-1.0, 1.45, 1.0], rbox([0.14, 0.16, 0.2], 0.04), "materials/CarTrim"),
            ("Mirror R", [1.0, 1.45, 1.0], rbox([0.14, 0.16, 0.2], 0.04), "materials/CarTrim"),
            ("Spare Wheel", [0, 1.05, -2.3],
             {"kind": "wheel", "radius": 0.36, "width": 0.22, "rimRadius": 0.22, "part": "both"},
             "materials/Tyre", [0, 90, 0]),
        ],
        "pipe": [0.5, 0.62, -2.2],
        "lenses": {"BrakeLights": ([0, 1.1, -2.165], rbox([1.6, 0.12, 0.06], 0.03)),
                   "ReverseLights": ([0, 0.96, -2.17], rbox([0.9, 0.07, 0.05], 0.02)),
                   "HeadLightLenses": ([0, 1.06, 2.165], rbox([1.5, 0.12, 0.06], 0.03))},
        "roofRack": [0, 2.02, -0.6],
    },
    # A low wedge: long bonnet sloping to a thin nose, fastback glass, rear haunches, a wing.
    "SportsCar": {
        "paint": "materials/SportsBody",
        "body": [[-2.22, 0.32, 0.70, 0.86, 0.80], [-2.10, 0.27, 0.76, 0.92, 0.86],
                 [-1.40, 0.26, 0.79, 0.94, 0.86], [0.00, 0.26, 0.72, 0.92, 0.84],
                 [1.40, 0.26, 0.68, 0.93, 0.85], [2.05, 0.27, 0.50, 0.90, 0.80],
                 [2.22, 0.30, 0.42, 0.84, 0.74]],
        "arches": [[1.35, 0.28, 0.37], [-1.35, 0.28, 0.37]],
        "squareness": 3.5,
        "cabin": [[-1.60, 0.68, 0.84, 0.80, 0.62], [-0.60, 0.68, 1.06, 0.82, 0.62],
                  [0.10, 0.68, 1.04, 0.82, 0.62], [0.95, 0.68, 0.72, 0.84, 0.76]],
        "roof": [[-0.72, 0.97, 1.075, 0.66, 0.58], [0.12, 0.96, 1.055, 0.66, 0.58]],
        "extra": [
            ("Splitter", [0, 0.3, 2.12], rbox([1.8, 0.08, 0.26], 0.03), "materials/CarTrim"),
            ("Diffuser", [0, 0.33, -2.14], rbox([1.7, 0.16, 0.22], 0.05), "materials/CarTrim"),
            ("Mirror L", [-0.92, 0.82, 0.55], rbox([0.14, 0.08, 0.16], 0.04), "materials/SportsBody"),
            ("Mirror R", [0.92, 0.82, 0.55], rbox([0.14, 0.08, 0.16], 0.04), "materials/SportsBody"),
            ("Wing Strut L", [-0.55, 0.86, -2.0], {"kind": "box", "size": [0.05, 0.16, 0.2]}, "materials/CarTrim"),
            ("Wing Strut R", [0.55, 0.86, -2.0], {"kind": "box", "size": [0.05, 0.16, 0.2]}, "materials/CarTrim"),
        ],
        "pipe": [0.5, 0.34, -2.25],
        "lenses": {"BrakeLights": ([0, 0.6, -2.215], rbox([1.5, 0.1, 0.06], 0.03)),
                   "ReverseLights": ([0, 0.47, -2.22], rbox([0.9, 0.06, 0.05], 0.02)),
                   "HeadLightLenses": ([0, 0.45, 2.13], rbox([1.5, 0.06, 0.14], 0.03))},
    },
}

OURS = {"Roof", "Tail Pipe"}


def child(obj, name):
    for c in obj.get("children", []):
        if c.get("name") == name:
            return c
    return None


def mesh_renderer(obj):
    for c in obj.get("components", []):
        if c.get("type") == "MeshRenderer":
            return c
    return None


def apply(name, car):
    path = os.path.join(ROOT, name + ".json")
    with open(path) as f:
        data = json.load(f)
    kids = data["children"]
    body, cabin = child(data, "Body"), child(data, "Cabin")
    mesh_renderer(body)["mesh"] = loft(car["body"], body["position"], car["arches"],
                                       car["squareness"], 56, 32)
    mesh_renderer(cabin)["mesh"] = loft(car["cabin"], cabin["position"], (), 3.0, 32, 28)
    for lens, (pos, mesh) in car["lenses"].items():
        o = child(data, lens)
        o["position"] = pos
        mesh_renderer(o)["mesh"] = mesh
    if "roofRack" in car:
        child(data, "RoofRack")["position"] = car["roofRack"]
    names = OURS | {e[0] for e in car["extra"]}
    kids[:] = [k for k in kids if k.get("name") not in names]
    at = kids.index(cabin) + 1
    roof = part("Roof", [0, 0, 0], loft(car["roof"], [0, 0, 0], (), 3.0, 24, 28), car["paint"])
    new = [roof]
    for e in car["extra"]:
        new.append(part(e[0], e[1], e[2], e[3], e[4] if len(e) > 4 else None))
    px, py, pz = car["pipe"]
    new.append(part("Tail Pipe", [px, py, pz + 0.06],
                    {"kind": "cylinder", "radius": 0.045, "height": 0.22, "segments": 12},
                    "materials/Chrome", [90, 0, 0]))
    kids[at:at] = new
    with open(path, "w") as f:
        f.write(json.dumps(data, indent=1))


if __name__ == "__main__":
    for n, c in CARS.items():
        apply(n, c)
