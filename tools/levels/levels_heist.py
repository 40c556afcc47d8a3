"""Levels 71-80: the great heist. Every trap met so far comes back, and they work together; the
vault on 80 holds the biggest prize."""
import math

from levelkit import *  # noqa: F401,F403

ART = "sprites/heist/"


def laser(L, name, x, y, length, rot=0, alarm=True):
    """A laser fence from its emitter at (x, y) along the emitter's facing (rot in degrees, 0 = +x).
    The beam starts just in front of the emitter and runs `length` units."""
    # A touched beam zaps (the third lose pose).
    over = {"Beam": {"tag": "Player3",
                     "transform": {"position": P(0.3 + length / 2, 0), "scale": [r(length / 1.07), 1, 1]}}}
    if not alarm:
        over["Alarm"] = {"active": False}
    elif rot:
        # The alarm light stays on top of the emitter whichever way the beam points.
        a = math.radians(-rot)
        over["Alarm"] = {"transform": {"position": P(-0.8 * math.sin(a), 0.8 * math.cos(a)),
                                       "rotation": r(-rot)}}
    n = tagged(name, "prefabs/traps/Laser", x, y, rot=rot)
    n["overrides"] = over
    return L.add(n)


def coins(L, pts, name="Coins", spr=None, scale=None):
    """Collectables on the way home (coins, or gold bars with `spr`)."""
    look = [{"type": "SpriteRenderer", "sprite": spr}] if spr else []
    if scale:
        # The coin's pulse sets its scale: pulse around the smaller size instead.
        look.append({"type": "TweenAnimation", "to": [r(1.12 * scale), r(1.12 * scale), 1],
                     "from": [r(0.94 * scale), r(0.94 * scale), 1]})
    L.add(node(name, children=[
        node("target", prefab="prefabs/Coin", pos=p,
             comps=look + [{"type": "TargetEffect", "Hand": "HandRig/Hand"}])
        for p in pts]))


def bombs(L, pts, prefix="Bomb"):
    """Bombs that set each other off."""
    for i, (x, y) in enumerate(pts):
        others = [f"{prefix}{j + 1}" for j in range(len(pts)) if j != i]
        L.add(tagged(f"{prefix}{i + 1}", "prefabs/traps/Bomb", x, y, comps=[{"type": "BoomLv9", "bomTrum": others}]))


def lv71():
    """The lobby: a laser fence hangs from its post, a guard walks the landing under it; the
    keycard on the desk up top opens the gate to the vaults."""
    L = Level(71, "heist")
    L.wall("Landing", -1.25, -2.5, 6.5, 0.5)
    L.post("LaserPost", -1.0, 2.0)
    laser(L, "Fence", -0.75, 2.0, 5.2)
    guard(L, "Guard", -3.8, -1.9, -1.2, speed=1.0, wait=1.2, light=True)
    L.prop("Monitors", ART + "monitors.svg", 2.6, -0.4, order=0, scale=0.8)
    L.prop("Desk", ART + "security_desk.svg", -2.9, 3.45, order=0, scale=0.8)
    # The vault gate rolls up out of sight once the card is in the hand.
    L.add(node("Gate", pos=(3.3, 3.95), scale=0.8, comps=[sprite(ART + "gate.svg", "Props", 1)]))
    L.add(node("GateOpen", pos=(3.3, 7.9)))
    L.prop("Rack", ART + "server_rack.svg", 3.75, -5.35, order=0, scale=0.8)
    L.target(ART + "keycard.svg", -2.9, 4.45, marker_dy=0.9,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Gate", "winTargetPos": "GateOpen"})
    return L


def lamp_row(L, name, xs, y, wait=3.0):
    """Three small lamps at the given x (world) hung at height y; they light up together."""
    cx = sum(xs) / len(xs)
    n = tagged(name, "prefabs/traps/LampRow", cx, y, comps=[{"type": "LampTrap", "timeDelay": wait}])
    n["overrides"] = {f"Lamp{i + 1}": {"transform": {"position": P(x - cx, 0)}} for i, x in enumerate(xs)}
    return L.add(n)


def pipe(L, name, x, y, w, h=0.22):
    """A ceiling pipe for lamps to hang from: scenery only, the arm does not catch on it."""
    return L.add(node(name, pos=(x, y), comps=[sprite(ART + "wall_h.svg", "Props", 1, size=(w, h))]))


def lv72():
    """The counting room: three lamps blink over the middle of the room and a spotlight guards the
    high road; slip under the lamps and round the post to the cash."""
    L = Level(72, "heist")
    L.wall("Counter", -1.45, -1.5, 6.1, 0.5)
    L.post("Post", -2.7, 0.6)
    pipe(L, "Pipe", 0.3, 3.3, 4.4)
    lamp_row(L, "Lamps", (-1.2, 0.3, 1.8), 3.0)
    L.add(tagged("Spotlight", "prefabs/traps/GuardLamp", 2.95, 5.55))
    L.prop("Lockers", ART + "lockers.svg", 2.6, -5.55, order=0, scale=0.8)
    L.prop("Cart", ART + "money_cart.svg", -3.05, 3.0, order=0, scale=0.8)
    roller(L, "Roller", (0.17, 0.62), (-3.81, 3.13), start=0.5, wait=0.1)
    L.target(ART + "cash_stack.svg", -3.05, 3.95, marker_dy=1.0,
             effect={"type": "TargetEffect", "target": "OFFBOX", "targetTrue": True},
             extra=[circle(0.4, trigger=True)])
    return L


def lv73():
    """The server room: two laser fences to thread between, round the lower fence's post to the
    plans. A vent puffs smoke over the fences now and then, and they go dark while it hangs."""
    L = Level(73, "heist")
    L.wall("Racks", 0.2, -3.25, 0.6, 7.5)
    L.prop("RackA", ART + "server_rack.svg", -3.6, 4.3, order=0, scale=0.75)
    L.prop("RackB", ART + "server_rack.svg", -2.7, 4.3, order=0, scale=0.75)
    L.post("LowPost", 2.9, -2.3)
    laser(L, "LowFence", 2.65, -2.3, 2.05, rot=180, alarm=False)
    laser(L, "HighFence", 4.15, 0.9, 2.2, rot=180)
    L.prop("Vent", ART + "vent.svg", 2.4, 2.5, order=0)
    # The smoke switches both beams off while it hangs (a short cut for the quick, not the way).
    L.add(tagged("Smoke", "prefabs/traps/Smoke", 2.35, -0.65, scale=[1.7, 2.4, 1], comps=[
        {"type": "SmokeLv18", "listBoxNvp": ["LowFence/Beam", "HighFence/Beam"], "duration": 3, "timeOffStart": 2}]))
    L.prop("Desk", ART + "display_case.svg", 2.0, -5.95, order=0, scale=0.75)
    L.target(ART + "blueprint_rolled.svg", 2.0, -5.05, marker_dy=0.95,
             effect={"type": "TargetEffect", "target": "DOIANH", "targetTrue": True, "Sprme": "target",
                     "spr": ART + "blueprint_open.svg"})
    return L


def lv74():
    """The idol gallery: the spring fist guards the high side of the gap, bombs sit on the top
    shelf before the idol; lift the arm over them on the post. A copy takes the idol's place."""
    L = Level(74, "heist")
    L.wall("ShelfLow", -1.45, -2.2, 6.1, 0.5)
    L.wall("ShelfHigh", 1.45, 1.6, 6.1, 0.5)
    L.add(tagged("Fist", "prefabs/traps/SpringFist", 4.0, -0.35))
    bombs(L, [(-0.2, 2.3), (1.15, 2.3), (-3.6, -1.5)])
    L.post("Post", -0.25, 3.5)
    L.prop("Case", ART + "display_case.svg", 3.0, 2.85, order=0, scale=0.85)
    L.prop("Lockers", ART + "lockers.svg", -2.8, 4.5, order=0, scale=0.6)
    L.prop("Cart", ART + "money_cart.svg", 2.6, -5.95, order=0, scale=0.8)
    # The stand-in that is left when the idol goes: a copy waits under it.
    L.add(node("StandIn", pos=(3.0, 2.75), comps=[sprite(ART + "golden_idol.svg", "Props", 1)]))
    roller(L, "Roller", (3.9, 5.45), (1.87, 3.9), start=0.0, wait=0.1)
    L.target(ART + "golden_idol.svg", 3.0, 2.75, marker_dy=1.25,
             effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "StandIn"})
    return L


def swinging(L, name, pivot, load, prefab="SwingingCrate", post=None):
    """A load swinging from the hook at `pivot` (world), let go from `load` (world)."""
    n = tagged(name, "prefabs/traps/" + prefab, *pivot)
    n["overrides"] = {"Load": {"transform": {"position": P(load[0] - pivot[0], load[1] - pivot[1])}},
                      "Post": ({"transform": {"position": P(post[0] - pivot[0], post[1] - pivot[1])}}
                               if post else {"active": False})}
    return L.add(n)


def lv75():
    """The loading bay: a crate swings over the top shelf, so the hand slips in low under it; a
    laser fence stops a climb up the far side. The necklace's case lights up red when it goes."""
    L = Level(75, "heist")
    L.wall("ShelfLow", -1.35, -2.4, 6.3, 0.5)
    L.wall("ShelfHigh", 1.35, 1.4, 6.3, 0.5)
    laser(L, "Fence", 4.15, -0.4, 1.75, rot=180)
    L.prop("Beam", ART + "wall_h.svg", 0.4, 5.95, order=0)
    swinging(L, "Crate", (0.4, 6.2), (-2.0, 4.6))
    L.prop("Cart", ART + "money_cart.svg", 2.7, -5.95, order=0, scale=0.8)
    L.prop("Lockers", ART + "lockers.svg", -2.7, -0.75, order=0, scale=0.6)
    L.prop("Case", ART + "display_case.svg", 3.3, 2.45, order=0, scale=0.9)
    L.add(node("CaseOk", pos=(3.3, 1.85), comps=[sprite("sprites/common/hint_dot.svg", "Props", 2,
                                                         color=[0.4, 1, 0.4, 1])]))
    L.add(node("CaseAlarm", pos=(3.3, 1.85), active=False, comps=[
        sprite("sprites/common/hint_dot.svg", "Props", 2, color=[1, 0.25, 0.25, 1]),
        tween("Scale", (1.4, 1.4, 1), 0.3, frm=(1, 1, 1))]))
    roller(L, "Roller", (0.59, 5.66), (1.16, 2.1), start=0.5, wait=0.1)
    L.target(ART + "necklace.svg", 3.3, 2.65, marker_dy=1.05,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True, "objectShow": ["CaseAlarm"],
                     "objectOff": ["CaseOk"], "skeletonShow": [], "skeletonOff": []})
    return L


def alarm(L, name, x, y, guard_at):
    """An alarm button: touched by the hand or crossed by the arm it rings and a guard steps out at
    `guard_at` (world)."""
    L.add(node(name, pos=(x, y), layer=REACTIVE, comps=[
        sprite("sprites/traps/alarm_off.svg", "Hazards", 0), box(0.8, 0.8, trigger=True),
        {"type": "TrapGameEffect", "trap": "BAODONG", "Sprme": name, "spr1": "sprites/traps/alarm_on.svg"}],
        children=[
            node("Guard", pos=(guard_at[0] - x, guard_at[1] - y), tag="Player", layer=HAZARD, active=False, comps=[
                sprite("sprites/traps/guard.svg", "Hazards", 2), box(1.0, 2.1, trigger=True),
                catch_pose("LoseCaught"), {"type": "PlaySound", "audioClip": "sounds/traps/alarm.ogg"}]),
        ]))
    L.content["ObjectShowClose"].append(name + "/Guard")


def lv76():
    """The coin vault: under the strongroom past the guard's feet, up and over the alarm on the
    post, round the hook and down to the bag; the coin by the hook is off the straight way down, so
    the arm must be led round for it."""
    L = Level(76, "heist")
    L.wall("Strongroom", 0.0, 0.0, 1.8, 6.0, spr=ART + "vault_wall.svg", collider=(1.8, 6.0))
    L.wall("Shelf", -2.7, -2.0, 3.6, 0.5)
    L.post("Post", 0.0, 4.6)
    alarm(L, "Alarm", 0.0, 3.45, guard_at=(-2.2, 1.2))
    guard(L, "Guard", 1.9, 3.7, -5.4, speed=1.0, wait=1.0, light=True)
    L.prop("Lockers", ART + "lockers.svg", -2.7, 3.9, order=0, scale=0.6)
    # The third coin hangs by a hook off the straight way down to the bag: the arm goes round the
    # hook to bring it, or the bag comes home one coin short.
    L.post("Hook", -3.0, 4.4)
    coins(L, [(-1.6, 5.05), (0.0, 5.35), (1.45, 0.0)])
    L.target("sprites/common/bag.svg", -2.7, -1.1, size=1.1,
             effect={"type": "TargetEffect", "target": "TARGET47", "targetTrue": True, "nbtargetWin": 3,
                     "Hand": "HandRig/Hand"})
    # A saw flies in from the left every 5 s into the strongroom, across the way down to the bag.
    saw_run(L, "Runner", (-4.59, 0.89), (-0.64, 0.89), phase=4.25)
    return L


def camera(L, name, x, y, rot, shows, reach=3.2, light=None):
    """A wall camera whose view runs down its eye's -y, turned by rot degrees: an arm or hand in the
    view shows `shows` (a laser cage) and puts the green light out. The view is `name`/Eye."""
    light = light or name + "Light"
    right = rot < 0  # a camera on the right wall looks left
    L.add(node(name, pos=(x, y), comps=[sprite("sprites/traps/camera.svg", "Hazards", 1, flipX=not right)], children=[
        node("Eye", rot=rot, layer=REACTIVE, comps=[
            # The view is the drawn cone, narrow at the lens.
            {"type": "PolygonCollider", "isTrigger": True,
             "points": [[-0.15, 0.2], [0.15, 0.2], [0.53, r(0.2 - reach)], [-0.53, r(0.2 - reach)]]},
            {"type": "TrapGameEffect", "trap": "ACTIVE", "objectShow": list(shows) + [name + "/Caught"],
             "objectOff": [light, name + "/Eye"]}],
            children=[node("View", pos=(0, 0.2 - reach / 2), scale=[0.75, r(reach / 2.45), 1], comps=[
                sprite("sprites/traps/lamp_small_light.svg", "Hazards", 0, color=[1, 0.3, 0.3, 0.35])])]),
        # Seen, the view turns into a trap that catches the arm still lying in it: the level ends
        # at once instead of leaving a caged prize.
        node("Caught", rot=rot, tag="Player", layer=HAZARD, active=False, comps=[
            {"type": "PolygonCollider", "isTrigger": True,
             "points": [[-0.15, 0.2], [0.15, 0.2], [0.53, r(0.2 - reach)], [-0.53, r(0.2 - reach)]]},
            catch_pose("LoseCaught")],
            children=[node("View", pos=(0, 0.2 - reach / 2), scale=[0.75, r(reach / 2.45), 1], comps=[
                sprite("sprites/traps/lamp_small_light.svg", "Hazards", 0, color=[1, 0.2, 0.2, 0.6])])]),
    ]))
    L.add(node(light, pos=(x + (-0.35 if right else 0.35), y + 0.3),
               comps=[sprite("sprites/common/hint_dot.svg", "Effects", 2, color=[0.4, 1, 0.4, 1])]))


def cage(L, name, x, y, size=2.2):
    """The laser cage a camera drops round the prize."""
    s = size / 3.0
    return L.add(node(name, pos=(x, y), tag="Player", layer=HAZARD, active=False, scale=[r(s), r(s), 1], comps=[
        sprite(ART + "laser_grid.svg", "Hazards", 3), box(3.0 * 0.8, 3.0 * 0.8, trigger=True),
        catch_pose("LoseZapped")]))


def lv77():
    """The camera hall: a camera watches the low corner of the middle floor, another the far side
    of the gap, and a spotlight blinks over the gap. Spotted, and a laser cage drops round the egg.
    Smoke from the vent blinds the left camera now and then."""
    L = Level(77, "heist")
    L.wall("ShelfLow", -1.55, 0.9, 5.9, 0.5)
    L.wall("ShelfHigh", 1.1, 3.6, 6.8, 0.5)
    camera(L, "CamLeft", -4.1, 1.8, 80, ["Cage"], reach=2.6)
    camera(L, "CamRight", 4.1, 0.4, -75, ["Cage"], reach=1.6)
    L.add(tagged("Spotlight", "prefabs/traps/GuardLamp", 3.3, 3.2, scale=0.5))
    L.prop("Vent", ART + "vent.svg", -1.0, 2.45, order=0, scale=0.7)
    L.add(tagged("Smoke", "prefabs/traps/Smoke", -2.9, 1.75, scale=[1.2, 1.1, 1], comps=[
        {"type": "SmokeLv18", "listBoxNvp": ["CamLeft/Eye"], "duration": 3, "timeOffStart": 2.5}]))
    L.prop("Monitors", ART + "monitors.svg", 1.2, -4.9, order=0, scale=0.8)
    L.prop("Desk", ART + "security_desk.svg", 1.2, -5.9, order=0, scale=0.8)
    L.prop("Rack", ART + "server_rack.svg", -3.7, -1.7, order=0, scale=0.7)
    L.prop("Case", ART + "display_case.svg", -3.25, 4.55, order=0, scale=0.9)
    cage(L, "Cage", -3.25, 4.7)
    L.target(ART + "egg.svg", -3.25, 4.75, marker_dy=1.15)
    return L


def lv78():
    """The boiler room: under the first wall past the bombs, up the middle between them, under the
    spring fist over the second wall and below the swinging bucket, down to the watch. It opens
    the hatch to the vault."""
    L = Level(78, "heist")
    L.wall("WallLeft", -1.2, 1.35, 0.5, 9.7)
    L.wall("WallRight", 1.6, -2.0, 0.5, 9.0)
    L.add(tagged("Fist", "prefabs/traps/SpringFist", -0.45, 4.0, rot=180))
    swinging(L, "Bucket", (3.3, 6.1), (1.5, 4.65), prefab="SwingingBucket")
    L.prop("Hook", ART + "wall_h.svg", 3.3, 6.05, order=0, scale=0.5)
    bombs(L, [(0.0, -6.0), (-0.45, 2.55), (4.0, -2.2)])
    L.prop("Boiler", ART + "boiler.svg", -3.0, -1.5, order=0)
    L.prop("Vent", ART + "vent.svg", -3.0, 3.6, order=0)
    L.add(node("Hatch", pos=(-3.0, 3.6), comps=[sprite(ART + "vault_door.svg", "Props", 1)], scale=0.6))
    L.add(node("HatchOpen", pos=(-6.2, 3.6)))
    L.prop("Stand", ART + "display_case.svg", 3.1, -5.75, order=0, scale=0.75)
    L.target(ART + "watch.svg", 3.1, -4.95, marker_dy=1.1,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Hatch", "winTargetPos": "HatchOpen"})
    return L


def lv79():
    """The gold reserve: up by the laser, over the first wall under the lamps, down past the guard's
    head and under the hanging wall, down round the hook and up the far side to the crown; the bar
    by the hook is off the straight way up, so the arm must be led round for it."""
    L = Level(79, "heist")
    L.wall("WallFloor", -1.2, -2.0, 0.5, 9.0)
    L.wall("WallCeiling", 1.6, 1.6, 0.5, 9.2)
    pipe(L, "Pipe", -1.45, 6.25, 4.4)
    lamp_row(L, "Lamps", (-3.05, -1.45, 0.15), 6.1)
    guard(L, "Guard", -0.25, 0.65, -5.4, speed=0.8, wait=1.2, light=True)
    laser(L, "Fence", -4.15, 0.5, 1.2)
    L.prop("Lockers", ART + "lockers.svg", 3.05, -5.55, order=0, scale=0.7)
    # The third bar lies down by a hook off the straight way up to the crown: the arm goes down
    # round the hook to bring it.
    L.post("Hook", 3.3, -3.8)
    coins(L, [(2.75, -3.95), (0.3, 0.0), (-1.0, 3.05)], name="Bars", spr="sprites/common/gold_bar.svg",
          scale=0.75)
    L.prop("Case", ART + "display_case.svg", 3.1, 3.75, order=0, scale=0.9)
    L.target("sprites/common/crown.svg", 3.1, 4.05, marker_dy=1.0,
             effect={"type": "TargetEffect", "target": "TARGET47", "targetTrue": True, "nbtargetWin": 3,
                     "Hand": "HandRig/Hand"})
    return L


def lv80():
    """The vault: three floors to climb in a zigzag, over the guard's head, low under the spring
    fist, high over the bombs and past the laser, then into the open vault for the great diamond.
    A camera keeps the far corner of the last climb; the sirens go off as the diamond leaves."""
    L = Level(80, "heist")
    L.wall("FloorOne", -1.35, -2.0, 6.3, 0.5)
    L.wall("FloorTwo", 1.35, 0.6, 6.3, 0.5)
    L.wall("VaultFloor", -1.25, 3.2, 6.5, 0.5)
    guard(L, "Guard", 1.0, 1.6, -5.4, speed=0.8, wait=1.0, light=True)
    L.add(tagged("Fist", "prefabs/traps/SpringFist", 4.0, -0.1))
    bombs(L, [(1.6, 1.3), (3.75, 1.3)])
    laser(L, "Fence", -4.15, 2.2, 0.95, alarm=False)
    camera(L, "Camera", 3.9, 5.95, 0, ["Cage"], reach=2.1)
    # The vault itself: its great door stands open behind the diamond.
    L.prop("VaultDoor", ART + "vault_door.svg", -2.75, 4.7, order=0, scale=0.95)
    L.prop("Stand", ART + "display_case.svg", -2.75, 4.3, order=1, scale=0.8)
    for i, x in enumerate((-4.0, -1.5)):
        L.add(node(f"Siren{i + 1}", pos=(x, 5.6), active=False, scale=0.8, comps=[
            sprite("sprites/traps/alarm_on.svg", "Effects", 1), tween("Scale", (0.95, 0.95, 1), 0.25, frm=(0.7, 0.7, 1))]))
    L.add(node("VaultLight", pos=(-2.75, 5.75), comps=[sprite("sprites/common/hint_dot.svg", "Effects", 2,
                                                               color=[0.4, 1, 0.4, 1])]))
    L.prop("Cart", ART + "money_cart.svg", -3.2, -1.22, order=0, scale=0.75)
    L.prop("Lockers", ART + "lockers.svg", 3.4, -5.7, order=0, scale=0.6)
    L.prop("Monitors", ART + "monitors.svg", -0.2, 1.75, order=0, scale=0.6)
    cage(L, "Cage", -2.75, 4.6)
    L.target(ART + "big_diamond.svg", -2.75, 4.6, size=1.2, marker_dy=1.1,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True,
                     "objectShow": ["Siren1", "Siren2"], "objectOff": ["VaultLight"], "skeletonShow": [],
                     "skeletonOff": []})
    # A saw drops from the top every 5 s into the vault floor, across the way to the prize.
    saw_run(L, "Runner", (-0.30, 6.33), (-1.45, 3.18), phase=3.25)
    return L


LEVELS = [lv71, lv72, lv73, lv74, lv75, lv76, lv77, lv78, lv79, lv80]
