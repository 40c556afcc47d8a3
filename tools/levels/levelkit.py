"""Builders shared by every level script: template nodes, the shared prefabs and animation data,
and the `Level` class that assembles a level template around the hero, the hand rig and the hint.

World units throughout (60 px = 1 unit; the camera shows x in [-4.5, 4.5], y in [-8, 8]; play stays
between y = -7 and 6).

What catches level makers out:
- On the way home the hand's grab box (0.8 wide, a trigger) replaces its 0.6 drag box and touches
  hazards within about 0.6-0.9 of the arm's tight line; a carried prize rides 0.42 ahead of the hand.
- The bots drive straight between the recorded bend points of the hint, so a hint segment that
  clips a wall corner sticks the hand there; a post to wrap gives the arm a clean bend.
- Timed traps must let a set-off at 0 s (the checker) and at 3 s (the game's bot, which reaches the
  traps some 0.4-0.8 s later than `levelcheck --delay 3`) both win; cycles that divide 5 s keep the
  bot's later starts (8 s, 13 s after an ad) in step as well.
- MoveTrap switches its traffic light on at its first move: clear `traffiLight` to hide it.
"""
import json
import math
import os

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
         "posBoc": "Hand/PosBoc", "sttTarget": "TargetMarker", "CreatHint": False, "grabBurst": "GrabBurst"},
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
         "textureMode": "Tile", "material": "prefabs/materials/arm.json", "sortingLayerName": "Arm",
         "sortingOrder": 0},
    ])
    marker = node("TargetMarker", scale=1, children=[
        node("Arrow", comps=[sprite("sprites/common/target_marker.svg", "Effects", 5),
                             tween("LocalMove", (0, 0.22, 0), 0.55, frm=(0, 0, 0))]),
    ])
    # Flashes where the prize is caught.
    burst = node("GrabBurst", active=False, comps=[sprite("sprites/common/grab_burst.svg", "Effects", 8)])
    return node("HandRig", children=[hand, arm, arm_line, marker, burst])


def hint_hand_prefab():
    return node("HintHand", active=False, comps=[
        {"type": "handHint", "CheckHint": True},
        # A strong orange line, wide enough to follow on the pale rooms and the dark ones alike.
        {"type": "PolylineRenderer", "startWidth": 0.13, "endWidth": 0.13, "color": "#ff6a2b",
         "useWorldSpace": False, "sortingLayerName": "Effects", "sortingOrder": -4},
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
    """Placed at the hero's position; every pose is hidden until an ending shows it. The lose poses
    say what caught the hero: a trap's CatchPose names one (LOSE_POSES)."""
    return node("Endings", children=[
        node("WinPose", pos=(0.28, 0.05), active=False, comps=[
            {"type": "SkeletonAnimation", "skeletonData": "anims/hero_win.json", "AnimationName": "cheer",
             "loop": True, "sortingLayerName": "Character", "sortingOrder": 10,
             "attachmentPart": "prize", "attachmentSize": 0.95}]),
        node("LoseCaught", pos=(0.1, 0.12), active=False, comps=[
            {"type": "SkeletonAnimation", "skeletonData": "anims/hero_caught.json", "AnimationName": "shake",
             "loop": True, "sortingLayerName": "Character", "sortingOrder": 10}]),
        node("LoseBitten", pos=(0.35, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_bitten.svg", "Character", 10),
            tween("LocalRotate", (0, 0, -4), 0.12, frm=(0, 0, 4))]),
        node("LoseBittenFish", pos=(0.1, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_bitten_fish.svg", "Character", 10),
            tween("LocalRotate", (0, 0, -4), 0.12, frm=(0, 0, 4))]),
        node("LoseZapped", pos=(0.1, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_zapped.svg", "Character", 10),
            tween("Scale", (1.04, 0.97, 1), 0.08, frm=(0.97, 1.03, 1))]),
        node("LoseHurt", pos=(0.2, 0.1), active=False, comps=[
            sprite("sprites/hero/lose_hurt.svg", "Character", 10),
            tween("LocalRotate", (0, 0, -3), 0.1, frm=(0, 0, 3))]),
        node("EndingWin", pos=(0.3, 2.1), active=False, comps=[
            sprite("sprites/common/star.svg", "Effects", 10, color=[1, 1, 1, 0]),
            tween("Scale", (1.6, 1.6, 1), 0.6, frm=(1.2, 1.2, 1))]),
    ])


# The lose poses a trap can name with {"type": "CatchPose", "pose": ...}: a cage for alarms, lamps
# and guards, a dog's or a fish's bite, a zap for lasers, a sore hand for anything sharp or hard.
LOSE_POSES = ["LoseCaught", "LoseBitten", "LoseBittenFish", "LoseZapped", "LoseHurt"]


def catch_pose(pose, L=None):
    """The CatchPose of a trap: one of LOSE_POSES, or a pose of level L's own (Level.own_pose)."""
    assert pose in LOSE_POSES or (L is not None and pose in L.own_poses), pose
    return {"type": "CatchPose", "pose": pose}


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


def hazard_prefab(name, spr, w, h, tag="Player", layer=HAZARD, shape=None, order=0, extra=None,
                  pose="LoseHurt"):
    comps = [sprite(spr, "Hazards", order)]
    comps.append(shape if shape else box(w, h, trigger=True))
    comps.append(catch_pose(pose))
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


def win_sparkles(d):
    """The three sparkles around the win pose pulse out of step over an animation of d seconds."""
    return {
        "sparkleA": {"scale": [[0, 0.4, 0.4], [r(d / 2), 1.2, 1.2], [d, 0.4, 0.4]]},
        "sparkleB": {"scale": [[0, 1.1, 1.1], [r(d / 2), 0.3, 0.3], [d, 1.1, 1.1]]},
        "sparkleC": {"scale": [[0, 0.6, 0.6], [r(d / 3), 1.0, 1.0], [d, 0.6, 0.6]]},
    }


# The hero's win moves: (duration, the "pose" part's timelines).
WIN_MOVES = {
    "cheer": (0.9, {"pose": {"position": [[0, 0, 0], [0.45, 0, 0.12], [0.9, 0, 0]],
                             "rotation": [[0, 0], [0.45, -2], [0.9, 0]]}}),
    "jump": (0.9, {"pose": {"position": [[0, 0, 0], [0.25, 0, 0.38], [0.5, 0, 0], [0.9, 0, 0]],
                            "scale": [[0, 1, 1], [0.5, 1, 1], [0.58, 1.08, 0.9], [0.7, 1, 1]]}}),
    "sway": (1.2, {"pose": {"rotation": [[0, -7], [0.6, 7], [1.2, -7]]}}),
    "hop": (1.1, {"pose": {"position": [[0, 0, 0], [0.15, 0, 0.2], [0.3, 0, 0], [0.45, 0, 0.2], [0.6, 0, 0],
                                        [1.1, 0, 0]]}}),
    "lift": (1.0, {"pose": {"scale": [[0, 1, 1], [0.5, 1.07, 1.07], [1.0, 1, 1]],
                            "position": [[0, 0, 0], [0.5, 0, 0.08], [1.0, 0, 0]]}}),
    "shimmy": (0.8, {"pose": {"position": [[0, -0.1, 0], [0.2, 0.1, 0.05], [0.4, -0.1, 0], [0.6, 0.1, 0.05],
                                           [0.8, -0.1, 0]],
                              "rotation": [[0, 3], [0.2, -3], [0.4, 3], [0.6, -3], [0.8, 3]]}}),
    "rock": (2.0, {"pose": {"rotation": [[0, -4], [1.0, 4], [2.0, -4]],
                            "position": [[0, 0, 0], [0.5, 0, 0.1], [1.0, 0, 0], [1.5, 0, 0.1], [2.0, 0, 0]]}}),
    "shiver": (0.6, {"pose": {"rotation": [[0, -2], [0.1, 2], [0.2, -2], [0.3, 2], [0.4, -2], [0.6, 0]],
                              "position": [[0, 0, 0], [0.3, 0, 0.1], [0.6, 0, 0]]}}),
    "sneak": (1.2, {"pose": {"scale": [[0, 1, 1], [0.3, 1.03, 0.92], [0.6, 1, 1], [1.2, 1, 1]],
                             "position": [[0, 0, 0], [0.3, 0.08, -0.05], [0.6, 0, 0.15], [0.8, 0, 0], [1.2, 0, 0]]}}),
}

# The win move of each theme.
WIN_POSE = {"kitchen": "cheer", "house": "jump", "museum": "sway", "park": "hop", "bank": "lift",
            "farm": "shimmy", "harbour": "rock", "ice": "shiver", "heist": "sneak"}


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
            # Held up in the raised hand; each level shows its own prize here (the attachment).
            {"name": "prize", "parent": "pose", "sprite": "sprites/common/bag.svg", "position": [0.64, 0.86]},
            {"name": "sparkleA", "sprite": "sprites/common/sparkle.svg", "position": [-1.1, 0.9]},
            {"name": "sparkleB", "sprite": "sprites/common/sparkle.svg", "position": [1.2, 1.2]},
            {"name": "sparkleC", "sprite": "sprites/common/sparkle.svg", "position": [0.9, -0.6]},
        ],
        # A pose of its own for each theme (WIN_POSE); the prize part follows the pose.
        "animations": {name: {"duration": d, "parts": dict(pose, **win_sparkles(d))}
                       for name, (d, pose) in WIN_MOVES.items()},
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
            "catchPoses": ["Endings/" + p for p in LOSE_POSES],
        }
        self.own_poses = []
        self.target_pos = None
        self.target_sprite = "sprites/common/bag.svg"
        self.target_scale = None
        self.marker = None
        self.tutorial = None
        self.stt_pos = None
        self.add(node("Background", pos=(0, 0), comps=[sprite(f"sprites/{bg or theme}/bg.svg", "Background", 0)]))

    def add(self, n):
        self.children.append(n)
        return n

    def own_pose(self, name):
        """Makes the root object `name` (a lose pose this level draws itself) one of the catch
        poses, so a trap can name it and every other catch pose stays hidden when it shows."""
        if name not in self.own_poses:
            self.own_poses.append(name)
            self.content["catchPoses"].append(name)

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
        self.target_sprite = spr
        self.target_scale = scale
        self.marker = (x, y + marker_dy)
        # The medal hangs at the prize's lower right, or its lower left where the right edge of the
        # screen would cut it (the badge is 0.67 wide and swings a little).
        self.stt_pos = (x + 0.55 if x + 0.55 + 0.4 <= 4.5 else x - 0.55, y - 0.45)
        return self.add(node("target", prefab="prefabs/Target", pos=(x, y), comps=comps, children=children,
                             scale=scale))

    def tutorial_points(self, *pts):
        self.tutorial = pts

    def build(self):
        lv = self.n
        th = self.theme
        kids = list(self.children)
        if th == "park":
            kids[1:1] = park_supports(kids)
        kids.append(node("Bounds", prefab="prefabs/Bounds"))
        kids.append(node("Hero", prefab="prefabs/Hero", pos=self.hero))
        # The hero cheers with this level's own prize.
        kids.append(node("Endings", prefab="prefabs/Endings", pos=self.hero, overrides={
            "WinPose": {"components": [{"type": "SkeletonAnimation", "attachment": self.target_sprite,
                                        "AnimationName": WIN_POSE.get(self.theme, "cheer")}]}}))
        hand_over = {"transform": {"position": P(*self.hand)},
                     "components": [{"type": "DragHand", "Lvme": ".", "ObjectHint": "HintHand",
                                     "Tutorial": "Tutorial/Pointer" if self.tutorial else None}]}
        kids.append(node("HandRig", prefab="prefabs/HandRig", overrides={
            "Hand": hand_over,
            "Arm": {"components": [{"type": "Rope", "frontEnd": "Hero/Shoulder"}]},
            "TargetMarker": {"transform": {"position": P(*self.marker)}},
        }))
        # The prize's medal rides on the prize, so it goes with the grab instead of staying behind.
        prize = next((k for k in kids if k.get("name") == "target" and k.get("prefab") == "prefabs/Target"), None)
        if prize is not None and self.target_pos:
            sc = self.target_scale or 1
            sc = sc[0] if isinstance(sc, (list, tuple)) else sc
            rel = ((self.stt_pos[0] - self.target_pos[0]) / sc, (self.stt_pos[1] - self.target_pos[1]) / sc)
            prize.setdefault("children", []).append(
                node("Stt", prefab="prefabs/Stt", pos=rel, scale=r(1 / sc) if sc != 1 else None))
            self.content["stt"] = "target/Stt"
        else:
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
# Park supports: nothing solid floats in the park's sky. A hedge stands on wooden legs, a round
# hedge is a topiary on its trunk and a bucket's beam is a swing frame; each leg runs down to the
# solid piece under it or into the hill line of the park's backdrop. Legs are scenery behind the
# play (no collider): the arm passes in front of them as in front of the trees.

# The backdrop's hill line (bg.svg: M0 640 Q120 560 260 620 T540 590), in pixels.
_PARK_HILLS = [((0, 640), (120, 560), (260, 620)), ((260, 620), (400, 680), (540, 590))]


def park_ground(x):
    """The height of the park's hill line at x (world units)."""
    px = (x + 4.5) / PX
    for a, c, b in _PARK_HILLS:
        if a[0] <= px <= b[0] or b is _PARK_HILLS[-1][2]:
            lo, hi = 0.0, 1.0
            for _ in range(30):  # the curves' x grows with t: bisect for t
                t = (lo + hi) / 2
                if (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * c[0] + t * t * b[0] < px:
                    lo = t
                else:
                    hi = t
            t = max(0.0, min(1.0, lo))
            py = (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * c[1] + t * t * b[1]
            return 8.0 - py * PX
    return -2.0


def _comp(n, kind):
    return next((c for c in n.get("components", []) if c.get("type") == kind), None)


def _solid_extent(n):
    """(x0, x1, y0, y1) of a top-level solid piece (a wall's box or a post's circle), or None."""
    if n.get("layer") != WALL or "transform" not in n:
        return None
    x, y = n["transform"]["position"][:2]
    b, c = _comp(n, "BoxCollider"), _comp(n, "CircleCollider")
    if b:
        w, h = b["size"][:2]
        return x - w / 2, x + w / 2, y - h / 2, y + h / 2
    if c:
        rad = c["radius"]
        return x - rad, x + rad, y - rad, y + rad
    return None


# Props that need legs under them in the park: (leg width, inset of the two legs from the ends,
# or None for one leg in the middle, the leg's tint).
_PARK_PROP_LEGS = {
    "sprites/park/beam.svg": (0.16, 0.3, None),
    "sprites/park/flower_bed.svg": (0.14, 0.35, None),
    "sprites/park/balloon_cart.svg": (0.14, 0.45, None),
    "sprites/park/sign_grass.svg": (0.13, None, [0.8, 0.74, 0.76, 1]),  # the sign's own post, longer
}


def park_supports(kids):
    legs = []
    solids = [(n, e) for n in kids for e in [_solid_extent(n)] if e]

    def leg(name, x, top, width, owner, tint=None, min_ground=0.45):
        # Down to the nearest solid top under (x, top), else a little into the hills; a piece just
        # over the hill line already reads as standing on the lawn, and one whose foot is inside
        # a solid piece stands on it.
        if any(n is not owner and x0 - 0.1 <= x <= x1 + 0.1 and y0 - 0.1 <= top <= y1 + 0.1
               for n, (x0, x1, y0, y1) in solids):
            return
        # A solid piece a little under the hill line still takes the leg (no foot hanging over it).
        floor, on_ground = park_ground(x) - 0.12, True
        below = [y1 for n, (x0, x1, y0, y1) in solids
                 if n is not owner and x0 + 0.05 <= x <= x1 - 0.05 and y1 <= top + 0.02]
        if below and max(below) > floor - 0.6:
            floor, on_ground = max(below), False
        length = top - floor
        if length < (min_ground if on_ground else 0.1):
            return
        legs.append(node(name, pos=(x, (top + floor) / 2), comps=[
            sprite("sprites/park/pole.svg", "Background", 1, size=(width, length), color=tint)]))
        if on_ground:
            legs.append(node(name + "Foot", pos=(x, floor + 0.04), comps=[
                sprite("sprites/park/pole_foot.svg", "Background", 2)]))

    for n, (x0, x1, y0, y1) in solids:
        spr = (_comp(n, "SpriteRenderer") or {}).get("sprite", "")
        name = n.get("name", "Piece")
        if spr == "sprites/park/post.svg":
            leg(name + "Trunk", (x0 + x1) / 2, (y0 + y1) / 2, 0.2, n)
        elif spr.startswith("sprites/park/wall_"):
            if x1 - x0 > 1.6:
                leg(name + "LegL", x0 + 0.45, y0 + 0.05, 0.18, n)
                leg(name + "LegR", x1 - 0.45, y0 + 0.05, 0.18, n)
            else:
                leg(name + "Leg", (x0 + x1) / 2, y0 + 0.05, 0.18, n)
    for n in kids:
        # A saw's striped rail is held up at both ends.
        s = _comp(n, "SpriteRenderer")
        if s and s.get("sprite") == "sprites/traps/rail.svg" and "transform" in n and "size" in s:
            x, y = n["transform"]["position"][:2]
            a = math.radians(n["transform"].get("rotation") or 0)
            half = s["size"][0] / 2 - 0.15
            for side, k in (("A", -1), ("B", 1)):
                leg(n["name"] + "Leg" + side, x + k * half * math.cos(a), y + k * half * math.sin(a), 0.14, n)
    for n in kids:
        s = _comp(n, "SpriteRenderer")
        kind = _PARK_PROP_LEGS.get((s or {}).get("sprite"))
        if not kind or "transform" not in n:
            continue
        width, inset, tint = kind
        x, y = n["transform"]["position"][:2]
        sc = n["transform"].get("scale") or 1
        sc = sc[0] if isinstance(sc, (list, tuple)) else sc
        w, h = svg_size(s["sprite"])
        bottom = y - h * sc / 2 + 0.05
        if s["sprite"].endswith("beam.svg"):
            bottom = y  # the frame's posts run up behind the beam to its middle
        if inset is None:
            leg(n["name"] + "Leg", x, bottom, width, n, tint, min_ground=0.1)
        else:
            leg(n["name"] + "LegL", x - w * sc / 2 + inset, bottom, width, n, tint)
            leg(n["name"] + "LegR", x + w * sc / 2 - inset, bottom, width, n, tint)
    return legs


# ---------------------------------------------------------------------------------------------
# Level helpers.


def tagged(name, prefab, x, y, rot=None, scale=None, comps=None, tag=None, layer=None, children=None, active=None):
    return node(name, prefab=prefab, pos=(x, y), rot=rot, scale=scale, comps=comps, tag=tag, layer=layer,
                children=children, active=active)


def guard(L, name, x1, x2, y, speed=1.2, wait=1.5, tag=None, light=False, pose=None):
    """A guard walking his round between x1 and x2 (his feet on y - 1.05). Tagged "Player2" he
    collars the hero himself (a level shows that pose itself and names it as `pose`)."""
    cx = (x1 + x2) / 2
    n = tagged(name, "prefabs/traps/MovingGuard", cx, y,
               comps=[{"type": "MoveTrap", "speed": speed, "timeDelay": wait}])
    n["overrides"] = {"Guard": {"transform": {"position": P(x1 - cx, 0)}},
                      "Pos1": {"transform": {"position": P(x1 - cx, 0)}},
                      "Pos2": {"transform": {"position": P(x2 - cx, 0)}}}
    if tag:
        n["overrides"]["Guard"]["tag"] = tag
    if pose:
        # The pose draws him holding the hero: the walking guard leaves the scene while it shows.
        n["components"].append(dict(catch_pose(pose, L), replaces=[name + "/Guard"]))
    if not light:
        n["components"][0]["traffiLight"] = None
        n["overrides"]["TrafficLight"] = {"active": False}
    return L.add(n)


def roller(L, name, a, b, start=0.0, wait=0.5, period=5.0, size=0.75, spr="sprites/traps/saw.svg"):
    """A spinning saw rolling to and fro on a striped rail from `a` to `b`, waiting `wait` seconds
    at each end; one round trip takes `period` seconds (5 s keeps late starts in step, see above).
    `start` (0..1) is where along the rail it stands when the level opens; it sets off for `b`
    after `wait` seconds. End `b` goes just across the last stretch to the prize and the rail runs
    away from it: the saw stops on the route once a round and rolls off again, and a player who
    watches it sets off as it leaves. A single pass per round keeps the open spell long enough for
    a set-off at 0 s and at 3 s to win."""
    import math
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    d = math.hypot(b[0] - a[0], b[1] - a[1])
    speed = d / (period / 2 - wait)
    ang = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    L.add(node(name + "Rail", pos=(mx, my), rot=ang, comps=[
        sprite("sprites/traps/rail.svg", "Props", 1, size=(d + 0.5, 0.3))]))
    sx, sy = a[0] + (b[0] - a[0]) * start - mx, a[1] + (b[1] - a[1]) * start - my
    return L.add(node(name, pos=(mx, my), comps=[
        {"type": "MoveTrap", "pos1": name + "/Pos1", "pos2": name + "/Pos2", "speed": r(speed, 4), "timeDelay": wait}], children=[
        node("Saw", pos=(sx, sy), tag="Player", layer=HAZARD, scale=size, comps=[
            sprite(spr, "Hazards", 3), circle(0.62, trigger=True), catch_pose("LoseHurt"),
            {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, -360], "duration": 0.8, "loops": -1,
             "loopType": "Restart", "ease": "Linear", "autoPlay": True}]),
        node("Pos1", pos=(a[0] - mx, a[1] - my)),
        node("Pos2", pos=(b[0] - mx, b[1] - my)),
    ]))


def saw_lane(L, name, y, cross_x, cross_t, leftward=False, speed=8.0, size=0.75):
    """A saw shooting along a slot across the whole room at height `y`, once every 5 s: it passes
    x = `cross_x` `cross_t` seconds into each run (from about 0.7 to 4.3 s for a crossing near the
    middle, as each run starts and ends off screen). It runs behind the furniture. Put the slot
    where only the last stretch to the prize crosses it: the player sees the saw go by and
    sets off after it."""
    w = speed * 5.0 * (-1 if leftward else 1)
    x0 = cross_x - cross_t / 5.0 * w
    L.add(node(name + "Slot", pos=(0, y), comps=[sprite("sprites/traps/rail.svg", "Props", 0, size=(9.4, 0.3))]))
    return L.add(node(name, pos=(x0, y), tag="Player", layer=HAZARD, scale=size, comps=[
        sprite("sprites/traps/saw.svg", "Props", 1), circle(0.62, trigger=True), catch_pose("LoseHurt"),
        {"type": "Otolv4", "posx": r(x0 + w)},
        {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, 360 if leftward else -360],
         "duration": 0.6, "loops": -1, "loopType": "Restart", "ease": "Linear", "autoPlay": True}]))


def saw_run(L, name, a, c, phase=0.0, speed=4.0, size=0.75):
    """A saw that flies in from off the screen at `a` every 5 s, straight through `c`, and into the
    furniture `c` ends in (or off the far edge): the slot it runs in is drawn from the room's edge to
    `c`. It sets off `phase` seconds after the level opens, crosses at `speed` units a second and
    spends the rest of its 5 s round out of sight, so the route it crosses is shut for a short spell
    a watching player sees coming, from the level's first seconds on. Lay `c` just inside a wall,
    the lane across the last stretch to the prize only. The saw runs behind the furniture."""
    import math
    dx, dy = c[0] - a[0], c[1] - a[1]
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    # Off the screen the saw goes on from far away, so it keeps its speed with one 5 s round.
    start = (c[0] - ux * speed * 5.0, c[1] - uy * speed * 5.0)
    ang = math.degrees(math.atan2(dy, dx))
    L.add(node(name + "Slot", pos=((a[0] + c[0]) / 2, (a[1] + c[1]) / 2), rot=ang, comps=[
        sprite("sprites/traps/rail.svg", "Props", 0, size=(d, 0.3))]))

    def blade():
        return node("Saw", tag="Player", layer=HAZARD, scale=size, comps=[
            sprite("sprites/traps/saw.svg", "Props", 1), circle(0.62, trigger=True), catch_pose("LoseHurt"),
            {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, -360], "duration": 0.6, "loops": -1,
             "loopType": "Restart", "ease": "Linear", "autoPlay": True}])

    if phase > 0:
        # The round already under way when the level opens: this saw is where the first one would
        # be had it set off `phase` seconds before the start, and vanishes into the wall as the
        # first one sets off, so a player sees the saw come by from the start.
        first = (c[0] - ux * speed * phase, c[1] - uy * speed * phase)
        L.add(node(name + "Early", pos=first, comps=[
            tween("LocalMove", (c[0], c[1], 0), phase, loops=1, ease="Linear", frm=(first[0], first[1], 0))],
            children=[node("Gone", comps=[tween("Scale", (0, 0, 1), 0.02, loops=1, ease="Linear", frm=(1, 1, 1),
                                                delay=phase)], children=[blade()])]))
    return L.add(node(name, pos=start, comps=[
        tween("LocalMove", (c[0], c[1], 0), 5.0, loop_type="Restart", ease="Linear", frm=(start[0], start[1], 0),
              delay=phase)], children=[blade()]))


def trap_prefab(name):
    return os.path.exists(os.path.join(RES, "prefabs", "traps", name + ".json"))


# ---------------------------------------------------------------------------------------------
# Output.


def write_prefabs():
    """The shared prefabs, the arm material and the animation data."""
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


def dump(path, obj):
    """Writes the file only when its content changes (several people may run the levels at once,
    and the hint recorder lays its points out in a style of its own)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=1, ensure_ascii=False) + "\n"
    if os.path.exists(path):
        with open(path) as f:
            try:
                if json.load(f) == obj:
                    return
            except ValueError:
                pass
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def find_child(n, name):
    for c in n.get("children", []):
        if c.get("name") == name:
            return c
    return None
