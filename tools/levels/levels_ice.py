"""Levels 61-70: the ice palace."""
from levelkit import *  # noqa: F401,F403


def snow_cannon(name, x, y, rot=0.0, flip=False):
    """A snow cannon: touched by the hand or crossed by the arm it blows a drift of snow that
    freezes whatever reaches into it (the third lose pose)."""
    scale = [-1, 1, 1] if flip else None
    return tagged(name, "prefabs/traps/SnowCannon", x, y, rot=rot, scale=scale)


def lv61():
    """The snow cannon: the short way up the right side runs past it; go round through the hall."""
    L = Level(61, "ice")
    L.wall("LedgeLow", -1.25, -2.0, 6.5, 0.45)
    L.wall("LedgeHigh", 0.85, 1.6, 4.9, 0.45)
    L.add(snow_cannon("Cannon", 3.9, -0.9, rot=60))
    L.prop("Snowman", "sprites/ice/snowman.svg", -3.3, -0.55, order=0)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, -4.8, order=0)
    L.prop("Block", "sprites/ice/ice_block.svg", 2.8, 2.55, order=0)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -0.4, 4.6, order=0)
    L.prop("Hole", "sprites/ice/ice_hole.svg", 0.4, -6.2, order=0)
    L.target("sprites/ice/ice_crystal.svg", 2.8, 3.65, marker_dy=1.1)
    return L


LEVELS = [lv61]
