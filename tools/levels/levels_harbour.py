"""Levels 51-60: the harbour (swinging crates, piranhas, moving cranes, long wraps)."""
from levelkit import *  # noqa: F401,F403


H = "sprites/harbour/"


def swinging_crate(L, name, pivot, load, spr=H + "hazard_crate.svg", post=None):
    """The crane's crate on its rope (RopeDJ); `load` is where it hangs from at the start, relative
    to the pivot, so it sets off swinging from there. Without a `post` the rope hangs free."""
    n = L.add(tagged(name, "prefabs/traps/SwingingCrate", *pivot))
    ov = {"Load": {"transform": {"position": P(*load)},
                   "components": [{"type": "SpriteRenderer", "sprite": spr}]}}
    if post is None:
        ov["Post"] = {"active": False}
    else:
        ov["Post"] = {"transform": {"position": P(*post)}}
    n["overrides"] = ov
    return n


def bollard(L, name, x, y, r=0.42):
    """A round iron mooring post: solid, and the arm bends round it in many small steps."""
    return L.add(node(name, pos=(x, y), layer=WALL, comps=[
        sprite(H + "bollard.svg", "Props", 3, size=(2 * r + 0.08, 2 * r + 0.08)), circle(r)]))


def timber(L, name, x, y, w, h, spr=H + "piling.svg"):
    """A solid upright drawn at its collider's size: a wooden piling, or a boat's mast."""
    return L.add(node(name, pos=(x, y), layer=WALL, comps=[
        sprite(spr, "Props", 2, size=(w, h)), box(w, h)]))


def lv51():
    """The crane swings a crate low over the quay; the chest waits at the crane's foot, past its
    lowest point, so the arm comes in low along the pier from its far end."""
    L = Level(51, "harbour")
    L.wall("Pier", 1.6, -1.6, 5.8, 0.5)
    L.prop("Crane", H + "crane_tower.svg", 3.45, 0.65, order=0, comps=[])
    L.children[-1]["components"][0]["flipX"] = True
    swinging_crate(L, "Crate", (2.45, 2.0), (-1.58, -1.12))
    L.prop("Barrels", H + "barrel.svg", 3.5, -5.85, order=1)
    L.prop("Boat", H + "boat.svg", 1.6, -4.0, order=0)
    L.prop("Gull", H + "gull.svg", -2.4, 3.6, order=0)
    L.prop("Buoy", H + "buoy.svg", -3.7, -2.6, order=0)
    L.target(H + "chest.svg", 3.55, -0.87, size=1.0, marker_dy=1.0)
    return L


def fish_bite_pose(L):
    """In the harbour the bite comes from a piranha hanging on the hero's arm, not the dog."""
    if "LoseFish" in L.content["ShowPosClose2"]:
        return
    L.add(node("LoseFish", pos=L.hero, active=False, children=[
        node("Body", comps=[sprite("sprites/hero/body.svg", "Character", 10)]),
        node("Face", pos=(-0.025, 0.5), comps=[sprite("sprites/hero/face_bitten.svg", "Character", 11)]),
        node("Fish", pos=(0.62, -0.05), rot=-70, comps=[
            sprite("sprites/traps/piranha_2.svg", "Character", 12),
            tween("LocalRotate", (0, 0, -58), 0.12, frm=(0, 0, -80))]),
        node("Splash", pos=(0.95, 0.45), comps=[
            sprite("sprites/common/sparkle.svg", "Effects", 10, color=[0.6, 0.85, 1, 1]),
            tween("Scale", (0.4, 0.4, 1), 0.3, frm=(1.0, 1.0, 1))]),
    ]))
    L.content["ShowPosClose2"] = ["LoseFish"]
    L.own_pose("LoseFish")


def piranha(L, name, x, y, delay=0.5, up=None, width=1.0):
    """A piranha pond (PiranhaTrap): the fish leaps to `up` above the pond (2.2 by default), and
    bites only above the water line (the bitten lose pose)."""
    fish_bite_pose(L)
    n = L.add(tagged(name, "prefabs/traps/PiranhaPond", x, y))
    ov = {"Fish": {"tag": "Player2"}}
    n["components"] = [{"type": "PiranhaTrap", "delayMove": delay}, catch_pose("LoseFish", L)]
    if up is not None:
        ov["Up"] = {"transform": {"position": P(0, up)}}
    if width != 1.0:
        ov["Pond"] = {"transform": {"scale": [r(width), 1.8, 1]}}
    n["overrides"] = ov
    # The water stands in a fish tub on the quay, not in the air.
    L.add(node(name + "Tub", pos=(x, y - 0.35), comps=[
        sprite(H + "fish_tub.svg", "Hazards", 6, size=(4.0 * width + 0.3, 1.35))]))
    return n


def lv52():
    """A piranha leaps out of the gap between the quay and the boat: the arm goes over the piling
    and the mast, high above its jump."""
    L = Level(52, "harbour")
    timber(L, "Piling", -1.2, -3.75, 0.5, 5.9)
    L.prop("Boat", H + "boat.svg", 3.0, -5.1, order=0, scale=1.1)
    timber(L, "Mast", 1.6, -2.55, 0.4, 4.1, spr=H + "mast.svg")
    L.prop("Lamp", H + "buoy.svg", -1.2, -0.35, order=3)
    piranha(L, "Piranha", 0.2, -4.4, up=3.0, width=0.55)
    L.prop("Gull", H + "gull.svg", 2.8, 2.6, order=0)
    L.prop("Barrel", H + "barrel.svg", -3.8, -2.6, order=0)
    L.target(H + "pearl.svg", 3.3, -4.0, size=1.0, marker_dy=1.0)
    return L


def crane_hook(L, name, y_rail, x1, x2, y_load, speed=1.8, wait=0.6, spr=H + "crane_load.svg", tag="Player"):
    """A crane trolley (MoveTrap) that runs under the rail at y_rail between x1 and x2, its load
    hanging with its box centred at y_load. Only the load's box bites; the trolley and the cable
    are pictures."""
    box_top = y_load + 1.37 / 2
    pic_top = box_top + 64 / 60  # the load picture carries its own short cable and hook above the box
    cable = (y_rail - 0.25) - pic_top
    kids = [node("Wheels", pos=(0, 0), comps=[sprite(H + "trolley.svg", "Hazards", 3, flipY=True)])]
    if cable > 0.05:
        kids.append(node("Cable", pos=(0, -0.25 - cable / 2),
                         comps=[sprite(H + "cable.svg", "Hazards", 1, size=(0.1, cable))]))
    # The picture's box sits 30 px below its centre: the picture is lifted so the box lies on the node.
    kids.append(node("Load", pos=(0, y_load - y_rail), tag=tag, layer=HAZARD, comps=[
        box(1.4, 1.37, trigger=True), catch_pose("LoseHurt")], children=[node("Picture", pos=(0, 0.5), comps=[sprite(spr, "Hazards", 2)])]))
    trolley = node("Trolley", pos=(x1, y_rail), children=kids)
    return L.add(node(name, comps=[
        {"type": "MoveTrap", "pos1": f"{name}/Pos1", "pos2": f"{name}/Pos2", "speed": speed, "timeDelay": wait}],
        children=[trolley, node("Pos1", pos=(x1, y_rail)), node("Pos2", pos=(x2, y_rail))]))


def rail(L, name, x0, x1, y, h=0.5):
    """The crane's jib: a solid girder the arm can bend round."""
    return L.add(node(name, pos=((x0 + x1) / 2, y), layer=WALL, comps=[
        sprite(H + "jib.svg", "Props", 2, size=(x1 - x0, h)), box(x1 - x0, h)]))


def lv53():
    """The crane runs its load along under the jib, and at the jib's end the load swings out past
    it: the arm goes wide round the pile to pass above it."""
    L = Level(53, "harbour")
    rail(L, "Jib", -1.8, 4.7, 1.6)
    L.prop("Tower", H + "crane_tower.svg", 3.7, 3.55, order=-2)
    crane_hook(L, "Crane", 1.15, 2.6, -1.6, -0.3)
    timber(L, "Pile", -3.5, -1.25, 0.5, 3.5)
    L.prop("Lamp", H + "buoy.svg", -3.5, 0.95, order=3)
    L.prop("Boat", H + "boat.svg", 0.4, -3.6, order=0)
    L.prop("Gull", H + "gull.svg", -2.0, 4.2, order=0)
    L.prop("Stack", H + "crate_stack.svg", 3.3, -5.0, order=0)
    L.prop("Barrel", H + "barrel.svg", 2.2, -5.85, order=1)
    roller(L, "Roller", (-0.65, 5.62), (-0.6, 2.22), start=0.75, wait=0.1)
    L.target(H + "compass.svg", 1.0, 2.45, size=1.0, marker_dy=1.05)
    return L


def lv54():
    """Long wraps: gangways from both sides of the dock make a ladder, and the arm snakes up it
    round the mooring post at every turn."""
    L = Level(54, "harbour")
    x0, x1, gap, rb = -1.4, 2.9, 1.15, 0.42
    for i in range(5):
        y = -4.1 + 1.6 * i
        if i % 2 == 0:  # from the left side, its post on the right
            b = x1 - gap - rb
            L.wall(f"Gangway{i}", (x0 + b) / 2, y, b - x0, 0.4)
        else:
            b = x0 + gap + rb
            L.wall(f"Gangway{i}", (x1 + b) / 2, y, x1 - b, 0.4)
        bollard(L, f"Post{i}", b, y, rb)
    L.wall("DockL", x0 - 0.25, 0.05, 0.5, 9.3)
    L.wall("DockR", x1 + 0.25, -1.6, 0.5, 9.0)
    L.prop("Buoy", H + "buoy.svg", 3.9, -3.6, order=0)
    L.prop("Gull", H + "gull.svg", -3.0, 3.6, order=0)
    L.prop("GullB", H + "gull.svg", 3.7, 4.3, order=0, scale=0.8)
    roller(L, "Roller", (3.28, 5.67), (1.71, 3.36), start=0.75, wait=0.1)
    L.target(H + "bottle_ship.svg", 0.75, 4.25, size=1.0, marker_dy=0.95)
    return L


def lv55():
    """A crate swings low over the water and a piranha leaps up from it: the arm threads the gap
    between them from the piling to the cargo on the boat, and over the cargo to its stern."""
    L = Level(55, "harbour")
    timber(L, "Piling", -1.6, -3.65, 0.5, 6.1)
    L.prop("Lamp", H + "buoy.svg", -1.6, -0.05, order=3)
    piranha(L, "Piranha", 0.4, -4.4, up=3.0, width=0.6)
    L.prop("Boat", H + "boat.svg", 2.85, -5.0, order=0)
    L.wall("Cargo", 2.2, -2.3, 1.3, 2.9, spr=H + "cargo_stack.svg", collider=(1.3, 2.9))
    L.prop("Barrel", H + "barrel.svg", 3.75, -4.35, order=1)
    L.prop("Gantry", H + "jib.svg", 0.0, 5.35, order=-1)
    swinging_crate(L, "Crate", (0.2, 5.0), (-2.0, -3.4))
    L.prop("Gull", H + "gull.svg", 2.6, 4.3, order=0)
    L.target(H + "anchor_gold.svg", 3.75, -3.1, size=1.0, marker_dy=1.1)
    return L


def container_stack(L, name, x, y_top, w=2.0):
    """Shipping containers stacked up from the deck: one solid block."""
    y0 = -6.45
    h = y_top - y0
    return L.add(node(name, pos=(x, y0 + h / 2), layer=WALL, comps=[
        sprite(H + "container_tower.svg", "Props", 2, size=(w, h)), box(w, h)]))


def lv56():
    """The container stack: the only way to the spyglass is over the top, where the crane runs its
    load just above the boxes; on the far side a crate swings by."""
    L = Level(56, "harbour")
    container_stack(L, "Containers", 0.2, -0.4)
    L.prop("Jib", H + "jib.svg", 0.0, 5.2, order=-1)
    crane_hook(L, "Crane", 4.85, -2.5, 2.5, 1.54, speed=1.8, wait=0.5)
    swinging_crate(L, "Crate", (3.55, 4.85), (-0.65, -5.15))
    L.prop("Barrels", H + "barrel.svg", -1.5, -5.85, order=1)
    L.prop("Coil", H + "rope_coil.svg", 3.3, -6.1, order=1)
    L.prop("Gull", H + "gull.svg", -2.6, 3.2, order=0)
    L.target(H + "spyglass.svg", 2.05, -5.9, size=1.0, marker_dy=1.0)
    # A saw flies in from the right every 5 s into the containers, across the way to the prize.
    saw_run(L, "Runner", (4.58, -3.46), (0.93, -4.11), phase=4.75)
    return L


def lv57():
    """Two piranhas in the basin and a crane load running above it: over the piling and the mast,
    under the load, across to the wheelhouse roof."""
    L = Level(57, "harbour")
    timber(L, "Piling", -1.7, -3.3, 0.5, 6.6)
    L.prop("Lamp", H + "buoy.svg", -1.7, 0.35, order=3)
    piranha(L, "PiranhaA", -0.4, -4.4, up=3.3, width=0.55)
    timber(L, "Mast", 1.0, -2.1, 0.4, 5.0, spr=H + "mast.svg")
    piranha(L, "PiranhaB", 2.35, -4.4, up=2.6, width=0.55, delay=1.6)
    L.wall("Wheelhouse", 3.6, -3.0, 1.33, 3.2, spr=H + "wheelhouse.svg", collider=(1.3, 3.15))
    L.prop("Boat", H + "boat.svg", 2.9, -5.2, order=3, scale=[0.95, 0.8, 1])
    L.prop("Jib", H + "jib.svg", 0.0, 5.2, order=-1)
    crane_hook(L, "Crane", 4.85, -2.2, 2.4, 2.5, speed=2.0, wait=0.4)
    L.prop("Gull", H + "gull.svg", 3.3, 3.4, order=0)
    L.target(H + "captain_hat.svg", 3.6, -0.95, size=1.0, marker_dy=0.95)
    return L


def lv58():
    """Pilings stand up from the water and fenders hang down from the jetty: the arm snakes over and
    under their mooring posts, while piranhas leap in the gaps below its dips."""
    L = Level(58, "harbour")
    top, low, rb = 0.8, -0.6, 0.42
    for i, x in enumerate((-1.4, 2.6)):
        h = top - (-6.5)
        timber(L, f"Piling{i}", x, -6.5 + h / 2, 0.5, h)
        bollard(L, f"PilingPost{i}", x, top, rb)
    L.add(node("Jetty", pos=(0.0, 5.45), layer=WALL, comps=[
        sprite(H + "pier.svg", "Props", 2, size=(9.4, 1.1)), box(9.4, 0.9)]))
    h = 5.1 - low
    L.wall("Fender", 0.6, low + h / 2, 0.5, h)
    bollard(L, "FenderPost", 0.6, low, rb)
    piranha(L, "PiranhaA", -0.55, -4.6, up=2.4, width=0.4)
    piranha(L, "PiranhaB", 1.75, -4.6, up=2.4, width=0.4, delay=1.4)
    timber(L, "Pole", 3.75, -3.9, 0.5, 5.2)
    L.prop("Gull", H + "gull.svg", 2.9, 3.6, order=0)
    L.target(H + "gold_fish.svg", 3.6, -0.8, size=1.0, marker_dy=0.95)
    return L


def lv59():
    """The container yard: the arm snakes up a ladder of gangways round their mooring posts, then
    comes over the dock wall under the crane's load and drops under a swinging crate to the map."""
    L = Level(59, "harbour")
    x0, x1, gap, rb = -1.4, 2.2, 1.15, 0.42
    for i in range(3):
        y = -4.0 + 1.6 * i
        if i % 2 == 0:
            b = x1 - gap - rb
            L.wall(f"Gangway{i}", (x0 + b) / 2, y, b - x0, 0.4)
        else:
            b = x0 + gap + rb
            L.wall(f"Gangway{i}", (x1 + b) / 2, y, x1 - b, 0.4)
        bollard(L, f"Post{i}", b, y, rb)
    L.wall("DockL", x0 - 0.25, -2.2, 0.5, 4.8)
    L.wall("DockR", x1 + 0.25, -2.95, 0.5, 7.1)
    L.wall("Shelf", -3.25, -3.0, 2.7, 0.5)
    rail(L, "Jib", -4.7, 3.4, 3.4)
    L.prop("Tower", H + "crane_tower.svg", 3.75, 5.1, order=-2)
    crane_hook(L, "Crane", 3.0, 1.8, -1.6, 1.95, speed=1.6, wait=0.5)
    swinging_crate(L, "Crate", (-3.85, 3.15), (0.3, -2.2))
    L.prop("Stack", H + "crate_stack.svg", 3.5, -5.05, order=0)
    L.prop("Barrel", H + "barrel.svg", -3.9, -2.0, order=0)
    L.target(H + "map.svg", -2.8, -2.25, size=1.0, marker_dy=0.95)
    return L


def lv60():
    """The harbour master's wheel on the bridge of his ship closes the harbour: the arm snakes over
    two pilings and under the hanging fender, piranhas leap under its dips, a crate swings over the
    first piling and a crane load runs over the second."""
    L = Level(60, "harbour")
    top, low, rb = 0.6, -0.8, 0.42
    for i, x in enumerate((-1.4, 2.6)):
        h = top - (-6.5)
        timber(L, f"Piling{i}", x, -6.5 + h / 2, 0.5, h)
        bollard(L, f"PilingPost{i}", x, top, rb)
    L.add(node("Jetty", pos=(0.0, 5.45), layer=WALL, comps=[
        sprite(H + "pier.svg", "Props", 2, size=(9.4, 1.1)), box(9.4, 0.9)]))
    h = 5.1 - low
    L.wall("Fender", 0.6, low + h / 2, 0.5, h)
    bollard(L, "FenderPost", 0.6, low, rb)
    piranha(L, "PiranhaA", -0.55, -4.6, up=2.3, width=0.4)
    piranha(L, "PiranhaB", 1.75, -4.6, up=2.3, width=0.4, delay=1.4)
    L.prop("Hull", H + "ship_hull.svg", 3.4, -5.2, order=-1)
    L.wall("Bridge", 3.75, -2.95, 1.33, 3.2, spr=H + "wheelhouse.svg", collider=(1.3, 3.15))
    swinging_crate(L, "Crate", (-1.9, 5.0), (-1.0, -1.9))
    crane_hook(L, "Crane", 4.85, 1.6, 3.6, 3.05, speed=0.9, wait=0.5)
    L.prop("Coil", H + "rope_coil.svg", 0.6, -6.4, order=1)
    L.prop("Buoy", H + "buoy.svg", -3.8, -2.4, order=0, scale=0.8)
    L.prop("Gull", H + "gull.svg", -3.4, 1.6, order=0)
    L.target(H + "ship_wheel.svg", 3.7, -0.85, size=1.0, marker_dy=1.0)
    # A saw flies in from the right every 5 s into the piling, across the way to the prize.
    saw_run(L, "Runner", (4.57, 1.10), (2.68, -1.16), phase=3.5)
    return L


LEVELS = [lv51, lv52, lv53, lv54, lv55, lv56, lv57, lv58, lv59, lv60]
