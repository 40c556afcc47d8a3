"""Levels 61-70: the ice palace."""
from levelkit import *  # noqa: F401,F403


def snow_cannon(name, x, y, rot=0.0, flip=False):
    """A snow cannon: touched by the hand or crossed by the arm it blows a drift of snow that
    freezes whatever reaches into it (the third lose pose). Routes keep clear of the spot a little
    way out of the muzzle where the drift lands."""
    scale = [-1, 1, 1] if flip else None
    # The cannon turns on a plate bolted to the wall behind its wheel, so it does not hang in the air.
    import math
    wx, wy = (0.417 if flip else -0.417), -0.258
    a = math.radians(rot)
    mount = (x + wx * math.cos(a) - wy * math.sin(a), y + wx * math.sin(a) + wy * math.cos(a))
    return [node(name + "Mount", pos=mount, scale=1.5, comps=[sprite("sprites/ice/cannon_mount.svg", "Props", 1)]),
            tagged(name, "prefabs/traps/SnowCannon", x, y, rot=rot, scale=scale)]


def laser(L, name, x, y, length, rot=0.0, emitter=True):
    """A laser beam (centre x, y) with its emitter at the start end; the beam is what hurts."""
    children = [node("Beam", tag="Player", layer=HAZARD, comps=[
        sprite("sprites/traps/laser_beam.svg", "Hazards", 1, size=(length, 0.13)), box(length, 0.13, trigger=True),
        catch_pose("LoseZapped")])]
    if emitter:
        children.append(node("Emitter", pos=(-length / 2 - 0.12, 0), comps=[
            sprite("sprites/traps/laser_emitter.svg", "Hazards", 2)]))
    return L.add(node(name, pos=(x, y), rot=rot, children=children))


def smoke(L, name, x, y, guards, first, scale=None, every=1.3, reversed_=False, shown=None, clear=None):
    """A cloud of frost smoke; while it hangs there the guarded colliders are off (on, if reversed).
    It first comes `first` s in and then switches every `every` + 0.2 s; `shown` and `clear` give
    the waits while it hangs there and while the air is clear their own lengths. Long cover with a
    short clear spell gives a player who sets off a few seconds late the same cover and never keeps
    one waiting long; a short beat makes a rhythm to catch."""
    timing = {k: v for k, v in (("timeShown", shown), ("timeClear", clear)) if v is not None}
    return L.add(tagged(name, "prefabs/traps/Smoke", x, y, scale=scale, comps=[
        {"type": "SmokeLv18", "listBoxNvp": guards, **({} if len(timing) == 2 else {"duration": every}),
         "timeOffStart": first, "DaoChieu": reversed_, **timing}]))


# The palace's own second lose pose (second_pose), named by the seals and the panes of ice glass.
SECOND_POSE = {"type": "CatchPose", "pose": "PoseSecond"}


def seal(name, x, y, flip=False, frost=False):
    """A seal that snaps at a hand or an arm within reach (the bitten lose pose). With `frost` it
    also carries the palace's icy fail sound: the level's second fail sound plays its third clip."""
    # The bitten pose draws the seal on the hero's hand: this one leaves the scene while it shows.
    comps = [sprite("sprites/ice/seal.svg", "Hazards", 1, flipX=flip), box(1.3, 0.9, trigger=True, center=(0, -0.1)),
             dict(SECOND_POSE, replaces=[name])]
    if frost:
        comps.append({"type": "GoiAmThuaThree", "amthanh": "."})
    return node(name, pos=(x, y), tag="Player2", layer=HAZARD, comps=comps)


def ice_window(name, x, y, scale=None):
    """A pane of the palace's ice glass: the hand bumping into it or the arm lying across it
    shatters it and the level is lost (the second lose pose). The arm does not wrap around it."""
    return tagged(name, "prefabs/traps/IceWindow", x, y, scale=scale,
                  comps=[{"type": "Cuasobang67", "hand": "HandRig/Hand"}, SECOND_POSE])


def second_pose(L, kind):
    """The palace's own second lose pose: bitten by a seal, or caught in the cage once a pane of
    ice glass is broken (the shared pose has a dog)."""
    if kind == "seal":
        spr, at, shake = "sprites/ice/lose_seal.svg", (0.35, 0.1), tween("LocalRotate", (0, 0, -4), 0.12, frm=(0, 0, 4))
    else:
        spr, at, shake = "sprites/hero/lose_caught.svg", (0.1, 0.12), tween("LocalRotate", (0, 0, 2.5), 0.1, frm=(0, 0, -2.5))
    L.add(node("PoseSecond", pos=(L.hero[0] + at[0], L.hero[1] + at[1]), active=False,
               comps=[sprite(spr, "Character", 10), shake]))
    L.content["ShowPosClose2"] = ["PoseSecond"]
    L.own_pose("PoseSecond")


def write_anims():
    """The palace's own skeletons: the ice gate that rolls up and the lever that is thrown."""
    gate = {
        # The bars hang from the gate's top, so scaling the top rolls the gate up into the lintel.
        "parts": [{"name": "top", "position": [0, 1.2]},
                  {"name": "bars", "parent": "top", "sprite": "sprites/ice/ice_gate.svg", "position": [0, -1.2]}],
        "animations": {
            "closed": {"duration": 1.0, "parts": {"top": {"scale": [[0, 1, 1]]}}},
            "open": {"duration": 0.8, "parts": {
                "top": {"scale": [[0, 1, 1], [0.15, 1, 1.04], [0.8, 1, 0.06]]},
                "bars": {"alpha": [[0, 1], [0.8, 0.5]]}}},
        },
    }
    lever = {
        "parts": [{"name": "pivot", "position": [0, -0.18]},
                  {"name": "handle", "parent": "pivot", "sprite": "sprites/ice/lever_handle.svg", "position": [0, 0.4]},
                  {"name": "base", "sprite": "sprites/ice/lever_base.svg", "position": [0, -0.2]}],
        "animations": {
            "idle": {"duration": 1.2, "parts": {"pivot": {"rotation": [[0, 35], [0.6, 38], [1.2, 35]]}}},
            "pull": {"duration": 0.35, "parts": {"pivot": {"rotation": [[0, 35], [0.25, -40], [0.35, -35]]}}},
        },
    }
    dump(os.path.join(RES, "anims", "ice_gate.json"), gate)
    dump(os.path.join(RES, "anims", "ice_lever.json"), lever)


def lever_gate(L, lever_at, gate_at, gate_h=2.4, extra_show=(), extra_off=(), hang=False):
    """A lever the hand (or the arm lying across it) throws: the ice gate it works rolls up and
    lets the hand through. The set-up of both animations sits on an object the lever switches on."""
    write_anims()
    lx, ly = lever_at
    gx, gy = gate_at
    L.add(node("Lever", pos=(lx, ly), rot=180 if hang else None, comps=[
        {"type": "SkeletonAnimation", "skeletonData": "anims/ice_lever.json", "AnimationName": "idle", "loop": True,
         "sortingLayerName": "Props", "sortingOrder": 3}]))
    L.add(node("LeverSwitch", pos=(lx - 0.1, ly), layer=REACTIVE, comps=[
        box(1.0, 0.9, trigger=True),
        {"type": "TrapGameEffect", "trap": "ACTIVE", "objectShow": ["GateWorks"] + list(extra_show),
         "objectOff": ["GateBlock"] + list(extra_off)}]))
    L.add(node("Gate", pos=(gx, gy), scale=[1, gate_h / 2.43, 1], comps=[
        {"type": "SkeletonAnimation", "skeletonData": "anims/ice_gate.json", "AnimationName": "closed", "loop": True,
         "sortingLayerName": "Props", "sortingOrder": 1}]))
    L.add(node("GateBlock", pos=(gx, gy), layer=WALL, comps=[box(0.45, gate_h)]))
    L.add(node("GateWorks", active=False, comps=[
        {"type": "SetAnimationLv68", "Chay": ["Lever", "Gate"], "nameAnim": ["pull", "open"]}]))


def lv61():
    """The snow cannon: the short way up the right side runs past it; go round through the hall."""
    L = Level(61, "ice")
    L.wall("LedgeLow", -1.25, -2.0, 6.5, 0.45)
    L.wall("LedgeHigh", 0.85, 1.6, 4.9, 0.45)
    L.children.extend(snow_cannon("Cannon", 3.7, -0.9, rot=60))
    L.prop("Snowman", "sprites/ice/snowman.svg", -3.3, -0.55, order=0)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, -4.8, order=0)
    L.prop("Block", "sprites/ice/ice_block.svg", 2.8, 2.55, order=0)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -0.4, 4.6, order=0)
    L.prop("Hole", "sprites/ice/ice_hole.svg", 0.4, -6.2, order=0)
    L.target("sprites/ice/ice_crystal.svg", 2.8, 3.65, marker_dy=1.1)
    return L


def lv62():
    """Frost smoke: the snow globe waits in a well under a laser lid. A second in the smoke rolls
    over the lid, and the beam is dark for 3.7 s of every 5; go over the well's wall and down
    under cover."""
    L = Level(62, "ice")
    L.wall("Ledge", 1.75, -1.5, 5.5, 0.45)
    L.wall("WellWall", 1.7, 0.85, 0.45, 4.3)
    laser(L, "Lid", 3.3, 0.3, 2.3)
    smoke(L, "Smoke", 3.25, 0.4, ["Lid/Beam"], first=1.05, scale=[1.1, 0.75, 1], shown=3.5, clear=1.1)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -1.2, 4.7, order=0)
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.2, -5.55, order=0, scale=0.9)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", -3.9, 1.9, order=0)
    L.target("sprites/ice/snow_globe.svg", 3.25, -0.64, marker_dy=1.75)
    return L


def lv63():
    """The seal on its ice block snaps at an arm cut across the hall; wrap the post above it. Its
    snap is the palace's icy fail sound."""
    L = Level(63, "ice")
    L.wall("LedgeLow", -1.15, -2.3, 6.7, 0.45)
    L.wall("LedgeHigh", 1.25, 1.9, 6.5, 0.45)
    L.post("Post", 1.3, 0.1)
    L.wall("SealBlock", -0.7, -1.36, 1.4, 1.4, spr="sprites/ice/ice_block.svg", collider=(1.4, 1.4))
    L.add(seal("Seal", -0.7, -0.05, frost=True))
    L.prop("Hole", "sprites/ice/ice_hole.svg", 2.3, -6.2, order=0)
    L.add(seal("SealLow", 2.3, -5.55, flip=True))
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, 3.7, order=0)
    L.prop("Block", "sprites/ice/ice_block.svg", -3.3, 2.85, order=0)
    roller(L, "Roller", (1.22, 5.23), (-2.99, 3.13), start=0.25, wait=0.1)
    L.target("sprites/ice/penguin_idol.svg", -3.3, 4.2, marker_dy=1.2)
    second_pose(L, "seal")
    return L


def lv64():
    """Three floors of the fish hall: a snow cannon by the first turn, seals on the upper floors;
    keep the hand off the cannon and the arm clear of the seals."""
    L = Level(64, "ice")
    L.wall("Floor1", -1.35, -3.2, 6.3, 0.45)
    L.wall("Floor2", 1.45, -0.2, 6.1, 0.45)
    L.wall("Floor3", -1.35, 2.8, 6.3, 0.45)
    L.children.extend(snow_cannon("Cannon", -3.9, -1.6, rot=16))
    L.prop("HoleMid", "sprites/ice/ice_hole.svg", 3.0, 0.3, order=0)
    L.add(seal("SealMid", 3.0, 0.65, flip=True, frost=True))
    L.wall("Perch", 3.9, 3.9, 1.2, 0.4)
    L.add(seal("SealTop", 3.75, 4.65, flip=True))
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.3, -5.55, order=0, scale=0.9)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -0.4, 5.1, order=0, scale=0.8)
    L.prop("Block", "sprites/ice/ice_block.svg", -3.4, 3.75, order=0, scale=0.8)
    L.target("sprites/common/crown.svg", -3.4, 4.75, marker_dy=0.95)
    second_pose(L, "seal")
    # A saw drops from the top every 5 s into the floor, across the way to the prize.
    saw_run(L, "Runner", (-0.78, 6.33), (-2.08, 2.75), phase=3.0)
    return L


def fog(L, name, x, y, w, h):
    """The freezing part of a frost cloud: off until its smoke (reversed) switches it on."""
    return L.add(node(name, pos=(x, y), tag="Player3", layer=HAZARD, comps=[box(w, h, trigger=True, enabled=False),
                                                                          catch_pose("LoseZapped")]))


def lv65():
    """The frost well: a cannon guards the slot under the wall, and freezing fog puffs over the
    well's mouth. Go over the top and down while the air is clear."""
    L = Level(65, "ice")
    L.wall("Ledge", -1.25, -1.0, 6.5, 0.45)
    L.wall("WellWall", -1.2, 2.3, 0.45, 3.4)
    L.children.extend(snow_cannon("Cannon", -0.5, -0.15, rot=32, flip=True))
    fog(L, "Fog", -2.95, 0.62, 2.9, 0.3)
    smoke(L, "FogCloud", -2.95, 0.75, ["Fog"], first=1.35, scale=[1.25, 0.6, 1], reversed_=True, shown=1.1, clear=2.9)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", 1.4, 4.9, order=0, scale=0.9)
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.3, -5.55, order=0, scale=0.9)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, -0.2, order=0, scale=0.8)
    L.target("sprites/common/trophy.svg", -3.3, -0.2, marker_dy=1.05)
    return L


def lv66():
    """The treasury stairs: up past the seal, then not over the treasury wall, where another seal
    sits in the gap, but through its laser door while the smoke hides the beam."""
    L = Level(66, "ice")
    L.wall("Floor1", -1.25, -2.6, 6.5, 0.45)
    L.wall("Floor2", 1.25, 0.9, 6.5, 0.45)
    L.wall("TreasuryWall", 2.0, 3.5, 0.45, 2.2)
    L.wall("TreasuryRoof", 2.0, 6.05, 1.8, 0.5)
    L.add(seal("Seal", -0.9, -1.8, frost=True))
    L.add(seal("SealTop", 2.1, 5.22, flip=True))
    laser(L, "Door", 2.0, 1.75, 1.3, rot=90)
    smoke(L, "Smoke", 1.85, 1.8, ["Door/Beam"], first=2.55, scale=[0.75, 1.0, 1], shown=6.5, clear=2.6)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", 3.55, 4.3, order=0, scale=0.75)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, -4.8, order=0)
    L.prop("Snowman", "sprites/ice/snowman.svg", 2.3, -5.55, order=0, scale=0.9)
    L.target("sprites/common/gold_bar.svg", 3.0, 1.55, marker_dy=1.0)
    second_pose(L, "seal")
    return L


def lv67():
    """The glass gallery: an ice pane narrows the way up and another stands on the gallery floor in
    front of the star; the arm must not lie across them, so it wraps the lamp post above."""
    L = Level(67, "ice")
    L.wall("Gallery", 1.25, 1.0, 6.5, 0.45)
    L.add(ice_window("PaneLeft", -3.72, 1.0))
    L.add(ice_window("PaneFloor", 0.4, 2.18))
    L.post("Post", 0.4, 4.7)
    L.add(ice_window("PaneLow", 0.35, -1.7))
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -2.6, 4.9, order=0, scale=0.8)
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.4, -5.55, order=0, scale=0.9)
    L.prop("Block", "sprites/ice/ice_block.svg", 3.1, 1.95, order=0, scale=0.8)
    L.target("sprites/common/star.svg", 3.1, 2.95, marker_dy=1.0)
    second_pose(L, "window")
    return L


def lv68():
    """The ice gate: the crystal's vault is shut. The hole in the ledge is the short way up, but
    the lever that rolls the gate up hangs under the ledge's far end: go round by it (the arm lying
    across it throws it too), then along the ledge and through the gate."""
    L = Level(68, "ice")
    L.wall("LedgeLeft", -1.55, 1.0, 1.9, 0.45)
    L.wall("Ledge", 2.45, 1.0, 4.1, 0.45)
    L.wall("VaultWall", 1.2, 4.9, 0.45, 2.6)
    lever_gate(L, (-2.1, 0.36), (1.2, 2.41), gate_h=2.37, hang=True)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -1.4, 4.7, order=0, scale=0.9)
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.4, -5.55, order=0, scale=0.9)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, -1.9, order=0, scale=0.85)
    roller(L, "Roller", (1.82, 5.69), (2.01, 1.7), start=1.0, wait=0.1)
    L.target("sprites/ice/ice_crystal.svg", 3.1, 1.95, marker_dy=1.15)
    return L


def lv69():
    """The ice spine: glass under it, so over the top; on the far side an ice block with a snow
    cannon on its right; thread the narrow gap on its left, then down through the laser the smoke
    hides, to the brooch in the cellar."""
    L = Level(69, "ice")
    L.wall("Spine", 0.0, -0.5, 0.45, 7.0)
    L.add(ice_window("PaneUnder", 0.0, -5.42))
    L.wall("Block", 1.6, -1.0, 1.4, 1.4, spr="sprites/ice/ice_block.svg", collider=(1.4, 1.4))
    L.children.extend(snow_cannon("Cannon", 3.6, -0.5, rot=30, flip=True))
    laser(L, "Fence", 2.37, -3.3, 4.05)
    smoke(L, "Smoke", 2.4, -3.25, ["Fence/Beam"], first=1.9, scale=[1.55, 0.8, 1], shown=8.2, clear=1.6)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -2.4, 4.6, order=0, scale=0.9)
    L.prop("PillarRight", "sprites/ice/ice_pillar.svg", 3.9, 2.8, order=0, scale=0.9)
    L.target("sprites/ice/snowflake_brooch.svg", 2.8, -5.85, marker_dy=1.1)
    second_pose(L, "window")
    return L


def lv70():
    """The throne room: up the left close by the floor's end (a snow cannon watches the wide way),
    over the pane, past the lever that rolls up the throne's gate
    and sets the frost alarm (broken glass now sounds the icy fail), up the right and back along
    the top through the laser curtain while the smoke hides it, to the frozen heart."""
    L = Level(70, "ice")
    L.wall("Floor1", 1.45, -2.6, 6.1, 0.45)
    L.wall("Floor2", -1.25, 0.8, 6.5, 0.45)
    L.wall("ThroneWall", -0.8, 4.8, 0.45, 2.8)
    L.add(ice_window("Pane", 2.6, -1.42))
    L.children.extend(snow_cannon("Cannon", -4.0, -1.6))
    L.add(node("FrostAlarm", active=False, comps=[{"type": "GoiAmThuaThree", "amthanh": "."}]))
    lever_gate(L, (1.45, 0.22), (-0.8, 2.21), gate_h=2.37, hang=True, extra_show=["FrostAlarm"])
    L.wall("Lintel", 0.6, 3.8, 3.2, 0.45)
    laser(L, "Curtain", 0.6, 2.33, 2.45, rot=90)
    smoke(L, "Smoke", 0.68, 2.3, ["Curtain/Beam"], first=1.4, scale=[0.9, 1.55, 1], shown=7.1, clear=1.4)
    L.prop("Throne", "sprites/ice/throne.svg", -3.0, 2.08, order=0)
    L.prop("Chandelier", "sprites/ice/chandelier.svg", -2.7, 5.0, order=0, scale=0.8)
    L.prop("Snowman", "sprites/ice/snowman.svg", 3.4, -5.55, order=0, scale=0.9)
    L.prop("Pillar", "sprites/ice/ice_pillar.svg", 3.9, 3.6, order=0, scale=0.9)
    L.target("sprites/ice/frozen_heart.svg", -3.0, 2.25, marker_dy=1.15)
    second_pose(L, "window")
    # A saw drops from the top every 5 s into the floor, across the way to the frozen heart.
    saw_run(L, "Runner", (-1.23, 6.34), (-1.23, 0.74), phase=1.0)
    return L


LEVELS = [lv61, lv62, lv63, lv64, lv65, lv66, lv67, lv68, lv69, lv70]
