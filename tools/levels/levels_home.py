"""Levels 1-10: the kitchen (the drag, the leaping fish) and the house."""
from levelkit import *  # noqa: F401,F403


def current(L, name, x, y, length, mounted=True, speed=0.9):
    """A blinking live wire (centre x, y, upright) between two junction boxes: touching it or the
    arm lying across it while it is on zaps. `mounted`: the top box hangs under furniture and the
    bottom one stands on the floor (turned over); otherwise both are screwed to a wall."""
    half = length / 2 + 0.6
    L.prop(name + "BoxTop", "sprites/traps/electric_box.svg", x, y + half, order=1, layer="Hazards")
    L.prop(name + "BoxBottom", "sprites/traps/electric_box.svg", x, y - half, order=1, layer="Hazards",
           rot=180 if mounted else None)
    return L.add(node(name, pos=(x, y), comps=[
        {"type": "TrapGameEffect", "trap": "ACTIVECONTAC", "speed": speed}], children=[
        node("Beam", tag="Player3", layer=HAZARD, rot=90, comps=[
            sprite("sprites/traps/laser_beam.svg", "Hazards", 0, size=(length, 0.3)), box(length, 0.3, trigger=True),
            catch_pose("LoseZapped")]),
    ]))


def lv1():
    """The drag: pull the hand straight to the cake and let go on it."""
    L = Level(1, "kitchen")
    L.wall("Shelf", -2.3, 3.0, 3.0, 1.0, spr="sprites/kitchen/shelf.svg", collider=(2.9, 0.8))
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
    # A shelf on the wall is furniture like any other: the hand and the arm stop at it.
    L.wall("WallShelf", -2.3, 1.6, 3.0, 1.0, spr="sprites/kitchen/shelf.svg", collider=(2.9, 0.8))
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
    L.add(tagged("Knife", "prefabs/Knife", 3.62, -3.0, rot=180))
    L.add(tagged("Spikes", "prefabs/Spikes", 3.1, 1.4))
    L.prop("Plant", "sprites/house/plant.svg", -3.6, -1.95, scale=0.8, order=1)
    L.prop("Books", "sprites/house/bookcase.svg", 0.4, 1.97, scale=0.5, order=1)
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    # The present hangs by its ribbon from a nail in the wall; the loop goes with it.
    L.prop("Nail", "sprites/house/nail.svg", -3.0, 4.1, order=1)
    L.target("sprites/common/box_blue.svg", -3.0, 3.0,
             effect={"type": "TargetEffect", "target": "OFFBOX", "targetTrue": True},
             extra=[circle(0.45, trigger=True)], marker_dy=1.6,
             children=[node("Loop", pos=(0, 0.78), comps=[sprite("sprites/house/gift_loop.svg", "Target", -1)])])
    return L


def lv6():
    """The live sign: touching it or letting the arm lie across it loses; the partition keeps the
    arm off it."""
    L = Level(6, "house")
    L.wall("Partition", -1.35, -0.9, 0.6, 5.8)
    sign = tagged("Sign", None, 0.5, -1.2, scale=1.4, tag="Player", layer=HAZARD, comps=[
        sprite("sprites/traps/sign_a.svg", "Hazards", 0), box(1.5, 0.92, trigger=True), catch_pose("LoseZapped"),
        {"type": "TrapGameEffect", "trap": "SWITCHSPRITE", "Sprme": "Sign", "spr1": "sprites/traps/sign_a.svg",
         "spr2": "sprites/traps/sign_b.svg", "speed": 0.35}])
    L.add(sign)
    L.prop("Sofa", "sprites/house/sofa.svg", 2.6, -5.6, order=0)
    L.prop("Clock", "sprites/house/post.svg", -3.3, 4.2)
    L.add(node("Shelf", pos=(2.6, 2.55), layer=WALL, comps=[
        sprite("sprites/kitchen/shelf.svg", "Props", 0), box(2.9, 0.3, center=(0, -0.25))]))
    L.target("sprites/common/crown.svg", 2.6, 3.3, marker_dy=1.0)
    return L


def lv7():
    """The blinking current: one runs under the shelf beside the way up, another down the wall of
    the gap at the shelf's end; the hand threads the gap between them and round the shelf's end.
    Behind the painting waits a safe."""
    L = Level(7, "house")
    L.wall("Shelf", 1.05, -1.5, 6.9, 0.5)
    current(L, "Current", -1.1, -4.1, 2.3)
    # Screwed to the wall of the gap: its boxes sit on the wall, the live wire runs down between them.
    current(L, "WallCurrent", -4.0, 0.4, 2.3, mounted=False)
    L.add(node("Safe", pos=(1.8, 2.8), active=False, comps=[sprite("sprites/bank/safe.svg", "Props", 1)]))
    L.prop("Nail", "sprites/common/hint_dot.svg", 1.8, 3.55, order=0)
    L.prop("Plant", "sprites/house/plant.svg", 3.6, -0.4, scale=0.8, order=1)
    L.prop("Clock", "sprites/house/post.svg", -2.0, 3.8)
    L.target("sprites/common/painting_a.svg", 1.8, 2.8, size=1.3, marker_dy=1.25,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True,
                     "objectShow": ["Safe"], "objectOff": ["Nail"], "skeletonShow": [], "skeletonOff": []})
    return L


def lv8():
    """Coins on the way home: the bag must bring three along. They hang in a row under the ceiling,
    off the short way back, so the arm has to be led round the bracket above them; an arm over the
    alarm calls the guard."""
    L = Level(8, "house")
    L.wall("Shelf", -1.25, -2.0, 6.5, 0.5)
    L.wall("Bracket", 2.9, 3.2, 0.6, 0.6)
    alarm = node("Alarm", pos=(0.0, -1.3), layer=REACTIVE, comps=[
        sprite("sprites/traps/alarm_off.svg", "Hazards", 0), box(0.8, 0.8, trigger=True),
        {"type": "TrapGameEffect", "trap": "BAODONG", "Sprme": "Alarm", "spr1": "sprites/traps/alarm_on.svg"}],
        children=[
            node("Guard", pos=(-2.7, 5.45), tag="Player", layer=HAZARD, active=False, comps=[
                sprite("sprites/traps/guard.svg", "Hazards", 2), box(1.0, 2.1, trigger=True),
                catch_pose("LoseCaught"), {"type": "PlaySound", "audioClip": "sounds/traps/alarm.ogg"}]),
        ])
    L.add(alarm)
    # The coins lie between the bag and the bracket: a bag pulled straight down to the shelf's end
    # passes none of them.
    coins = [node("target", prefab="prefabs/Coin", pos=(x, 3.55),
                  comps=[{"type": "TargetEffect", "Hand": "HandRig/Hand"}])
             for x in (-1.5, -0.05, 1.4)]
    L.add(node("Coins", children=coins))
    L.prop("Plant", "sprites/house/plant.svg", -3.7, -1.05, scale=0.8, order=1)
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    L.prop("Clock", "sprites/house/post.svg", 0.2, 1.6)
    L.target("sprites/common/bag.svg", -3.0, 3.5, size=1.1,
             effect={"type": "TargetEffect", "target": "TARGET47", "targetTrue": True, "nbtargetWin": 3,
                     "Hand": "HandRig/Hand"})
    L.content["ObjectShowClose"] = ["Alarm/Guard"]
    return L


def lv9():
    """A chain of bombs on the shelf: touch one and they all go. The short way round the shelf's
    near end lays the arm over them; the far end is safe, past the knife in the wall. The key
    slides the door open."""
    L = Level(9, "house")
    L.wall("Shelf", 0.1, -0.5, 4.8, 0.5)
    bombs = [(-1.65, 0.15), (-0.85, 0.15), (-1.25, 0.85)]
    for i, (x, y) in enumerate(bombs):
        others = [f"Bomb{j + 1}" for j in range(len(bombs)) if j != i]
        L.add(tagged(f"Bomb{i + 1}", "prefabs/traps/Bomb", x, y,
                     comps=[{"type": "BoomLv9", "bomTrum": others}]))
    L.add(tagged("WallKnife", "prefabs/Knife", 4.4, -2.0, rot=180))
    L.add(node("Door", pos=(-3.3, 3.6), comps=[sprite("sprites/common/door.svg", "Props", 3)]))
    L.add(node("DoorOpen", pos=(-4.9, 3.6)))
    L.prop("Treasure", "sprites/common/gold_bar.svg", -3.3, 3.2, order=1)
    L.prop("Plant", "sprites/house/plant.svg", 0.3, 0.45, scale=0.8, order=1)
    L.prop("Clock", "sprites/house/post.svg", 3.2, 4.4)
    L.prop("Nail", "sprites/house/nail.svg", 1.0, 2.75, order=1)
    L.target("sprites/common/key.svg", 1.0, 2.2, marker_dy=0.9,
             effect={"type": "TargetEffect", "target": "CHANGEPOS", "targetTrue": True,
                     "objChangePos": "Door", "winTargetPos": "DoorOpen"})
    return L


def lv10():
    """The house finale: the spring fist guards the short way round, a rolling saw the long one; a
    fresh cake appears where one is taken."""
    L = Level(10, "house")
    L.wall("Shelf", 0.0, 0.0, 5.0, 0.5)
    L.add(tagged("Fist", "prefabs/traps/SpringFist", 4.0, -0.75))
    # The long way round meets a saw rolling up and down beside the table: go when it is up.
    roller(L, "Roller", (-1.5, 0.8), (-1.5, 5.6), start=0.6, wait=0.3)
    L.prop("Table", "sprites/kitchen/table.svg", 0.5, 1.05, scale=0.8, order=0)
    # The copy made on the grab: a second cake waits under the first one.
    L.add(node("Plate", pos=(0.5, 2.05), comps=[sprite("sprites/common/cake.svg", "Props", 1)]))
    L.prop("Lamp", "sprites/house/lamp_stand.svg", 3.9, -5.15)
    L.prop("Clock", "sprites/house/post.svg", 2.9, 4.3)
    L.target("sprites/common/cake.svg", 0.5, 2.05, size=1.1,
             effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "Plate"})
    # A saw flies down from the ceiling every 5 s into the shelf, across the way to the cake.
    saw_run(L, "Runner", (-3.39, 6.33), (0.3, 0.05), phase=4.5)
    # A knife juts from the wall beside the shelf's end: the way round it is narrow.
    L.add(tagged("WallKnife", "prefabs/Knife", -4.4, 0.3))
    return L


LEVELS = [lv1, lv2, lv3, lv4, lv5, lv6, lv7, lv8, lv9, lv10]
