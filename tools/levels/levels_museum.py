"""Levels 11-20: the museum."""
from levelkit import *  # noqa: F401,F403


def lv11():
    """The museum: a saw on a rod from the ceiling grows and shrinks over the way to a portrait that
    is not what it seems; the arm passes under it while it is small."""
    L = Level(11, "museum")
    L.wall("Wall", 1.0, 0.5, 7.0, 0.5)
    L.add(node("SawRod", pos=(0.6, 5.55), rot=90, comps=[
        sprite("sprites/traps/rail.svg", "Props", 1, size=(3.5, 0.3))]))
    L.add(node("Saw", pos=(0.6, 3.8), tag="Player", layer=HAZARD, scale=0, comps=[
        sprite("sprites/traps/saw.svg", "Hazards", 0), circle(0.6, trigger=True), catch_pose("LoseHurt"),
        {"type": "TrapGameEffect", "trap": "TRAPSCALE", "speed": 1.2, "ScaleToTrap": 1.0},
        {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, -360], "duration": 1.0, "loops": -1,
         "loopType": "Restart", "ease": "Linear", "autoPlay": True}]))
    L.prop("Pedestal", "sprites/museum/pedestal.svg", -1.0, -5.6, order=0)
    L.prop("Bust", ART + "bust.svg", -1.0, -4.41, order=1, scale=0.85)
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
        sprite("sprites/heist/laser_grid.svg", "Hazards", 3), box(2.4, 2.4, trigger=True), catch_pose("LoseZapped")]))
    L.add(node("Dog", pos=(3.3, 2.75), tag="Player2", layer=HAZARD, comps=[
        {"type": "SkeletonAnimation", "skeletonData": "anims/dog.json", "AnimationName": "idle", "loop": True,
         "sortingLayerName": "Hazards", "sortingOrder": 2},
        box(1.6, 1.1, trigger=True), dict(catch_pose("LoseBitten"), replaces=["Dog"]),
        {"type": "TrapGameEffect", "trap": "SETANI", "Chay": ["Dog"], "nameAnim": ["sleep"]}]))
    L.prop("Pedestal", "sprites/museum/pedestal.svg", -3.0, 2.9, order=0, scale=0.9)
    L.prop("Column", "sprites/museum/column.svg", 3.9, -4.45, order=0)
    L.target("sprites/common/diamond.svg", -3.0, 3.85, marker_dy=1.0)
    return L


# ---------------------------------------------------------------------------------------------
# Levels 13-20: the laser, the guard on his round, the pulsing saw, the snow cannon and the smoke.

ART = "sprites/museum/"


def laser(L, name, x, y, length, rot=None, alarm=True, tag=None):
    """A laser fence: the emitter at (x, y), the beam running `length` units along its x axis."""
    beam = {"transform": {"position": P(0.3 + length / 2, 0), "scale": [r(length / 1.07), 1, 1]}}
    if tag:
        beam["tag"] = tag
    over = {"Beam": beam}
    if not alarm:
        over["Alarm"] = {"active": False}
    elif rot is not None and abs(rot) > 90:
        # A fence shining to the left: keep its alarm lamp upright above the emitter.
        over["Alarm"] = {"transform": {"position": P(0, -0.8), "rotation": 180}}
    n = tagged(name, "prefabs/traps/Laser", x, y, rot=rot)
    n["overrides"] = over
    return L.add(n)


def collared(L):
    """The second lose pose of the guard levels: a guard has the hero by the collar (the shared
    pose is a dog bite, which a guard does not do)."""
    hx, hy = L.hero
    L.add(node("Collared", pos=(hx, hy), active=False, children=[
        node("Body", comps=[sprite("sprites/hero/body.svg", "Character", 10)]),
        node("Face", pos=(-0.025, 0.5), comps=[sprite("sprites/hero/face_lose.svg", "Character", 11)]),
        node("Guard", pos=(0.95, -0.3), comps=[sprite("sprites/traps/guard.svg", "Character", 12, flipX=True),
                                                tween("LocalRotate", (0, 0, -5), 0.18, frm=(0, 0, 3))]),
    ]))
    L.content["ShowPosClose2"] = ["Collared"]
    L.own_pose("Collared")


def saw(L, name, x, y, size=1.0, period=1.5, radius=0.6):
    """A saw that grows out of its slot, holds, shrinks away and comes back (a cycle of twice
    `period`); it starts hidden, so at first sight the way looks clear. The slot shows how far the
    grown saw reaches."""
    L.prop(name + "Slot", ART + "saw_slot.svg", x, y, order=1, scale=r(size * 1.4 / 1.8))
    return L.add(node(name, pos=(x, y), tag="Player", layer=HAZARD, scale=0, comps=[
        sprite("sprites/traps/saw.svg", "Hazards", 0), circle(radius, trigger=True), catch_pose("LoseHurt"),
        {"type": "TrapGameEffect", "trap": "TRAPSCALE", "speed": period, "ScaleToTrap": size},
        {"type": "TweenAnimation", "kind": "LocalRotate", "to": [0, 0, -360], "duration": 1.0, "loops": -1,
         "loopType": "Restart", "ease": "Linear", "autoPlay": True}]))


def cannon(L, name, x, y, aim=0.0, s=1.3):
    """A snow cannon: touched by the hand or crossed by the arm it blows a drift that freezes
    whatever lies in it (the third lose pose). The drift settles `aim` degrees from the cannon's
    right, 1.9 * s away, and lies level whatever the aim."""
    rot = aim - 32.0  # the drift's spot sits 32 degrees above the cannon's own axis
    n = tagged(name, "prefabs/traps/SnowCannon", x, y, rot=rot, scale=[s, s, 1])
    n["overrides"] = {"Snow": {"transform": {"rotation": r(-rot)}}}
    return L.add(n)


def lv13():
    """The laser: its beam bars the way up to the golden mask; round the post at its end and in
    under the gallery."""
    L = Level(13, "museum")
    laser(L, "Fence", -4.2, -1.0, 5.15)
    L.post("FencePost", 1.55, -1.0)
    L.wall("Gallery", 1.5, 1.5, 6.0, 0.5)
    L.prop("Bust", ART + "bust.svg", 2.6, 2.55, order=0)
    L.prop("Pedestal", ART + "pedestal.svg", -2.8, 2.35, order=0, scale=0.9)
    L.prop("Column", ART + "column.svg", 3.9, -4.45, order=0)
    L.prop("Rope", ART + "rope_barrier.svg", 0.6, -6.1, order=0)
    roller(L, "Roller", (1.91, 2.98), (-2.73, 2.19), start=0.5, wait=0.1)
    L.target(ART + "golden_mask.svg", -2.8, 3.8, marker_dy=1.15)
    return L


def lv14():
    """The guard on his round: he walks the hall under the balcony and grabs whatever reaches into
    it; the amphora is taken from above, over the balcony."""
    L = Level(14, "museum")
    L.wall("Balcony", 0.95, -3.0, 4.3, 0.5)
    collared(L)
    guard(L, "Guard", -0.6, 2.5, -5.55, speed=1.2, wait=1.2, tag="Player2", pose="Collared")
    L.prop("Knight", ART + "knight.svg", 0.2, -1.58, order=0)
    L.prop("Frame", ART + "frame.svg", -2.6, 2.9, order=0)
    L.prop("Bust", ART + "bust.svg", 2.3, -1.95, order=0)
    L.prop("Column", ART + "column.svg", 3.9, 2.2, order=0)
    L.prop("Plinth", ART + "pedestal.svg", 3.85, -6.15, order=0, scale=0.6)
    L.target(ART + "amphora.svg", 3.85, -5.2, marker_dy=1.2)
    return L


def lv15():
    """The pulsing saw: the gap in the middle of the shelf looks open, but a saw grows out of it
    and cuts the arm; the scarab is reached through the gap by the wall."""
    L = Level(15, "museum")
    L.wall("ShelfLeft", -2.25, 0.2, 4.5, 0.5)
    L.wall("ShelfRight", 2.45, 0.2, 2.1, 0.5)
    saw(L, "Saw", 0.7, 0.2, size=1.3)
    L.prop("Fossil", ART + "fossil.svg", -2.4, 1.25, order=0)
    L.prop("Pedestal", ART + "pedestal.svg", 2.0, 1.05, order=0, scale=0.8)
    L.prop("Frame", ART + "frame.svg", -2.6, 4.0, order=0, scale=0.9)
    L.prop("Column", ART + "column.svg", 3.9, -4.45, order=0)
    L.prop("Rope", ART + "rope_barrier.svg", 0.9, -6.1, order=0)
    L.target(ART + "scarab.svg", 2.0, 2.25, marker_dy=1.1)
    return L


def lv16():
    """The armoury: a saw guards the hole in the balcony, the guard walks the hall below and a
    laser bars the upper floor. Duck under the balcony over the guard's cap, up by the wall, back
    under the laser and round its post."""
    L = Level(16, "museum")
    L.wall("BalconyLeft", -2.765, -1.5, 3.47, 0.5)
    L.wall("BalconyRight", 1.385, -1.5, 2.43, 0.5)
    saw(L, "Saw", -0.43, -1.5, size=1.1)
    collared(L)
    guard(L, "Guard", 1.0, 2.4, -5.55, speed=0.9, wait=1.0, tag="Player2", pose="Collared")
    laser(L, "Fence", 4.2, 1.2, 4.5, rot=180)
    L.post("FencePost", -1.1, 1.2)
    L.prop("Knight", ART + "knight.svg", -3.6, -0.08, order=0)
    L.prop("Shield", ART + "shield.svg", -2.6, 3.9, order=0)
    L.prop("Pedestal", ART + "pedestal.svg", 1.8, 2.65, order=0, scale=0.9)
    L.prop("Column", ART + "column.svg", 3.95, -4.45, order=0)
    L.target(ART + "golden_helmet.svg", 1.8, 4.05, marker_dy=1.15)
    return L


def lv17():
    """The snow cannon: it fills the short way up beside the hero; touch it and its drift freezes
    the arm. The snow globe is fetched the long way, round the far end of the gallery."""
    L = Level(17, "museum")
    L.wall("Gallery", 0.75, -0.5, 5.1, 0.5)
    cannon(L, "Cannon", -3.1, -0.5, aim=90)
    L.prop("CannonStand", ART + "pedestal.svg", -3.0, -1.75, order=0, scale=0.7)
    L.prop("Bear", ART + "polar_bear.svg", 0.0, 0.6, order=0)
    L.prop("Pedestal", ART + "pedestal.svg", -2.75, 2.35, order=0, scale=0.9)
    L.prop("Frame", ART + "frame.svg", 2.4, 3.6, order=0)
    L.prop("Column", ART + "column.svg", 3.9, -4.45, order=0)
    L.prop("Rope", ART + "rope_barrier.svg", 0.6, -6.1, order=0)
    roller(L, "Roller", (-2.25, -0.9), (-1.22, 3.25), start=0.75, wait=0.1)
    L.target(ART + "snow_globe.svg", -2.75, 3.75, marker_dy=1.15)
    return L


def smoke(L, name, x, y, guarded, first, duration=1.3, scale=(1.0, 1.0), shown=None, clear=None):
    """Smoke that puffs over the lasers and switches their beams off while it hangs there: clear
    for `duration` + 0.2 s, thick for as long, first thick after `first` s. With the default 1.3 s
    the room breathes every 3 s. `shown` and `clear` give the thick and clear spells their own
    waits (each spell lasts 0.2 s longer than its wait)."""
    timing = {k: v for k, v in (("timeShown", shown), ("timeClear", clear)) if v is not None}
    return L.add(tagged(name, "prefabs/traps/Smoke", x, y, scale=[scale[0], scale[1], 1], comps=[
        {"type": "SmokeLv18", "listBoxNvp": [g + "/Beam" for g in guarded],
         **({} if len(timing) == 2 else {"duration": duration}), "timeOffStart": first, **timing}]))


def lv18():
    """The smoke: two lasers shut the ruby's case, and the smoke that puffs over them every few
    seconds switches them off. Wait for the smoke, then reach in through the gap in the lid,
    down the chain from its hook."""
    L = Level(18, "museum")
    L.prop("Glass", ART + "case_glass.svg", 1.8, -2.6, order=0)
    L.wall("CaseLeft", 0.0, -2.6, 0.4, 3.4)
    # The hook of the case's lid chain: the arm swings over it and drops straight in.
    L.post("LidHook", 1.7, 2.0)
    L.prop("Chain", ART + "chain.svg", 1.7, 0.55, order=-1)
    L.wall("CaseRight", 3.6, -2.6, 0.4, 3.4)
    L.wall("CaseBase", 1.8, -4.3, 4.0, 0.4)
    # The case's lid is open only under the hook: the hand comes down the chain, not in at a slant.
    L.wall("LidLeft", 0.55, -1.05, 1.5, 0.3)
    L.wall("LidRight", 3.3, -1.05, 1.0, 0.3)
    laser(L, "BeamTop", 3.3, -2.05, 2.9, rot=180, alarm=False)
    laser(L, "BeamLow", 3.3, -2.45, 2.9, rot=180, alarm=False)
    smoke(L, "Smoke", 1.8, -2.25, ["BeamTop", "BeamLow"], first=2.25, scale=(1.45, 0.9), shown=6.9, clear=2.5)
    L.prop("Bust", ART + "bust.svg", -2.8, 2.0, order=0)
    L.prop("Frame", ART + "frame.svg", 2.4, 4.3, order=0)
    L.prop("Column", ART + "column.svg", -3.95, -4.45, order=-1)
    L.target(ART + "ruby.svg", 2.0, -3.35, marker_dy=1.05)
    return L


def lv19():
    """The portrait gallery: the lady in the frame is not amused to be taken. The way in along the
    balcony runs past a snow cannon and the hall below is the guard's; go over the upper gallery
    and come down its far end."""
    L = Level(19, "museum")
    L.wall("Gallery", 1.1, 1.5, 4.6, 0.5)
    L.wall("Balcony", 1.95, -3.4, 5.1, 0.5)
    cannon(L, "Cannon", 0.4, -2.55, aim=20)
    collared(L)
    guard(L, "Guard", 0.4, 2.6, -5.55, speed=1.0, wait=1.0, tag="Player2", pose="Collared")
    for i, x in enumerate((-3.2, -1.5, 0.2, 1.9)):
        L.prop(f"Frame{i}", ART + "frame.svg" if i % 2 else "sprites/common/painting_a.svg", x,
               3.6 + (0.35 if i % 2 else 0), order=0, scale=0.75 if i % 2 else 0.9)
    L.prop("Bench", ART + "bench.svg", -0.8, -6.15, order=0)
    L.prop("Column", ART + "column.svg", 3.95, -4.45, order=0)
    L.target(ART + "portrait_calm.svg", 3.0, -1.0, size=1.3, marker_dy=1.15, scale=0.85,
             effect={"type": "TargetEffect", "target": "DOIANH", "targetTrue": True, "Sprme": "target",
                     "spr": ART + "portrait_shock.svg"})
    return L


def lv20():
    """The star of the museum: the diamond sits in its case on the top floor. The hole under the
    case has a saw in it, the hall below is the guard's and two lasers shut the case until the
    smoke comes. Up by the stairs, across the hall, up the far end and drop in from the hook."""
    L = Level(20, "museum")
    L.wall("Balcony", 1.35, -3.4, 3.9, 0.5)
    collared(L)
    guard(L, "Guard", 0.4, 2.6, -5.55, speed=1.0, wait=1.0, tag="Player2", pose="Collared")
    L.wall("GalleryLeft", -3.1, 0.3, 2.8, 0.5)
    L.wall("GalleryRight", 1.25, 0.3, 3.5, 0.5)
    saw(L, "Saw", -1.1, 0.3, size=1.1)
    L.prop("Glass", ART + "case_glass.svg", -1.9, 1.55, order=0, scale=[0.85, 0.6, 1])
    L.wall("CaseLeft", -3.4, 1.575, 0.4, 2.05)
    L.wall("CaseRight", -0.4, 1.575, 0.4, 2.05)
    laser(L, "BeamTop", -0.7, 2.2, 2.4, rot=180, alarm=False)
    laser(L, "BeamLow", -0.7, 1.8, 2.4, rot=180, alarm=False)
    smoke(L, "Smoke", -1.9, 2.0, ["BeamTop", "BeamLow"], first=2.5, scale=(1.2, 0.8), shown=7.9, clear=2.5)
    L.post("LidHook", -1.5, 4.2)
    L.prop("Chain", ART + "chain.svg", -1.5, 3.1, order=-1, scale=[1, 0.5, 1])
    L.prop("Knight", ART + "knight.svg", 2.2, 1.72, order=0)
    L.prop("Frame", ART + "portrait_calm.svg", 1.6, 4.3, order=0, scale=0.8)
    L.prop("Bust", ART + "bust.svg", 1.6, -2.35, order=0)
    L.prop("Amphora", ART + "amphora.svg", -3.8, 1.28, order=0, scale=0.8)
    L.prop("Column", ART + "column.svg", 3.95, -4.45, order=0)
    L.target(ART + "star_diamond.svg", -1.9, 1.2, marker_dy=1.05)
    return L


LEVELS = [lv11, lv12, lv13, lv14, lv15, lv16, lv17, lv18, lv19, lv20]
