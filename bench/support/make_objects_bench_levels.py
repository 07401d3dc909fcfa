#!/usr/bin/env python3
"""Writes the two levels of the objects benchmark into tests/content/tracks:
testObjectsBench (one long terrain with pits, gaps and many level objects,
every one "persistant" so all of them tick wherever the camera is) and
testObjectsBenchBare (the same terrain, start and goal, no objects).

    bench/support/make_objects_bench_levels.py   (from the repository root)

The output is deterministic; rerun it after changing the layout."""
import os

GROUND = 100
FLAT = 1400         # flat ground after every pit or gap
FEATURES = ["water", "bridge", "water", "bridge", "water", "bridge", "water", "bridge", "water", "water"]
WATER_W = 1300
BRIDGE_W = 480      # 16 planks of 30 points
PIT_BOTTOM = -100
FIRST = 600         # the start flat runs from -300 to here

# Terrain outline, clockwise with y up: along the top left to right, then
# back along the bottom.
top = [(-300, GROUND, True)]
flats = []          # (x0, x1) of each flat after a feature
waters = []
bridges = []
x = FIRST
for kind in FEATURES:
    w = WATER_W if kind == "water" else BRIDGE_W
    top.append((x, GROUND, False))
    top.append((x, PIT_BOTTOM, False))
    top.append((x + w, PIT_BOTTOM, False))
    top.append((x + w, GROUND, True))
    (waters if kind == "water" else bridges).append(x + w / 2)
    flats.append((x + w, x + w + FLAT))
    x += w + FLAT
END = x
GOAL = END - 300
top.append((END + 300, GROUND, False))


def terrain():
    out = ["terrain ground {", "    segments 4", "    fill earth.png", "    strip 0 grass.png 16 4",
           "    friction 0.9"]
    for px, py, strip in top:
        out.append(f"    point {px:g} {py:g}" + (" strips 0" if strip else ""))
    out.append(f"    point {END + 300:g} -400")
    out.append("    point -300 -400")
    out.append("}")
    return out


def header(title, objects):
    lines = ["# " + l for l in title] + [
        "level {", f"    rect 0 0 {END + 200} 800", "    shapes levelShapes.plist", "    keys {",
        "        seconds3Stars 60", "        seconds2Stars 80", "        seconds1Stars 100",
        "        particle1 dirtEarth1.png", "        particle2 dirtEarth2.png", "        particle3 dirtEarth3.png",
        "    }", "}", ""]
    lines += terrain()
    lines += ["", "object startPos {", "    position 120 140", "    size 20 40", "}", "",
              "image goal {", "    class Goal", "    frame flagSocket.png", f"    position {GOAL} 130",
              "    size 8 60", "    anchor 0.5 0", "}"]
    for o in objects:
        lines += [""] + o
    return "\n".join(lines) + "\n"


def block(kind, name, cls, entries, keys=None):
    out = [f"{kind} {name} {{", f"    class {cls}"] + ["    " + e for e in entries] + ["    persistant"]
    if keys:
        out.append("    keys {")
        out += [f"        {k} {v}" for k, v in keys]
        out.append("    }")
    out.append("}")
    return out


objects = []
for i, cx in enumerate(waters):
    objects.append(block("object", f"water{i}", "Water", [f"position {cx:g} {(PIT_BOTTOM + 80) / 2:g}",
                                                          f"size {WATER_W} {80 - PIT_BOTTOM}"]))
for i, cx in enumerate(bridges):
    objects.append(block("object", f"bridge{i}", "Bridge", [f"position {cx:g} {GROUND}", f"size {BRIDGE_W} 8"]))

# Everything else stands on the flats, each flat filled left to right.
cursor = {i: f[0] + 40 for i, f in enumerate(flats)}
slot = 0


def place(width):
    """The x of the next free stretch of `width` points, flats in turn."""
    global slot
    for _ in range(len(flats)):
        i = slot % len(flats)
        slot += 1
        if cursor[i] + width <= flats[i][1] - 40:
            x0 = cursor[i]
            cursor[i] += width + 20
            return x0
    raise SystemExit("the flats are full")


for f in range(12):           # 12 flocks of 5 birds, 60 points apart
    x0 = place(5 * 60)
    for b in range(5):
        objects.append(block("image", f"bird{f}_{b}", "Bird",
                             ["frame bird0.png", f"position {x0 + 60 * b} 106", "size 16 12", "anchor 0.5 0.5"] +
                             (["scale -1 1"] if b == 4 else [])))
for i in range(16):
    objects.append(block("image", f"plank{i}", "Woodplank",
                         ["frame plank.png", f"position {place(64) + 32} 106", "size 64 10", "anchor 0.5 0.5",
                          "physics", "dynamic", "density 0.5"]))
for i in range(24):
    objects.append(block("image", f"fern{i}", "PlantMover",
                         ["frame plantFern.png", f"position {place(30) + 15} 98", "anchor 0.5 0", "scale 1.5 1.5"],
                         [("startOffset", f"{(i % 4) * 0.7854:.4f}")]))
for i in range(8):
    objects.append(block("image", f"banner{i}", "Waving",
                         ["frame bannerCloth.png", f"position {place(70)} 195", "anchor 0 0.5", "scale 2 2"]))
for i in range(6):
    objects.append(block("object", f"waterfall{i}", "SoundSource",
                         [f"position {place(40) + 20} 180", "size 40 40"], [("file", "waterfall.wav")]))
for i in range(4):
    objects.append(block("object", f"leaves{i}", "Emitter", [f"position {place(200) + 100} 180", "size 200 200"],
                         [("isArea", 1), ("texture1", "txLeaf1.png"), ("texture2", "txLeaf2.png"),
                          ("texture3", "txLeaf3.png")]))
for i in range(8):            # a trigger after two hanging boulders
    x0 = place(140)
    for k in range(2):
        objects.append(block("image", f"boulder{i}_{k}", "DynamicEx",
                             ["frame stoneBoulder.png", f"position {x0 + 20 + 40 * k} 215", "physics yes"],
                             [("soundOnDynamicSwitch", "rockLoose.wav")]))
    objects.append(block("object", f"trigger{i}", "Trigger", [f"position {x0 + 120} 200", "size 40 240"],
                         [("trigger0", f"boulder{i}_0"), ("trigger1", f"boulder{i}_1"), ("sound", "rumble.wav")]))
for i in range(12):
    objects.append(block("object", f"crumble{i}", "Crumble", [f"position {place(60) + 30} {GROUND}", "size 60 20"]))
for i in range(4):
    objects.append(block("object", f"windmill{i}", "Animation", [f"position {place(80) + 40} 98", "size 80 140"],
                         [("animation", "windmill"), ("startDelay", 2), ("loopDelay", 5)]))
for i in range(4):
    objects.append(block("image", f"chamois{i}", "Chamois", ["frame chamoisBody.png", f"position {place(40) + 20} 123"]))

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "content", "tracks")
with open(os.path.join(root, "testObjectsBench.track"), "w") as f:
    f.write(header(["Objects benchmark level (written by bench/support/make_objects_bench_levels.py):",
                    "60 birds in 12 flocks, 6 waters of 1300 points in pits, 4 bridges of 16",
                    "planks over gaps, 16 loose planks, 24 plant movers, 8 waving banners, 6",
                    "sound sources, 4 area emitters, 8 triggers naming 16 hanging boulders, 12",
                    "crumbles, 4 windmills and 4 chamois, every one persistant so all tick."], objects))
with open(os.path.join(root, "testObjectsBenchBare.track"), "w") as f:
    f.write(header(["Objects benchmark level without its objects (written by",
                    "bench/support/make_objects_bench_levels.py): the terrain, start and goal",
                    "of testObjectsBench only."], []))
