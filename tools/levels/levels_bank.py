"""Levels 31-40: the bank. Lamps that blink across the way, a spotlight, cameras and alarm pads,
prizes that let go of their edges or drop a shutter; level 40 empties the vault with most of them
at once.

The teller hall's lamps keep a beat of 3 s (dark for half of it). The timed rooms (32, 37, 38, 40)
beat every 4.2-4.4 s, dark a little longer than lit: a player who waits for the dark slips through,
never waits more than about 2 s for it, and a run that sets off 3 or 8 s in meets the dark too. The
light cones only reach to about half a hand's width from the pillar they guard: too narrow to slip
past while lit, wide enough for the arm lying along the pillar and the hand coming home along it."""
import math

from levelkit import *  # noqa: F401,F403

ART = "sprites/bank/"
BEAT = 1.5


def lamp_row(L, name, xs, y, wait=BEAT, reach=None):
    """Three small lamps hung at height y over the given x (world); they light up together.
    `reach` stretches the light cones downwards (1 = the prefab's cone)."""
    cx = sum(xs) / len(xs)
    n = tagged(name, "prefabs/traps/LampRow", cx, y, comps=[{"type": "LampTrap", "timeDelay": wait}])
    over = {}
    for i, x in enumerate(xs):
        over[f"Lamp{i + 1}"] = {"transform": {"position": P(x - cx, 0)}}
        if reach:
            over[f"Lamp{i + 1}/Light"] = {"transform": {"position": P(0, -0.25 - 1.2 * reach),
                                                        "scale": [1, r(reach), 1]}}
    n["overrides"] = over
    L.add(n)
    # The rail they hang from: scenery, the arm does not catch on it.
    L.add(node(name + "Rail", pos=(cx, y + 0.22), comps=[
        sprite(ART + "lamp_rail.svg", "Props", 1, size=(max(xs) - min(xs) + 1.0, 0.3))]))
    return n


def beat(first=None, on=None, off=None, names=("timeFirst", "timeOn", "timeOff")):
    """The optional timing of a lamp: its first switch and how long it stays lit and dark."""
    return {k: v for k, v in zip(names, (first, on, off)) if v is not None}


def wall_lamps(L, name, x, ys, wait=BEAT, reach=1.0, width=1.0, first=None, on=None, off=None, inset=0.0):
    """A lamp row fixed on a side wall at x, the lamps at the given heights, shining across the
    room. `reach` and `width` scale the light cones (1 = the prefab's). `first`, `on` and `off`
    (seconds) give the lamps their own rhythm: first lit after `first`, then lit for `on` and dark
    for `off`; each left out is `wait`. `inset` moves the lamps and their plate that far off the
    wall into the room while the lights stay where they are (so a row at the screen's edge is drawn
    whole)."""
    cy = sum(ys) / len(ys)
    rot = 90 if x < 0 else -90
    sign = 1 if x < 0 else -1
    n = tagged(name, "prefabs/traps/LampRow", x + sign * inset, cy, rot=rot,
               comps=[{"type": "LampTrap", "timeDelay": wait, **beat(first, on, off)}])
    over = {}
    for i, y in enumerate(ys):
        # Turned a quarter, the row's x runs along the wall and its down points into the room.
        over[f"Lamp{i + 1}"] = {"transform": {"position": P(sign * (y - cy), 0)}}
        over[f"Lamp{i + 1}/Light"] = {"transform": {"position": P(0, -0.25 - 1.2 * reach + inset),
                                                    "scale": [r(width), r(reach), 1]}}
    n["overrides"] = over
    L.add(n)
    L.add(node(name + "Plate", pos=(x + (0.02 + inset) * sign, cy), rot=90, comps=[
        sprite(ART + "lamp_rail.svg", "Props", 1, size=(max(ys) - min(ys) + 0.9, 0.3))]))
    return n


def pillar(L, name, x, y, w, h):
    """A marble pillar the arm wraps round, drawn at its collider's size."""
    return L.add(node(name, pos=(x, y), layer=WALL, comps=[
        sprite(ART + "pillar.svg", "Props", 2, size=(w, h)), box(w, h)]))


def guard_lamp(L, name, x, y, rot=0, wait=BEAT - 0.2, reach=1.0, width=1.0, first=None, lit=None, dark=None):
    """The big spotlight: lit from the start, it goes dark and lights again every `wait` + 0.2 s.
    `reach` and `width` scale its beam (1 = the prefab's); turned, it shines along its new down.
    `first` (the wait before it first goes dark), `lit` and `dark` (the waits in each state; its
    beam stays each way 0.2 s longer) give it its own rhythm; each left out is `wait`."""
    n = tagged(name, "prefabs/traps/GuardLamp", x, y, rot=rot, comps=[
        {"type": "LampOnOff", "timeDelay": wait, **beat(first, lit, dark, ("timeFirst", "timeLit", "timeDark"))}])
    n["overrides"] = {"Light": {"transform": {"position": P(0, -0.45 - 2.4 * reach), "scale": [r(width), r(reach), 1]}}}
    return L.add(n)


def camera(L, name, x, y, aim, length, spread, show=(), hide=(), left_wall=None):
    """A security camera at (x, y) looking along `aim` (degrees, 0 = +x): its view is a cone
    `length` long and `spread` wide at the far end. An arm or hand in the view shows `show` and
    hides `hide` (the camera's green light goes off with them)."""
    if left_wall is None:
        left_wall = x < 0
    a = math.radians(aim)
    ux, uy = math.cos(a), math.sin(a)  # along the view
    vx, vy = -uy, ux  # across it

    def at(along, across):
        return [r(along * ux + across * vx), r(along * uy + across * vy)]
    near, half_near = 0.35, 0.15
    cone = [at(near, -half_near), at(near, half_near), at(near + length, spread / 2), at(near + length, -spread / 2)]
    # The picture of the view: the lamp cone, turned along the aim and stretched to the view's size.
    sy, sx = length / 2.4, spread / 1.4
    mid = at(near + length / 2, 0)
    light = name + "Light"
    # Seen, the camera raises the alarm: whatever it shows drops, and its view becomes a trap that
    # catches the arm still lying in it, so the level ends at once instead of leaving a caged prize.
    caught = name + "/Caught"
    L.add(node(name, pos=(x, y), comps=[
        sprite("sprites/traps/camera.svg", "Hazards", 2, flipX=left_wall, flipY=uy < 0)],
        children=[
            node("Eye", layer=REACTIVE, comps=[
                {"type": "PolygonCollider", "points": cone, "isTrigger": True},
                {"type": "TrapGameEffect", "trap": "ACTIVE", "objectShow": list(show) + [caught],
                 "objectOff": list(hide) + [light, name + "/Eye"]}]),
            node("Caught", tag="Player", layer=HAZARD, active=False, comps=[
                {"type": "PolygonCollider", "points": cone, "isTrigger": True}, catch_pose("LoseCaught")]),
            node("View", pos=(mid[0], mid[1]), rot=aim + 90, scale=[r(sx), r(sy), 1], comps=[
                sprite("sprites/traps/lamp_small_light.svg", "Hazards", 0, color=[1, 0.3, 0.3, 0.35])])]))
    L.add(node(light, pos=(x + (0.05 if left_wall else -0.05), y + 0.32), comps=[
        sprite("sprites/common/hint_dot.svg", "Effects", 2, color=[0.4, 1, 0.4, 1])]))


def cage(L, name, x, y, size=2.4):
    """The laser cage that drops round the prize when a camera sees the arm."""
    return L.add(node(name, pos=(x, y), tag="Player", layer=HAZARD, active=False,
                      scale=r(size / 2.5), comps=[sprite(ART + "cage.svg", "Hazards", 3), box(2.4, 2.4, trigger=True),
                                                    catch_pose("LoseCaught")]))


def alarm(L, name, x, y, guard_at, rot=0):
    """An alarm pad: an arm lying across it rings it and calls the guard to `guard_at` (world)."""
    gx, gy = guard_at
    L.add(node(name, pos=(x, y), layer=REACTIVE, rot=rot, comps=[
        sprite("sprites/traps/alarm_off.svg", "Hazards", 0), box(0.8, 0.8, trigger=True),
        {"type": "TrapGameEffect", "trap": "BAODONG", "Sprme": name, "spr1": "sprites/traps/alarm_on.svg"}],
        children=[
            node("Guard", pos=(gx - x, gy - y), tag="Player", layer=HAZARD, active=False, rot=-rot if rot else None,
                 comps=[sprite("sprites/traps/guard.svg", "Hazards", 2), box(1.0, 2.1, trigger=True),
                        catch_pose("LoseCaught"), {"type": "PlaySound", "audioClip": "sounds/traps/alarm.ogg"}]),
        ]))
    L.content["ObjectShowClose"].append(name + "/Guard")


def lv31():
    """The teller hall: lamps on the wall blink across the room over the counter's pillar; up past
    the pillar, under the light, to the cash."""
    L = Level(31, "bank")
    L.wall("Counter", 1.6, 1.0, 5.8, 0.5)
    pillar(L, "Pillar", -1.3, 1.0, 0.6, 2.4)
    L.prop("CounterTop", ART + "counter.svg", 2.7, 2.1, order=1, scale=0.9)
    wall_lamps(L, "Lamps", -4.3, (3.9, 4.2, 4.5), reach=0.9, inset=0.15)
    L.prop("Clock", ART + "wall_clock.svg", 0.2, 4.8, order=0, scale=0.9)
    L.prop("Ropes", ART + "stanchion.svg", 1.4, -6.0, order=0)
    L.prop("Plant", "sprites/house/plant.svg", 3.9, -5.55, scale=0.8, order=1)
    L.target(ART + "cash_bundle.svg", 2.7, 3.35, marker_dy=1.05)
    return L


def lv32():
    """The manager's office: a spotlight on the wall sweeps the gap beside the pillar; wait for it
    to go dark, then over the cabinet to the coin sack."""
    L = Level(32, "bank")
    L.wall("Desk", 2.65, -2.8, 3.7, 0.5)
    L.wall("Cabinet", -1.9, 0.6, 5.2, 0.5)
    pillar(L, "Pillar", 1.0, 0.6, 0.6, 2.4)
    # The bracket closes the gap behind the lamp.
    L.wall("Bracket", 4.3, 0.6, 0.4, 1.4)
    # It goes dark as the level opens, then keeps a 4.4 s beat: lit 2.1 s, dark 2.3 s.
    guard_lamp(L, "Spotlight", 3.75, 0.6, rot=-90, reach=0.3, width=0.45, first=0.0, lit=1.9, dark=2.1)
    L.prop("Safe", ART + "safe.svg", 3.3, -1.75, order=1)
    L.prop("DeskLamp", ART + "banker_lamp.svg", 1.6, -1.98, order=1)
    L.prop("Emblem", ART + "emblem.svg", 2.7, 4.3, order=0)
    L.prop("Ledgers", ART + "ledgers.svg", -0.9, 1.35, order=1)
    L.prop("Plant", "sprites/house/plant.svg", 3.9, -5.55, scale=0.8, order=1)
    L.target(ART + "coin_sack.svg", -2.9, 1.5, marker_dy=1.15)
    return L


def lv33():
    """The gold room: the short way up on the left is on camera, and a seen arm drops a laser
    cage round the ingots; go the long way round on the right."""
    L = Level(33, "bank")
    L.wall("Counter", 0.0, -2.2, 6.0, 0.5)
    L.wall("Shelf", 0.0, 1.8, 3.2, 0.5)
    camera(L, "Camera", -4.1, 1.2, -62, 3.6, 3.0, show=["Cage"])
    cage(L, "Cage", 0.0, 2.75, size=2.2)
    L.prop("Vault", ART + "vault.svg", 3.1, 4.3, order=0, scale=0.8)
    L.prop("CounterTop", ART + "counter.svg", -1.2, -1.1, order=1, scale=0.8)
    L.prop("Ropes", ART + "stanchion.svg", 1.9, -6.0, order=0)
    L.prop("Clock", ART + "wall_clock.svg", 0.0, 5.0, order=0, scale=0.8)
    roller(L, "Roller", (1.83, 5.62), (1.58, 2.23), start=1.0, wait=0.1)
    L.target(ART + "gold_ingots.svg", 0.0, 2.55, marker_dy=1.1)
    return L


def lv34():
    """The bond archive: an arm across the alarm pad calls the guard up beside the bonds; loop the
    arm under the post and it never touches the pad."""
    L = Level(34, "bank")
    L.wall("Cabinet", -1.35, -1.5, 6.3, 0.5)
    L.wall("Shelf", 1.35, 2.2, 6.3, 0.5)
    L.post("Post", -1.0, 0.0)
    alarm(L, "Alarm", 0.2, 0.2, guard_at=(-0.4, 3.5))
    L.prop("Ledgers", ART + "ledgers.svg", 2.9, 2.95, order=1)
    L.prop("DeskLamp", ART + "banker_lamp.svg", 1.3, 3.05, order=1)
    L.prop("Window", ART + "teller_window.svg", 2.6, 4.6, order=0, scale=0.8)
    L.prop("Safe", ART + "safe.svg", -3.3, -0.45, order=1)
    L.prop("Ropes", ART + "stanchion.svg", 2.0, -6.0, order=0)
    L.target(ART + "bond.svg", -1.15, 2.95, marker_dy=1.0)
    return L


def lv35():
    """The deposit vault: the box is wider than the hand, and the way home squeezes past spikes;
    once grabbed it lets go of its edges, so only the arm's own route counts."""
    L = Level(35, "bank")
    L.wall("Lockers", 1.65, -2.2, 5.7, 0.5)
    L.wall("ShelfLeft", -1.75, 1.4, 5.5, 0.5)
    L.wall("ShelfRight", 3.45, 1.4, 2.1, 0.5)
    L.add(tagged("Spikes", "prefabs/Spikes", 2.2, 1.4, rot=90))
    L.add(tagged("SpikesLow", "prefabs/Spikes", 3.1, -1.75))
    L.prop("Safe", ART + "safe.svg", 3.5, 2.45, order=1)
    L.prop("Vault", ART + "vault.svg", 2.9, -4.6, order=0, scale=0.7)
    L.prop("Ledgers", ART + "ledgers.svg", -0.6, 2.15, order=1)
    L.prop("Clock", ART + "wall_clock.svg", -2.8, 4.6, order=0, scale=0.8)
    roller(L, "Roller", (-1.16, 5.63), (-1.2, 1.93), start=1.0, wait=0.1)
    L.target(ART + "deposit_box.svg", -2.8, 2.15, marker_dy=1.1,
             effect={"type": "TargetEffect", "target": "OFFBOX", "targetTrue": True},
             extra=[box(1.4, 0.9, trigger=True)])
    return L


def shutter(L, name, x, y, w, h, closed_at):
    """A striped steel shutter, parked at (x, y); a target's CHANGEPOS slides it to `closed_at`.
    It is a hazard wherever it is."""
    sx, sy = w / 1.0, h / (200 * PX)
    L.add(node(name, pos=(x, y), tag="Player", layer=HAZARD, scale=[r(sx), r(sy), 1], comps=[
        sprite(ART + "shutter.svg", "Hazards", 1), box(0.45, 200 * PX, trigger=True), catch_pose("LoseHurt")]))
    L.add(node(name + "Shut", pos=closed_at))


def lv36():
    """The vault gate: the short way to the key runs under the partition, and taking the key drops
    the shutter there; go over the top and the shutter falls behind nobody."""
    L = Level(36, "bank")
    L.wall("Partition", 0.5, -0.8, 0.5, 5.6)
    L.wall("ShelfLeft", -2.5, -1.0, 4.0, 0.5)
    L.wall("ShelfRight", 3.0, -1.6, 3.0, 0.5)
    shutter(L, "Shutter", 0.5, -1.3, 0.55, 2.7, closed_at=(0.5, -4.7))
    L.prop("Vault", ART + "vault.svg", 3.0, -4.4, order=0, scale=0.9)
    L.prop("Ledgers", ART + "ledgers.svg", -3.2, -0.25, order=1)
    L.prop("Emblem", ART + "emblem.svg", -2.3, 3.6, order=0)
    L.prop("Clock", ART + "wall_clock.svg", 3.0, 4.4, order=0, scale=0.8)
    L.target(ART + "vault_key.svg", 3.0, -0.85, marker_dy=0.95,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Shutter", "winTargetPos": "ShutterShut"})
    return L


def lv37():
    """The counting hall: the gap by the window is on camera, and the way round the pillar is
    lit by blinking wall lamps; take the lamps' way while they are dark."""
    L = Level(37, "bank")
    L.wall("Desk", -1.35, -3.0, 6.3, 0.5)
    L.wall("Counter", 0.7, 0.6, 3.4, 0.5)
    pillar(L, "Pillar", -1.0, 0.6, 0.6, 2.4)
    # Lit as the level opens, then a 4.2 s beat: lit 1.6 s, dark 2.6 s.
    wall_lamps(L, "Lamps", -4.3, (0.4, 0.6, 0.8), reach=0.92, width=0.5, first=0.0, on=1.6, off=2.6)
    camera(L, "Camera", 4.3, -0.6, 138, 2.3, 1.9, show=["Cage"])
    cage(L, "Cage", 0.9, 1.55, size=1.6)
    L.prop("Window", ART + "teller_window.svg", 3.2, 3.4, order=0)
    L.prop("Ledgers", ART + "ledgers.svg", -3.3, -2.25, order=1)
    L.prop("DeskLamp", ART + "banker_lamp.svg", -1.5, -2.2, order=1)
    L.prop("Clock", ART + "wall_clock.svg", -2.8, 4.6, order=0, scale=0.8)
    L.prop("Ropes", ART + "stanchion.svg", 1.6, -6.0, order=0)
    L.target(ART + "jewel_case.svg", 0.9, 1.38, marker_dy=1.15)
    return L


def lv38():
    """The cashier's cage: an alarm pad lies on the way to the pillar, so loop the arm over the
    strongbox; then up past the spotlight while it is dark, to the golden piggy."""
    L = Level(38, "bank")
    L.wall("Counter", 1.45, -3.4, 6.1, 0.5)
    L.wall("Cabinet", -2.4, 0.9, 4.2, 0.5)
    pillar(L, "Pillar", 0.0, 0.9, 0.6, 2.4)
    L.add(node("Strongbox", pos=(-1.3, -1.6), layer=WALL, comps=[
        sprite(ART + "safe.svg", "Props", 2, size=(1.0, 1.07)), box(1.0, 1.0)]))
    alarm(L, "Alarm", -0.55, -1.75, guard_at=(-3.5, 2.2))
    L.wall("Bracket", 4.3, 0.3, 0.4, 1.4)
    # Dark 0.3 s in, then a 4.4 s beat: lit 2.0 s, dark 2.4 s.
    guard_lamp(L, "Spotlight", 3.75, 0.3, rot=-90, wait=1.5, reach=0.51, width=0.45, first=0.3, lit=1.8, dark=2.2)
    L.prop("Cart", ART + "treasure_chest.svg", 3.2, -2.57, order=1)
    L.prop("Ledgers", ART + "ledgers.svg", -1.2, 1.65, order=1)
    L.prop("Window", ART + "teller_window.svg", 2.6, 4.6, order=0, scale=0.8)
    L.prop("Plant", "sprites/house/plant.svg", 3.9, -5.55, scale=0.8, order=1)
    L.target(ART + "golden_piggy.svg", -2.7, 1.7, marker_dy=1.1)
    return L


def lv39():
    """The bullion hall: the gap by the wall is on camera, an alarm pad lies on the way to the
    middle gap (round the post instead), and the chest comes home through the spikes because it
    lets go of its edges."""
    L = Level(39, "bank")
    L.wall("Desk", 1.55, -2.6, 5.9, 0.5)
    L.wall("ShelfLeft", -1.2, 0.7, 3.6, 0.5)
    L.wall("ShelfRight", 3.25, 0.7, 2.5, 0.5)
    L.add(tagged("Spikes", "prefabs/Spikes", 1.8, 0.7, rot=90))
    L.post("Post", 0.1, -1.1)
    alarm(L, "Alarm", -0.45, -0.85, guard_at=(0.3, 2.1))
    camera(L, "Camera", -4.15, -1.3, 62, 2.6, 2.0, show=["Cage"])
    cage(L, "Cage", -1.2, 1.7, size=2.0)
    L.prop("Ingots", ART + "gold_ingots.svg", 3.4, 1.42, order=1)
    L.prop("Vault", ART + "vault.svg", 2.6, 4.2, order=0, scale=0.8)
    L.prop("Ledgers", ART + "ledgers.svg", 3.3, -1.85, order=1)
    L.prop("Clock", ART + "wall_clock.svg", -2.6, 4.4, order=0, scale=0.8)
    roller(L, "Roller", (0.86, 5.65), (0.37, 1.18), start=0.625, wait=0.1)
    L.target(ART + "treasure_chest.svg", -1.2, 1.55, marker_dy=1.25,
             effect={"type": "TargetEffect", "target": "OFFBOX", "targetTrue": True},
             extra=[box(1.5, 1.1, trigger=True)])
    return L


def lv40():
    """The main vault: up the left past the blinking wall lamps (the gap by the partition is on
    camera), over the partition (the way under it is shut by the shutter once the crown is
    taken), and down under the shelf to the crown."""
    L = Level(40, "bank", hero_x=-2.8)
    L.wall("Partition", 0.6, -0.6, 0.5, 6.0)
    L.wall("Shelf", -1.3, -2.2, 1.6, 0.5)
    pillar(L, "Pillar", -2.4, -2.2, 0.6, 2.4)
    # Lit 1.85 s in, then a 4.4 s beat: lit 1.8 s, dark 2.6 s.
    wall_lamps(L, "Lamps", -4.3, (-2.75, -2.55, -2.35), wait=1.7, reach=0.33, width=0.6, first=1.85, on=1.8, off=2.6)
    camera(L, "Camera", 0.15, -0.2, -90, 2.0, 1.3, show=["Cage"])
    L.wall("VaultShelf", 3.05, -2.4, 2.9, 0.5)
    L.wall("TopShelf", 3.05, 0.8, 2.9, 0.5)
    shutter(L, "Shutter", 0.6, -1.0, 0.55, 2.7, closed_at=(0.6, -4.7))
    cage(L, "Cage", 3.0, -1.4, size=1.8)
    L.prop("VaultDoor", ART + "vault.svg", 3.0, 2.6, order=0, scale=1.0)
    L.prop("Ingots", ART + "gold_ingots.svg", 3.85, -1.76, order=1, scale=0.7)
    L.prop("Chest", ART + "treasure_chest.svg", -1.5, -1.47, order=1, scale=0.7)
    L.prop("Emblem", ART + "emblem.svg", -2.2, 3.4, order=0)
    L.prop("Ropes", ART + "stanchion.svg", 2.9, -6.0, order=0)
    L.target("sprites/common/crown.svg", 3.0, -1.6, marker_dy=1.1,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Shutter", "winTargetPos": "ShutterShut"})
    return L


LEVELS = [lv31, lv32, lv33, lv34, lv35, lv36, lv37, lv38, lv39, lv40]
