#!/usr/bin/env python3
"""Writes the shared level prefabs (resources/prefabs/*.json), the animation data they use
(resources/anims/*.json) and the level templates resources/Level/lv1.json … lv12.json.

The geometry of every level lives here, in world units (60 px = 1 unit; the camera shows x in
[-4.5, 4.5], y in [-8, 8]; play stays between y = -7 and 6). The hint path of a level is not
written here: it is recorded from a real solution (levelcheck --record), and this script keeps the
recorded points of an existing level file when it rewrites it.

Run from the repository root:
    python3 tools/levels/make_levels.py [N …]            # rewrite the prefabs and the levels
    build/tools/levelcheck/levelcheck --record N          # re-record lvN's hint from solutions.json
    build/tools/levelcheck/levelcheck [--shots DIR]       # prove every level (CI runs this)
A level whose walls moved needs its hint recorded again: solutions.json holds the waypoints of a
real solution for each level (the finger's route; "target" stands for the target's position).
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "resources")
PX = 1.0 / 60.0

# Physics layers.
WALL, HAZARD, REACTIVE, HAND, PICKUP = 8, 9, 10, 11, 12

# ---------------------------------------------------------------------------------------------
# Small builders for template nodes.


def r(v, nd=3):
    return round(float(v), nd)


def P(x, y):
    return [r(x), r(y), 0]


def node(name, pos=None, comps=None, children=None, layer=None, tag=None, active=None, rot=None,
         scale=None, prefab=None, overrides=None):
    n = {}
    if prefab:
        n["prefab"] = prefab
    n["name"] = name
    if tag is not None:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    t = {}
    if pos is not None:
        t["position"] = P(*pos)
    if rot is not None:
        t["rotation"] = r(rot)
    if scale is not None:
        t["scale"] = scale if not isinstance(scale, (list, tuple)) else [r(s) for s in scale]
    if t:
        n["transform"] = t
    if comps:
        n["components"] = comps
    if overrides:
        n["overrides"] = overrides
    if children is not None:
        n["children"] = children
    return n


def sprite(path, layer="Props", order=0, size=None, color=None, **kw):
    c = {"type": "SpriteRenderer", "sprite": path, "sortingLayerName": layer, "sortingOrder": order}
    if size is not None:
        c["size"] = [r(size[0]), r(size[1])]
    if color is not None:
        c["color"] = color
    c.update(kw)
    return c


def box(w, h, trigger=False, center=None, enabled=None):
    c = {"type": "BoxCollider", "size": [r(w), r(h), 1]}
    if center:
        c["center"] = P(*center)
    if trigger:
        c["isTrigger"] = True
    if enabled is not None:
        c["enabled"] = enabled
    return c


def circle(radius, trigger=False, center=None):
    c = {"type": "CircleCollider", "radius": r(radius)}
    if center:
        c["center"] = P(*center)
    if trigger:
        c["isTrigger"] = True
    return c


def tween(kind, to, duration, loops=-1, loop_type="Yoyo", ease="InOutSine", frm=None, delay=0):
    c = {"type": "TweenAnimation", "kind": kind, "to": [r(v) for v in to], "duration": duration,
         "loops": loops, "loopType": loop_type, "ease": ease, "autoPlay": True}
    if frm is not None:
        c["useFrom"] = True
        c["from"] = [r(v) for v in frm]
    if delay:
        c["delay"] = delay
    return c


def svg_size(path):
    """Size in world units of an SVG under resources/."""
    with open(os.path.join(RES, path)) as f:
        head = f.read(400)
    import re
    w = float(re.search(r'width="([\d.]+)', head).group(1))
    h = float(re.search(r'height="([\d.]+)', head).group(1))
    return w * PX, h * PX


# ---------------------------------------------------------------------------------------------
# Shared prefabs.

HERO_SHOULDER = (68 - 43.5) * PX, (78 - 80) * PX  # body 87x156, shoulder at (68, 80) px
HAND_HALF = 24 * PX


def hero_prefab():
    return node("Hero", children=[
        node("Body", comps=[sprite("sprites/hero/body.svg", "Character", 0)]),
        node("Face", pos=(-0.025, 0.5), comps=[sprite("sprites/hero/face_normal.svg", "Character", 1)]),
        # The shoulder cap sits above the arm strip, so the arm seems to come out of the sleeve.
        node("Shoulder", pos=HERO_SHOULDER, comps=[sprite("sprites/hero/shoulder.svg", "Hand", 5)]),
    ])


def hand_rig_prefab():
    hand = node("Hand", layer=HAND, comps=[
        {"type": "DragHand", "movementSpeed": 10, "boxFind": "Hand/HandFind", "boxMoveAgain": "Hand/HandGrab",
         "hand": "Arm", "handShow": "ArmLine", "taycam": "sprites/hero/hand_hold.svg", "layerTrap": [HAZARD],
         "posBoc": "Hand/PosBoc", "sttTarget": "TargetMarker", "CreatHint": False},
        {"type": "Rigidbody", "mass": 1, "drag": 0, "useGravity": False, "freezeRotation": True},
    ], children=[
        node("HandSprite", comps=[sprite("sprites/hero/hand_open.svg", "Hand", 0)]),
        node("Wrist", pos=(-HAND_HALF + 0.04, 0)),
        node("PosBoc", pos=(0.42, 0)),
        # Dragging: a solid box a little smaller than the picture, so the hand slides past corners.
        node("HandFind", layer=HAND, comps=[box(0.6, 0.6)]),
        # After a release: a trigger the size of the picture, to find the target under it.
        node("HandGrab", layer=HAND, comps=[box(0.8, 0.8, trigger=True, enabled=False)]),
    ])
    arm = node("Arm", comps=[
        {"type": "Rope", "backEnd": "Hand/Wrist", "layers": [WALL], "width": 0.27},
        {"type": "ManagerLight", "Check": True, "hand": "Hand", "layer": [HAZARD, REACTIVE],
         "mater": "builtin/outline", "materStart": "builtin/normal"},
        {"type": "MeshRenderer", "material": "prefabs/materials/arm.json", "sortingLayerName": "Arm",
         "sortingOrder": 0},
    ])
    arm_line = node("ArmLine", active=False, comps=[
        {"type": "PolylineRenderer", "startWidth": 0.27, "endWidth": 0.27, "useWorldSpace": True,
         "material": "prefabs/materials/arm.json", "sortingLayerName": "Arm", "sortingOrder": 0},
    ])
    marker = node("TargetMarker", scale=1, children=[
        node("Arrow", comps=[sprite("sprites/common/target_marker.svg", "Effects", 5),
                             tween("LocalMove", (0, 0.22, 0), 0.55, frm=(0, 0, 0))]),
    ])
    return node("HandRig", children=[hand, arm, arm_line, marker])


def hint_hand_prefab():
    return node("HintHand", active=False, comps=[
        {"type": "handHint", "CheckHint": True},
        {"type": "PolylineRenderer", "startWidth": 0.05, "endWidth": 0.05, "color": "#fff3a0",
         "useWorldSpace": True, "sortingLayerName": "Effects", "sortingOrder": -4},
    ], children=[])


def tutorial_prefab():
    return node("Tutorial", children=[
        node("Pointer", active=False, comps=[
            {"type": "Tutorial", "posMove": ["P0", "P1"], "speednow": 4.0, "animMe": "Pointer/Anim"},
        ], children=[
            node("Anim", comps=[{"type": "SkeletonAnimation", "skeletonData": "anims/tutorial_hand.json",
                                 "loop": False, "sortingLayerName": "Effects", "sortingOrder": 20}]),
        ]),
        node("P0"),
        node("P1"),
    ])


def endings_prefab():
    """Placed at the hero's position; every pose is hidden until an ending shows it."""
    return node("Endings", children=[
        node("WinPose", pos=(0.28, 0.05), active=False, comps=[
            {"type": "SkeletonAnimation", "skeletonData": "anims/hero_win.json", "AnimationName": "cheer",
             "loop": True, "sortingLayerName": "Character", "sortingOrder": 10}]),
        node("LoseCaught", pos=(0.1, 0.12), active=False, comps=[
            {"type": "SkeletonAnimation", "skeletonData": "anims/hero_caught.json", "AnimationName": "shake",
             "loop": True, "sortingLayerName": "Character", "sortingOrder": 10}]),
        node("LoseBitten", pos=(0.35, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_bitten.svg", "Character", 10),
            tween("LocalRotate", (0, 0, -4), 0.12, frm=(0, 0, 4))]),
        node("LoseZapped", pos=(0.1, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_zapped.svg", "Character", 10),
            tween("Scale", (1.04, 0.97, 1), 0.08, frm=(0.97, 1.03, 1))]),
        node("EndingWin", pos=(0.3, 2.1), active=False, comps=[
            sprite("sprites/common/star.svg", "Effects", 10, color=[1, 1, 1, 0]),
            tween("Scale", (1.6, 1.6, 1), 0.6, frm=(1.2, 1.2, 1))]),
    ])


def target_prefab():
    """A grabbable item: a trigger and a picture (levels set the sprite) that sparkles."""
    return node("target", layer=PICKUP, comps=[
        sprite("sprites/common/bag.svg", "Target", 0),
        box(1.0, 1.0, trigger=True),
    ], children=[
        node("Sparkle", pos=(0.38, 0.38), comps=[
            sprite("sprites/common/sparkle.svg", "Effects", 1),
            tween("Scale", (0.3, 0.3, 1), 0.7, frm=(1.1, 1.1, 1))]),
    ])


def coin_prefab():
    """A collectable coin (named "target" like every collectable). It does not hide the hint, and
    carried home on its own it loses (a count of 0 never clears GameOver); levels set its Hand."""
    return node("target", layer=PICKUP, comps=[
        sprite("sprites/common/coin.svg", "Target", 0),
        circle(0.3, trigger=True),
        {"type": "TargetEffect", "target": "TARGET47", "nbtargetWin": 0, "targetTrue": False},
        tween("Scale", (1.12, 1.12, 1), 0.5, frm=(0.94, 0.94, 1)),
    ])


def hazard_prefab(name, spr, w, h, tag="Player", layer=HAZARD, shape=None, order=0, extra=None):
    comps = [sprite(spr, "Hazards", order)]
    comps.append(shape if shape else box(w, h, trigger=True))
    if extra:
        comps += extra
    return node(name, tag=tag, layer=layer, comps=comps)


def wall_prefab():
    """A solid obstacle the hand bumps into and the arm wraps around. Levels set sprite and size."""
    return node("Wall", layer=WALL, comps=[sprite("sprites/house/wall_h.svg", "Props", 2), box(4, 0.667)])


def bounds_prefab():
    """Invisible edges of the play area: the floor, the sides and the ceiling under the HUD."""
    return node("Bounds", children=[
        node("Floor", pos=(0, -7.6), layer=WALL, comps=[box(12, 2.3)]),
        node("Left", pos=(-5.0, 0), layer=WALL, comps=[box(1.0, 20)]),
        node("Right", pos=(5.0, 0), layer=WALL, comps=[box(1.0, 20)]),
        node("Ceiling", pos=(0, 6.9), layer=WALL, comps=[box(12, 1.4)]),
    ])


def stt_prefab():
    return node("Stt", comps=[sprite("sprites/common/stt_badge.svg", "Target", 5),
                              tween("LocalRotate", (0, 0, 8), 0.9, frm=(0, 0, -8))])


# ---------------------------------------------------------------------------------------------
# Animation data (skeleton format of platform/anim/SkeletonData.h).


def anims():
    hand = "sprites/common/tutorial_hand.svg"
    press = "sprites/common/tutorial_hand_press.svg"
    # The fingertip is at (36, 16) px of the 80x102 picture: the part is shifted so the tip sits on
    # the pointer's origin, and the "tip" parent scales around it.
    tip_off = [r((40 - 36) * PX), r(-(51 - 16) * PX)]
    tutorial = {
        "parts": [
            {"name": "tip", "position": [0, 0]},
            {"name": "hand", "parent": "tip", "sprite": hand, "position": tip_off},
        ],
        "animations": {
            "click": {"duration": 0.85, "parts": {
                "tip": {"scale": [[0, 1.18, 1.18], [0.3, 1.18, 1.18], [0.45, 0.95, 0.95], [0.6, 1, 1]]},
                "hand": {"alpha": [[0, 0], [0.25, 1]], "sprite": [[0, hand], [0.4, press]]}}},
            "release": {"duration": 0.6, "parts": {
                "tip": {"scale": [[0, 1, 1], [0.3, 1.18, 1.18]]},
                "hand": {"alpha": [[0, 1], [0.35, 1], [0.6, 0]], "sprite": [[0, press], [0.12, hand]]}}},
        },
    }
    win = {
        "parts": [
            {"name": "pose", "sprite": "sprites/hero/win_pose.svg", "position": [0, 0]},
            {"name": "sparkleA", "sprite": "sprites/common/sparkle.svg", "position": [-1.1, 0.9]},
            {"name": "sparkleB", "sprite": "sprites/common/sparkle.svg", "position": [1.2, 1.2]},
            {"name": "sparkleC", "sprite": "sprites/common/sparkle.svg", "position": [0.9, -0.6]},
        ],
        "animations": {
            "cheer": {"duration": 0.9, "parts": {
                "pose": {"position": [[0, 0, 0], [0.45, 0, 0.12], [0.9, 0, 0]],
                         "rotation": [[0, 0], [0.45, -2], [0.9, 0]]},
                "sparkleA": {"scale": [[0, 0.4, 0.4], [0.45, 1.2, 1.2], [0.9, 0.4, 0.4]]},
                "sparkleB": {"scale": [[0, 1.1, 1.1], [0.45, 0.3, 0.3], [0.9, 1.1, 1.1]]},
                "sparkleC": {"scale": [[0, 0.6, 0.6], [0.3, 1.0, 1.0], [0.9, 0.6, 0.6]]}}},
        },
    }
    caught = {
        "parts": [{"name": "cage", "sprite": "sprites/hero/lose_caught.svg", "position": [0, 0]}],
        "animations": {
            "shake": {"duration": 1.4, "parts": {
                "cage": {"rotation": [[0, 0], [0.1, 2.5], [0.2, -2.5], [0.3, 1.5], [0.4, 0], [1.4, 0]]}}},
        },
    }
    guard = {
        "parts": [{"name": "body", "sprite": "sprites/traps/guard.svg", "position": [0, 0]}],
        "animations": {
            "watch": {"duration": 1.6, "parts": {
                "body": {"rotation": [[0, 0], [0.8, 3], [1.6, 0]]}}},
            # Slumps against the wall and stays there (played once).
            "sleep": {"duration": 1.5, "parts": {
                "body": {"rotation": [[0, 0], [1.5, 14]], "position": [[0, 0, 0], [1.5, 0.1, -0.15]],
                         "scale": [[0, 1, 1], [1.5, 1, 0.94]]}}},
        },
    }
    dog = {
        "parts": [{"name": "body", "sprite": "sprites/traps/dog.svg", "position": [0, 0]}],
        "animations": {
            "idle": {"duration": 1.2, "parts": {
                "body": {"scale": [[0, 1, 1], [0.6, 1.02, 0.97], [1.2, 1, 1]]}}},
            # Lies down and dozes off (played once).
            "sleep": {"duration": 1.2, "parts": {
                "body": {"scale": [[0, 1, 1], [1.2, 1.04, 0.86]], "position": [[0, 0, 0], [1.2, 0, -0.09]],
                         "rotation": [[0, 0], [1.2, -3]]}}},
        },
    }
    return {"tutorial_hand": tutorial, "hero_win": win, "hero_caught": caught, "guard": guard, "dog": dog}


# ---------------------------------------------------------------------------------------------
# Level assembly.

THEME_SIZE = {"wall_h": (240, 40), "wall_v": (40, 240)}

HERO_Y = -5.3  # body centre: the feet stand at about y = -6.6


class Level:
    def __init__(self, n, theme, hero_x=-3.2, bg=None):
        self.look = bg or theme
        self.n = n
        self.theme = theme
        self.children = []
        self.hero = (hero_x, HERO_Y)
        self.shoulder = (hero_x + HERO_SHOULDER[0], HERO_Y + HERO_SHOULDER[1])
        self.hand = (self.shoulder[0] + 0.74, self.shoulder[1])
        self.content = {
            "ObjectDelete": ["HandRig/TargetMarker"], "offWin": ["HandRig/Hand", "HandRig/Arm", "HandRig/ArmLine"],
            "offClose": ["HandRig/Hand", "HandRig/Arm", "HandRig/ArmLine"], "ObjectShowWin": [],
            "ObjectShowClose": [], "ShowWin": [], "ShowOver": [],
            "off": ["Hero/Body", "Hero/Face", "Hero/Shoulder"], "skeShowWin": ["Endings/WinPose"],
            "skeShowOver": ["Endings/LoseCaught"], "skeOffWin": [], "skeOffClose": [],
            "ObjHint": "HintHand", "Tutorial": None, "stt": "Stt", "endingWin": "Endings/EndingWin",
            "ShowPosClose2": ["Endings/LoseBitten"], "OffPosClose2": ["HandRig/Hand", "HandRig/Arm", "HandRig/ArmLine"],
            "ShowPosClose3": ["Endings/LoseZapped"], "OffPosClose3": ["HandRig/Hand", "HandRig/Arm", "HandRig/ArmLine"],
            "objectShowSkip": [], "objectOffSkip": ["target"],
        }
        self.target_pos = None
        self.marker = None
        self.tutorial = None
        self.stt_pos = None
        self.add(node("Background", pos=(0, 0), comps=[sprite(f"sprites/{bg or theme}/bg.svg", "Background", 0)]))

    def add(self, n):
        self.children.append(n)
        return n

    # Scenery ---------------------------------------------------------------------------------
    def prop(self, name, spr, x, y, order=0, scale=None, rot=None, layer="Props", comps=None, children=None):
        c = [sprite(spr, layer, order)] + (comps or [])
        return self.add(node(name, pos=(x, y), comps=c, scale=scale, rot=rot, children=children))

    def wall(self, name, x, y, w, h, spr=None, collider=None, order=2):
        """A solid obstacle; the sprite is drawn at the collider's size unless it is a furniture
        picture (then the picture keeps its size and the collider is `collider`)."""
        if spr is None:
            spr = f"sprites/{self.look}/" + ("wall_h.svg" if w >= h else "wall_v.svg")
            comps = [sprite(spr, "Props", order, size=(w, h)), box(w, h)]
        else:
            cw, ch = collider or (w, h)
            comps = [sprite(spr, "Props", order), box(cw, ch)]
        return self.add(node(name, pos=(x, y), layer=WALL, comps=comps))

    def post(self, name, x, y):
        return self.add(node(name, pos=(x, y), layer=WALL, comps=[
            sprite(f"sprites/{self.look}/post.svg", "Props", 2), circle(0.5)]))

    # Play objects ----------------------------------------------------------------------------
    def target(self, spr, x, y, effect=None, size=1.0, marker_dy=1.15, extra=None, children=None, scale=None):
        comps = [{"type": "SpriteRenderer", "sprite": spr}, {"type": "BoxCollider", "size": [size, size, 1]}]
        if effect:
            comps.append(effect)
        if extra:
            comps += extra
        self.target_pos = (x, y)
        self.marker = (x, y + marker_dy)
        self.stt_pos = (x + 0.55, y - 0.45)
        return self.add(node("target", prefab="prefabs/Target", pos=(x, y), comps=comps, children=children,
                             scale=scale))

    def tutorial_points(self, *pts):
        self.tutorial = pts

    def build(self):
        lv = self.n
        th = self.theme
        kids = list(self.children)
        kids.append(node("Bounds", prefab="prefabs/Bounds"))
        kids.append(node("Hero", prefab="prefabs/Hero", pos=self.hero))
        kids.append(node("Endings", prefab="prefabs/Endings", pos=self.hero))
        hand_over = {"transform": {"position": P(*self.hand)},
                     "components": [{"type": "DragHand", "Lvme": ".", "ObjectHint": "HintHand",
                                     "Tutorial": "Tutorial/Pointer" if self.tutorial else None}]}
        kids.append(node("HandRig", prefab="prefabs/HandRig", overrides={
            "Hand": hand_over,
            "Arm": {"components": [{"type": "Rope", "frontEnd": "Hero/Shoulder"}]},
            "TargetMarker": {"transform": {"position": P(*self.marker)}},
        }))
        kids.append(node("Stt", prefab="prefabs/Stt", pos=self.stt_pos))
        hint = node("HintHand", prefab="prefabs/HintHand", pos=(0, 0),
                    overrides=None, children=[])
        hint["components"] = [{"type": "handHint", "PosTarGet": "target"}]
        kids.append(hint)
        if self.tutorial:
            pts = self.tutorial
            ov = {f"P{i}": {"transform": {"position": P(*p)}} for i, p in enumerate(pts[:2])}
            extra = [node(f"P{i}", pos=p) for i, p in enumerate(pts) if i >= 2]
            tut = node("Tutorial", prefab="prefabs/Tutorial", overrides=ov, children=extra or None)
            if len(pts) > 2:
                ov["Pointer"] = {"components": [{"type": "Tutorial", "posMove": [f"Tutorial/P{i}" for i in range(len(pts))]}]}
            kids.append(tut)
            self.content["Tutorial"] = "Tutorial"
            self.content["ObjectDelete"].append("Tutorial")
        lc = {"type": "LevelContent"}
        lc.update(self.content)
        sound = {"type": "LevelSound", "audioSource": ".", "sfxWin": f"sounds/level/{th}_win.ogg",
                 "sfxFail": f"sounds/level/{th}_fail.ogg", "sfxFail2": f"sounds/level/{th}_fail2.ogg",
                 "sfxFail3": f"sounds/level/{th}_fail3.ogg"}
        root = node(f"lv{lv}", comps=[lc, sound, {"type": "AudioSource", "playOnAwake": False, "loop": False}],
                    children=kids)
        return root


# ---------------------------------------------------------------------------------------------
# The levels.


def tagged(name, prefab, x, y, rot=None, scale=None, comps=None, tag=None, layer=None, children=None, active=None):
    return node(name, prefab=prefab, pos=(x, y), rot=rot, scale=scale, comps=comps, tag=tag, layer=layer,
                children=children, active=active)


def trap_prefab(name):
    return os.path.exists(os.path.join(RES, "prefabs", "traps", name + ".json"))


def lv1():
    """The drag: pull the hand straight to the cake and let go on it."""
    L = Level(1, "kitchen")
    L.prop("Shelf", "sprites/kitchen/shelf.svg", -2.3, 3.0)
    L.prop("Fridge", "sprites/kitchen/fridge.svg", 3.35, -4.95)
    L.prop("Counter", "sprites/kitchen/counter.svg", 0.6, -5.45, order=-1)
    L.prop("Table", "sprites/kitchen/table.svg", 1.4, -0.2)
    L.target("sprites/common/cake.svg", 1.4, 1.25, size=1.2, marker_dy=1.35, scale=1.25)
    L.tutorial_points(L.hand, L.target_pos)
    return L


def lv2():
    """The arm bends around the shelf's end; a straight pull slides under the shelf, over the tank
    where the fish leaps out."""
    L = Level(2, "kitchen")
    L.wall("Shelf", 1.15, 0.6, 6.7, 0.5)
    L.prop("Jars", "sprites/kitchen/shelf.svg", 3.2, 1.2, order=3)
    L.prop("Fridge", "sprites/kitchen/fridge.svg", 2.4, -3.6)
    # The fish bites (the second lose pose); its tank stands on the fridge.
    L.add(tagged("Tank", "prefabs/traps/KitchenFish", 2.4, -1.05,
                 comps=[{"type": "SpriteRenderer", "sprite": "sprites/kitchen/tank.svg"}]))
    L.children[-1]["overrides"] = {"Fish/Bite": {"tag": "Player2"}}
    L.target("sprites/common/box_blue.svg", 0.9, 1.55, marker_dy=1.2)
    L.tutorial_points(L.hand, (-3.1, -1.0), (-3.0, 1.6), L.target_pos)
    return L


def lv3():
    """One bend: the bookcase stands between the hero and the bag."""
    L = Level(3, "house")
    L.prop("Clock", "sprites/house/post.svg", 2.6, 3.9)
    L.prop("WallShelf", "sprites/kitchen/shelf.svg", -2.3, 1.6, order=0)
    L.prop("Plant", "sprites/house/plant.svg", -2.9, 2.75, scale=0.75, order=1)
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 4.0, -5.15)
    L.wall("Bookcase", 0.6, -4.95, 1.8, 3.0, spr="sprites/house/bookcase.svg", collider=(1.72, 2.94))
    L.prop("PlantTop", "sprites/house/plant.svg", 0.25, -2.65, scale=0.6, order=1)
    L.target("sprites/common/bag.svg", 3.0, -5.33, size=1.1)
    return L


def lv4():
    """The street: the arm has to cross it between two cars; the hedge keeps a straight grab off."""
    L = Level(4, "house", bg="park")
    L.prop("Street", "sprites/house/street.svg", 0, 1.0, order=-2)
    L.wall("Hedge", -1.5, -1.5, 6.0, 0.5)
    # A fast car: it comes from far away, shoots across in under two seconds and comes back every 5 s.
    L.add(tagged("Car", "prefabs/traps/Car", -50.0, 1.05))
    L.prop("Tree", "sprites/park/tree.svg", 2.9, 3.55, order=0)
    L.prop("Bench", "sprites/park/bench.svg", 0.3, 2.35, order=0)
    L.prop("Plant", "sprites/house/plant.svg", -3.7, -0.45, scale=0.8, order=1)
    L.target("sprites/common/key.svg", -2.6, 2.75, size=1.0, marker_dy=0.9)
    return L

def lv5():
    """Two bends in an S, past a knife on the wall and spikes on the upper shelf."""
    L = Level(5, "house")
    L.wall("ShelfLow", -1.5, -3.0, 6.0, 0.5)
    L.wall("ShelfHigh", 1.5, 0.9, 6.0, 0.5)
    L.add(tagged("Knife", "prefabs/Knife", 3.75, -3.0, rot=180))
    L.add(tagged("Spikes", "prefabs/Spikes", 3.1, 1.4))
    L.prop("Plant", "sprites/house/plant.svg", -3.6, -1.95, scale=0.8, order=1)
    L.prop("Books", "sprites/house/bookcase.svg", 0.4, 2.05, scale=0.5, order=1)
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    L.target("sprites/common/box_blue.svg", -3.0, 3.0,
             effect={"type": "TargetEffect", "target": "OFFBOX", "targetTrue": True},
             extra=[circle(0.45, trigger=True)])
    return L


def lv6():
    """The live sign: touching it or letting the arm lie across it loses; the partition keeps the
    arm off it."""
    L = Level(6, "house")
    L.wall("Partition", -1.35, -0.9, 0.6, 5.8)
    sign = tagged("Sign", None, 0.5, -1.2, scale=1.4, tag="Player", layer=HAZARD, comps=[
        sprite("sprites/traps/sign_a.svg", "Hazards", 0), box(1.5, 0.92, trigger=True),
        {"type": "TrapGameEffect", "trap": "SWITCHSPRITE", "Sprme": "Sign", "spr1": "sprites/traps/sign_a.svg",
         "spr2": "sprites/traps/sign_b.svg", "speed": 0.35}])
    L.add(sign)
    L.prop("Sofa", "sprites/house/sofa.svg", 2.6, -5.6, order=0)
    L.prop("Clock", "sprites/house/post.svg", -3.3, 4.2)
    L.prop("Shelf", "sprites/kitchen/shelf.svg", 2.6, 2.55, order=0)
    L.target("sprites/common/crown.svg", 2.6, 3.3, marker_dy=1.0)
    return L


def lv7():
    """The blinking current under the shelf zaps; behind the painting waits a safe."""
    L = Level(7, "house")
    L.wall("Shelf", 1.25, -1.5, 6.5, 0.5)
    L.prop("BoxTop", "sprites/traps/electric_box.svg", 1.0, -2.35, order=1, layer="Hazards")
    L.prop("BoxBottom", "sprites/traps/electric_box.svg", 1.0, -5.85, order=1, layer="Hazards", rot=180)
    L.add(node("Current", pos=(1.0, -4.1), comps=[
        {"type": "TrapGameEffect", "trap": "ACTIVECONTAC", "speed": 0.9}], children=[
        node("Beam", tag="Player3", layer=HAZARD, rot=90, comps=[
            sprite("sprites/traps/laser_beam.svg", "Hazards", 0, size=(2.3, 0.3)), box(2.3, 0.3, trigger=True)]),
    ]))
    L.add(node("Safe", pos=(1.8, 2.8), active=False, comps=[sprite("sprites/bank/safe.svg", "Props", 1)]))
    L.prop("Nail", "sprites/common/hint_dot.svg", 1.8, 3.55, order=0)
    L.prop("Plant", "sprites/house/plant.svg", 3.6, -0.4, scale=0.8, order=1)
    L.prop("Clock", "sprites/house/post.svg", -2.6, 3.8)
    L.target("sprites/common/painting_a.svg", 1.8, 2.8, size=1.3, marker_dy=1.25,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True,
                     "objectShow": ["Safe"], "objectOff": ["Nail"], "skeletonShow": [], "skeletonOff": []})
    return L


def lv8():
    """Carry the bag home through the coins; an arm over the alarm calls the guard."""
    L = Level(8, "house")
    L.wall("Shelf", -1.25, -2.0, 6.5, 0.5)
    alarm = node("Alarm", pos=(0.0, -1.3), layer=REACTIVE, comps=[
        sprite("sprites/traps/alarm_off.svg", "Hazards", 0), box(0.8, 0.8, trigger=True),
        {"type": "TrapGameEffect", "trap": "BAODONG", "Sprme": "Alarm", "spr1": "sprites/traps/alarm_on.svg"}],
        children=[
            node("Guard", pos=(-2.7, 5.45), tag="Player", layer=HAZARD, active=False, comps=[
                sprite("sprites/traps/guard.svg", "Hazards", 2), box(1.0, 2.1, trigger=True),
                {"type": "PlaySound", "audioClip": "sounds/traps/alarm.ogg"}]),
        ])
    L.add(alarm)
    # Coins on the way home: the bag passes them between the shelf's corner and its spot.
    a, b = (-3.0, 4.0), (2.05, -1.7)
    coins = [node("target", prefab="prefabs/Coin", pos=(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t),
                  comps=[{"type": "TargetEffect", "Hand": "HandRig/Hand"}])
             for t in (0.3, 0.55, 0.8)]
    L.add(node("Coins", children=coins))
    L.prop("Plant", "sprites/house/plant.svg", -3.7, -1.05, scale=0.8, order=1)
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    L.prop("Clock", "sprites/house/post.svg", 2.9, 4.3)
    L.target("sprites/common/bag.svg", a[0], a[1], size=1.1,
             effect={"type": "TargetEffect", "target": "TARGET47", "targetTrue": True, "nbtargetWin": 3,
                     "Hand": "HandRig/Hand"})
    L.content["ObjectShowClose"] = ["Alarm/Guard"]
    return L


def lv9():
    """A chain of bombs under the shelf: touch one and they all go. The key slides the door open."""
    L = Level(9, "house")
    L.wall("Shelf", 1.25, -0.5, 6.5, 0.5)
    bombs = [(0.3, -2.4), (1.7, -3.6), (3.1, -2.4)]
    for i, (x, y) in enumerate(bombs):
        others = [f"Bomb{j + 1}" for j in range(len(bombs)) if j != i]
        L.add(tagged(f"Bomb{i + 1}", "prefabs/traps/Bomb", x, y,
                     comps=[{"type": "BoomLv9", "bomTrum": others}]))
    L.add(node("Door", pos=(3.4, 1.0), comps=[sprite("sprites/common/door.svg", "Props", 3)]))
    L.add(node("DoorOpen", pos=(4.9, 1.0)))
    L.prop("Treasure", "sprites/common/gold_bar.svg", 3.4, 0.6, order=1)
    L.prop("Plant", "sprites/house/plant.svg", -3.7, 0.45, scale=0.8, order=1)
    L.prop("Clock", "sprites/house/post.svg", -2.4, 4.2)
    L.target("sprites/common/key.svg", 1.4, 2.2, marker_dy=0.9,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Door", "winTargetPos": "DoorOpen"})
    return L


def lv10():
    """The spring fist guards the short way round; a fresh cake appears where one is taken."""
    L = Level(10, "house")
    L.wall("Shelf", 0.0, 0.0, 5.0, 0.5)
    L.add(tagged("Fist", "prefabs/traps/SpringFist", 4.0, -0.75))
    L.prop("Table", "sprites/kitchen/table.svg", 0.5, 1.05, scale=0.8, order=0)
    # The copy made on the grab: a second cake waits under the first one.
    L.add(node("Plate", pos=(0.5, 2.05), comps=[sprite("sprites/common/cake.svg", "Props", 1)]))
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    L.prop("Clock", "sprites/house/post.svg", 2.9, 4.3)
    L.target("sprites/common/cake.svg", 0.5, 2.05, size=1.1,
             effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "Plate"})
    return L


def lv11():
    """The museum: a portrait that is not what it seems; a pulsing saw and a sensor that sends the
    guard."""
    L = Level(11, "museum")
    L.wall("Wall", 1.0, 0.5, 7.0, 0.5)
    L.add(node("Saw", pos=(0.6, 4.5), tag="Player", layer=HAZARD, scale=0, comps=[
        sprite("sprites/traps/saw.svg", "Hazards", 0), circle(0.6, trigger=True),
        {"type": "TrapGameEffect", "trap": "TRAPSCALE", "speed": 1.2, "ScaleToTrap": 1.0},
        {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, -360], "duration": 1.0, "loops": -1,
         "loopType": "Restart", "ease": "Linear", "autoPlay": True}]))
    L.add(node("Sensor", pos=(3.7, -0.05), layer=REACTIVE, rot=-90, comps=[
        sprite("sprites/traps/laser_emitter.svg", "Hazards", 0), box(0.8, 0.8, trigger=True),
        {"type": "TrapGameEffect", "trap": "TRAPMOVE", "speed": 0.8, "objMove": ["Guard"],
         "pos1": ["GuardIn"], "pos2": ["GuardOut"]}]))
    L.add(node("Guard", pos=(6.0, -1.5), tag="Player", layer=HAZARD, comps=[
        sprite("sprites/traps/guard.svg", "Hazards", 2), box(1.0, 2.1, trigger=True)]))
    L.add(node("GuardIn", pos=(3.3, -1.5)))
    L.add(node("GuardOut", pos=(6.0, -1.5)))
    L.prop("Pedestal", "sprites/museum/pedestal.svg", -1.0, -5.6, order=0)
    L.prop("Vase", "sprites/common/trophy.svg", -1.0, -4.45, order=1)
    L.prop("Column", "sprites/museum/column.svg", 3.9, -4.45, order=0)
    L.prop("Frame", "sprites/museum/frame.svg", 3.2, 3.5, order=0, scale=1.25)
    L.target("sprites/common/painting_a.svg", 3.2, 3.5, size=1.3, marker_dy=1.3,
             effect={"type": "TargetEffect", "target": "DOIANH", "targetTrue": True, "Sprme": "target",
                     "spr": "sprites/common/painting_b.svg"})
    return L


def lv12():
    """The sleeping dog and the camera: a crossed camera lights the laser cage round the diamond."""
    L = Level(12, "museum")
    L.wall("WallLow", -1.35, -2.2, 6.3, 0.5)
    L.wall("WallHigh", 1.35, 1.8, 6.3, 0.5)
    L.add(node("Camera", pos=(3.55, 1.05), layer=REACTIVE, comps=[
        sprite("sprites/traps/camera.svg", "Hazards", 1, flipX=True), box(1.0, 3.2, trigger=True, center=(0, -1.4)),
        {"type": "TrapGameEffect", "trap": "ACTIVE", "objectShow": ["Cage"], "objectOff": ["CameraLight"]}],
        children=[node("View", pos=(0, -1.6), scale=[0.75, 1.3, 1], comps=[
            sprite("sprites/traps/lamp_small_light.svg", "Hazards", 0, color=[1, 0.3, 0.3, 0.35])])]))
    L.add(node("CameraLight", pos=(3.9, 1.35), comps=[sprite("sprites/common/hint_dot.svg", "Effects", 2,
                                                             color=[0.4, 1, 0.4, 1])]))
    L.add(node("Cage", pos=(-3.0, 3.9), tag="Player", layer=HAZARD, active=False, comps=[
        sprite("sprites/heist/laser_grid.svg", "Hazards", 3), box(2.4, 2.4, trigger=True)]))
    L.add(node("Dog", pos=(3.3, 2.75), tag="Player2", layer=HAZARD, comps=[
        {"type": "SkeletonAnimation", "skeletonData": "anims/dog.json", "AnimationName": "idle", "loop": True,
         "sortingLayerName": "Hazards", "sortingOrder": 2},
        box(1.6, 1.1, trigger=True),
        {"type": "TrapGameEffect", "trap": "SETANI", "Chay": ["Dog"], "nameAnim": ["sleep"]}]))
    L.prop("Pedestal", "sprites/museum/pedestal.svg", -3.0, 2.9, order=0, scale=0.9)
    L.prop("Column", "sprites/museum/column.svg", 3.9, -4.45, order=0)
    L.target("sprites/common/diamond.svg", -3.0, 3.85, marker_dy=1.0)
    return L


def build_all():
    return [lv1(), lv2(), lv3(), lv4(), lv5(), lv6(), lv7(), lv8(), lv9(), lv10(), lv11(), lv12()]


# ---------------------------------------------------------------------------------------------
# Output.


def dump(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=1, ensure_ascii=False) + "\n"
    with open(path, "w") as f:
        f.write(text)


def find_child(n, name):
    for c in n.get("children", []):
        if c.get("name") == name:
            return c
    return None


def main():
    prefabs = {
        "Hero": hero_prefab(), "HandRig": hand_rig_prefab(), "HintHand": hint_hand_prefab(),
        "Tutorial": tutorial_prefab(), "Endings": endings_prefab(), "Target": target_prefab(),
        "Coin": coin_prefab(), "Wall": wall_prefab(), "Bounds": bounds_prefab(), "Stt": stt_prefab(),
        "Cactus": hazard_prefab("Cactus", "sprites/traps/cactus.svg", 0.8, 1.45),
        "Knife": hazard_prefab("Knife", "sprites/traps/knife.svg", 1.6, 0.36),
        "Spikes": hazard_prefab("Spikes", "sprites/traps/spikes.svg", 1.4, 0.4),
    }
    for name, p in prefabs.items():
        dump(os.path.join(RES, "prefabs", name + ".json"), p)
    dump(os.path.join(RES, "prefabs", "materials", "arm.json"),
         {"style": "Normal", "mainTexture": "sprites/hero/arm_normal.svg", "mainTextureScale": [1, 1]})
    for name, a in anims().items():
        dump(os.path.join(RES, "anims", name + ".json"), a)

    only = set(int(a) for a in sys.argv[1:])
    for L in build_all():
        if only and L.n not in only:
            continue
        root = L.build()
        path = os.path.join(RES, "Level", f"lv{L.n}.json")
        # Keep the recorded hint path of the existing file.
        if os.path.exists(path):
            with open(path) as f:
                old = json.load(f)
            oh = find_child(old, "HintHand")
            if oh and oh.get("children"):
                find_child(root, "HintHand")["children"] = oh["children"]
        dump(path, root)
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
