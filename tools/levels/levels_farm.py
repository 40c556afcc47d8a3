"""Levels 41-50: the farm (the guard dog, mouse traps, animals set going from the start, prizes that
uncover something when taken)."""
from levelkit import *  # noqa: F401,F403

ART = "sprites/farm/"


def dog(L, name, x, y, flip=False):
    """The guard dog: bumping into it or laying the arm over it gets the hero bitten."""
    n = tagged(name, "prefabs/traps/Dog", x, y, comps=[{"type": "Cho162", "hand": "HandRig/Hand"}])
    if flip:
        n["components"].append({"type": "SpriteRenderer", "flipX": True})
        n["overrides"] = {"Bite": {"components": [{"type": "SpriteRenderer", "flipX": True}]}}
    return L.add(n)


def backdrop(L, name):
    """Swaps the barn's backdrop for another farm picture (the yard, the hen house...)."""
    L.children[0]["components"][0]["sprite"] = ART + name
    return L


def lv41():
    """The guard dog dozes in the yard right across the way to the nest; over the hay roll and
    down onto the loft."""
    L = Level(41, "farm")
    L.wall("Ledge", 0.9, -2.85, 2.3, 0.4)
    dog(L, "Dog", 0.85, -2.1)
    L.post("HayRoll", -0.6, -0.9)
    L.wall("Loft", 2.75, -0.55, 3.5, 0.5)
    L.prop("Nest", ART + "nest.svg", 2.7, -0.05, order=1)
    L.prop("Bale", ART + "hay.svg", 3.6, -0.1, order=0)
    L.prop("Lantern", ART + "lantern.svg", -2.4, 2.6, order=0)
    L.prop("Barrel", ART + "barrel.svg", 3.5, -5.9, order=0)
    L.prop("BaleLow", ART + "hay.svg", 2.3, -6.0, order=0)
    L.target(ART + "golden_egg.svg", 2.7, 0.35, size=0.9, marker_dy=1.05)
    return L


def lv42():
    """The yard: two dogs on the fences; the arm zig-zags up through the gaps and over the
    sunflower pole to the milk can."""
    L = backdrop(Level(42, "farm"), "bg_yard.svg")
    L.wall("FenceLow", -1.5, -2.0, 6.0, 0.5)
    L.wall("FenceHigh", 1.5, 1.5, 6.0, 0.5)
    dog(L, "DogLow", -1.7, -1.25)
    dog(L, "DogHigh", 0.6, 2.25, flip=True)
    L.post("Pole", 0.6, 4.1)
    L.prop("Kennel", ART + "kennel.svg", 3.3, -5.7, order=0)
    L.prop("Sunflower", ART + "sunflower.svg", -0.9, 2.95, order=0)
    L.prop("Trough", ART + "trough.svg", 0.9, -6.1, order=0)
    L.prop("Barrel", ART + "barrel.svg", -3.8, -1.05, order=0)
    L.target(ART + "milk_can.svg", 3.0, 2.35, size=1.0, marker_dy=1.2)
    return L


LEVELS = [lv41, lv42]
