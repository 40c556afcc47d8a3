"""Levels 41-50: the farm (the guard dog, mouse traps, animals set going from the start, prizes that
uncover something when taken)."""
from levelkit import *  # noqa: F401,F403

ART = "sprites/farm/"

# Hazards stay about 0.9 units clear of the arm's taut line: the hand is pulled home along that
# line with its grab box (0.8, turned as it goes) switched on, and a brush on the way back loses.


def dog(L, name, x, y, flip=False):
    """The guard dog: bumping into it or laying the arm over it gets the hero bitten. Brushing it
    with the hand's grab box on the way home loses too, but only as a plain catch: a brush never
    wakes the dog."""
    n = tagged(name, "prefabs/traps/Dog", x, y, comps=[{"type": "Cho162", "hand": "HandRig/Hand"}])
    if flip:
        n["components"].append({"type": "SpriteRenderer", "flipX": True})
        n["overrides"] = {"Bite": {"components": [{"type": "SpriteRenderer", "flipX": True}]}}
    return L.add(n)


# ---------------------------------------------------------------------------------------------
# The farm animals (skeleton data, anims/farm_*.json). Positions in world units from the animal's
# origin, which stands where its hazard box is centred when it is up on its feet.


def farm_anims():
    cow = {
        "parts": [
            {"name": "tail", "sprite": ART + "cow_tail.svg", "position": [-1.12, 0.05]},
            {"name": "legs", "sprite": ART + "cow_legs.svg", "position": [0, -0.62]},
            {"name": "body", "sprite": ART + "cow_body.svg", "position": [0, 0.15]},
            {"name": "head", "sprite": ART + "cow_head.svg", "position": [1.2, 0.55]},
        ],
        "animations": {
            "stand": {"duration": 1.6, "parts": {
                "tail": {"rotation": [[0, 0], [0.8, 18], [1.6, 0]]},
                "head": {"rotation": [[0, 0], [0.8, -4], [1.6, 0]]}}},
            # Folds her legs and settles on the straw (played once, then she stays down).
            "lie": {"duration": 1.2, "parts": {
                "legs": {"scale": [[0, 1, 1], [1.2, 1, 0.15]], "position": [[0, 0, -0.62], [1.2, 0, -0.95]],
                         "alpha": [[0, 1], [0.9, 1], [1.2, 0]]},
                "body": {"position": [[0, 0, 0.15], [1.2, 0, -0.45]]},
                "tail": {"position": [[0, -1.12, 0.05], [1.2, -1.12, -0.5]], "rotation": [[0, 0], [1.2, 60]]},
                "head": {"position": [[0, 1.2, 0.55], [1.2, 1.25, -0.1]], "rotation": [[0, 0], [1.2, -8]]}}},
            # Lowers her head to the grass and keeps it there.
            "graze": {"duration": 1.0, "parts": {
                "head": {"position": [[0, 1.2, 0.55], [1.0, 1.35, -0.35]], "rotation": [[0, 0], [1.0, -28]]},
                "tail": {"rotation": [[0, 0], [0.5, 14], [1.0, 4]]}}},
        },
    }
    # The bull shares the cow's bones; only his pictures differ (and he never lies down).
    bull = json.loads(json.dumps(cow).replace("/cow_", "/bull_"))
    del bull["animations"]["lie"]
    sheep = {
        "parts": [
            {"name": "body", "sprite": ART + "sheep_body.svg", "position": [0, 0]},
            {"name": "head", "sprite": ART + "sheep_head.svg", "position": [0.85, 0.35]},
        ],
        "animations": {
            "stand": {"duration": 1.4, "parts": {
                "head": {"position": [[0, 0.85, 0.35], [0.7, 0.85, 0.42], [1.4, 0.85, 0.35]]}}},
            # Curls up and dozes off (played once).
            "sleep": {"duration": 1.0, "parts": {
                "body": {"scale": [[0, 1, 1], [1.0, 1.06, 0.78]], "position": [[0, 0, 0], [1.0, 0, -0.18]]},
                "head": {"position": [[0, 0.85, 0.35], [1.0, 0.72, -0.22]], "rotation": [[0, 0], [1.0, -20]],
                         "sprite": [[0, ART + "sheep_head.svg"], [0.6, ART + "sheep_head_asleep.svg"]]}}},
        },
    }
    rooster = {
        "parts": [{"name": "body", "sprite": ART + "rooster.svg", "position": [0, 0]}],
        "animations": {
            "stand": {"duration": 1.0, "parts": {
                "body": {"rotation": [[0, 0], [0.5, 3], [1.0, 0]]}}},
            # Throws his head back and crows; holds the pose.
            "crow": {"duration": 0.6, "parts": {
                "body": {"rotation": [[0, 0], [0.6, 14]], "scale": [[0, 1, 1], [0.6, 1.05, 1.08]]}}},
            # Bends down to the grain.
            "peck": {"duration": 0.5, "parts": {
                "body": {"rotation": [[0, 0], [0.5, -30]], "position": [[0, 0, 0], [0.5, 0.08, -0.12]]}}},
        },
    }
    hen = {
        "parts": [{"name": "body", "sprite": ART + "hen.svg", "position": [0, 0]}],
        "animations": {
            "stand": {"duration": 0.8, "parts": {
                "body": {"rotation": [[0, 0], [0.4, -4], [0.8, 0]]}}},
            # Fluffs up and settles on the nest (played once).
            "sit": {"duration": 0.6, "parts": {
                "body": {"scale": [[0, 1, 1], [0.6, 1.12, 0.72]], "position": [[0, 0, 0], [0.6, 0, -0.2]]}}},
        },
    }
    chick = {
        "parts": [{"name": "body", "sprite": ART + "chick.svg", "position": [0, 0]}],
        "animations": {
            "hop": {"duration": 0.5, "parts": {
                "body": {"position": [[0, 0, 0], [0.25, 0, 0.18], [0.5, 0, 0]],
                         "scale": [[0, 1.08, 0.92], [0.25, 0.95, 1.05], [0.5, 1.08, 0.92]]}}},
        },
    }
    return {"farm_cow": cow, "farm_bull": bull, "farm_sheep": sheep, "farm_rooster": rooster, "farm_hen": hen, "farm_chick": chick}


def write_farm_anims():
    for name, a in farm_anims().items():
        dump(os.path.join(RES, "anims", name + ".json"), a)


# Where an animal's anger mark floats: above its head (unmirrored, at size 1).
ANGER_AT = {"cow": (1.05, 1.25), "bull": (0.95, 1.3), "sheep": (0.9, 0.9)}


def animal(L, name, kind, x, y, w, h, centre=(0, 0), anim="stand", tag="Player2", flip=False, size=1.0):
    """A farm animal: its hazard box (w x h around `centre`, none if w is 0) fits the pose it is set
    into when the level starts; the skeleton is the child "Look" (mirrored there, so the box never
    gets a negative scale)."""
    look = node("Look", scale=[-size if flip else size, size, 1] if flip or size != 1.0 else None, comps=[
        {"type": "SkeletonAnimation", "skeletonData": f"anims/farm_{kind}.json", "AnimationName": anim,
         "loop": True, "sortingLayerName": "Hazards", "sortingOrder": 2}])
    # A kick, a butt or a peck: the sore hand.
    comps = [box(w, h, trigger=True, center=centre), catch_pose("LoseHurt")] if w else None
    kids = [look]
    if w:
        # A cross animal wears the red anger mark, so it reads as a danger beside the calm ones
        # that are only there to look at.
        ax, ay = ANGER_AT.get(kind, (0.25, 0.7))
        kids.append(node("Anger", pos=((-ax if flip else ax) * size, ay * size), comps=[
            sprite(ART + "anger.svg", "Hazards", 6), tween("Scale", (1.15, 1.15, 1), 0.45, frm=(0.85, 0.85, 1))]))
    return L.add(node(name, pos=(x, y), tag=tag if w else None, layer=HAZARD if w else None, comps=comps,
                      children=kids))


def bull(L):
    """The bull in the corner stall, drawn a little smaller than the cows so all of him stays on
    screen; his hazard box keeps its place by the right wall."""
    return animal(L, "Bull", "bull", 3.4, -5.55, 1.5, 2.0, centre=(0.45, 0), flip=True, size=0.8)


def wake_up(L, name, animals):
    """Sets each animal into its pose when the level starts: `animals` are (object, animation)."""
    return L.add(node(name, comps=[{"type": "TrapGameEffect", "trap": "SETANI", "Chay": [a + "/Look" for a, _ in animals],
                                    "nameAnim": [n for _, n in animals]}]))


def backdrop(L, name):
    """Swaps the barn's backdrop for another farm picture (the yard, the hen house...)."""
    L.children[0]["components"][0]["sprite"] = ART + name
    return L


def mouse_traps(L, name, x, y, spots):
    """A set of mouse traps around (x, y): `spots` are (dx, dy, armed, rot); the ones laid out
    sprung are cleared away when the level starts, so only the armed ones are left to dodge."""
    names = [f"Trap{i + 1}" for i in range(len(spots))]
    armed = "sprites/traps/mouse_trap.svg"
    sprung = "sprites/traps/mouse_trap_sprung.svg"
    over, extra = {}, []
    for i, (dx, dy, on, rot) in enumerate(spots):
        t = {"transform": {"position": P(dx, dy), "rotation": r(rot)},
             "components": [{"type": "SpriteRenderer", "sprite": armed if on else sprung}]}
        if i < 3:
            over[names[i]] = t
        else:
            extra.append(node(names[i], pos=(dx, dy), rot=rot, tag="Player", layer=HAZARD, comps=[
                sprite(armed if on else sprung, "Hazards", 1), box(1.2, 0.5, trigger=True)]))
    n = tagged(name, "prefabs/traps/MouseTraps", x, y,
               comps=[{"type": "BayChuotLV200", "BayChuotOff": [f"{name}/{t}" for t in names]}])
    n["overrides"] = over
    if extra:
        n["children"] = extra
    return L.add(n)


def lv41():
    """The guard dog dozes on his shelf right across the way to the nest; over the cart wheel and
    in under the rafter to the golden egg."""
    L = Level(41, "farm")
    L.wall("Ledge", 0.9, -2.85, 2.3, 0.4)
    dog(L, "Dog", 0.85, -2.1)
    # An old cart wheel hung on a nail in the barn wall: the arm goes over it.
    L.post("HayRoll", -0.6, -0.9)
    L.prop("WheelNail", "sprites/house/nail.svg", -0.6, -0.9, order=3)
    L.wall("Loft", 2.75, -0.55, 3.5, 0.5)
    L.wall("Rafter", 2.75, 1.05, 3.5, 0.4)
    L.prop("Nest", ART + "nest.svg", 2.7, -0.05, order=1)
    L.prop("Bale", ART + "hay.svg", 3.6, -0.1, order=0)
    L.prop("Lantern", ART + "lantern.svg", -2.4, 2.6, order=0)
    L.prop("Barrel", ART + "barrel.svg", 3.5, -5.9, order=0)
    L.prop("BaleLow", ART + "hay.svg", 2.3, -6.0, order=0)
    L.target(ART + "golden_egg.svg", 2.7, 0.35, size=0.9, marker_dy=1.6)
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
    L.prop("Sunflower", ART + "sunflower.svg", 2.1, -5.45, order=0)
    L.prop("Trough", ART + "trough.svg", 0.9, -6.1, order=0)
    L.prop("Barrel", ART + "barrel.svg", -3.8, -1.05, order=0)
    L.target(ART + "milk_can.svg", 3.0, 2.35, size=1.0, marker_dy=1.2)
    return L


def lv43():
    """The granary loft: mouse traps round the trapdoor; up through it and over the beam hook,
    or the arm lies across the trap by the cheese."""
    L = backdrop(Level(43, "farm"), "bg_granary.svg")
    L.wall("FloorLeft", -2.6, -1.0, 3.8, 0.5)
    L.wall("FloorRight", 2.6, -1.0, 3.8, 0.5)
    mouse_traps(L, "Traps", 0.0, -0.5, [(-1.25, 0, True, 0), (0, 0, False, 0), (1.55, 0, True, 0)])
    L.post("Hook", 1.6, 1.4)
    L.prop("Sacks", ART + "hay.svg", -3.3, -0.15, order=0)
    L.prop("Barrel", ART + "barrel.svg", 3.6, -5.9, order=0)
    L.prop("Lantern", ART + "lantern.svg", -2.0, 3.2, order=0)
    L.target(ART + "cheese.svg", 3.35, -0.3, size=0.9, marker_dy=1.05)
    return L


def lv44():
    """The pantry shelves: traps wait on both boards; the arm climbs the zig-zag high under each
    board and over the peg, never lying flat along a shelf."""
    L = backdrop(Level(44, "farm"), "bg_pantry.svg")
    L.wall("ShelfLow", 1.5, -2.5, 6.0, 0.5)
    L.wall("ShelfHigh", -1.5, 0.8, 6.0, 0.5)
    mouse_traps(L, "LowTraps", 0.0, -2.0, [(-0.3, 0, False, 0), (0.9, 0, True, 0), (2.6, 0, True, 0)])
    mouse_traps(L, "HighTraps", 0.0, 1.3, [(0.9, 0, False, 0), (-1.75, 0, True, 0), (-0.45, 0, True, 0)])
    L.post("Peg", -1.0, 3.3)
    # A saw flies in from the left every 5 s and into the high shelf, across the way down to the jar.
    saw_run(L, "Runner", (-4.57, 4.84), (-1.19, 0.82), phase=2.5)
    L.prop("Pumpkin", ART + "pumpkin.svg", 3.7, -1.7, order=0)
    L.prop("Barrel", ART + "barrel.svg", 3.5, -5.9, order=0)
    L.prop("Can", ART + "milk_can.svg", 1.4, -6.0, order=0)
    L.prop("Lantern", ART + "lantern.svg", 2.8, 3.8, order=0)
    L.target(ART + "honey_jar.svg", -3.1, 1.6, size=0.9, marker_dy=1.1)
    return L


def lv45():
    """The cowshed at milking time: Daisy lies down in the straw and the bull stays on his feet;
    the bell hangs between them, reached over the lying cow from the beam's hook."""
    L = backdrop(Level(45, "farm"), "bg_cowshed.svg")
    L.wall("Beam", 1.75, -2.5, 5.5, 0.5)
    L.post("Hook", 1.35, -4.35)
    animal(L, "Daisy", "cow", 0.0, -5.55, 2.3, 1.05, centre=(0, -0.5))
    bull(L)
    animal(L, "Rooster", "rooster", 2.9, -1.55, 0, 0)
    wake_up(L, "Milking", [("Daisy", "lie"), ("Rooster", "crow")])
    L.prop("Bale", ART + "hay.svg", 0.1, -1.7, order=0)
    L.prop("Lantern", ART + "lantern.svg", -2.2, 2.6, order=0)
    # The bell hangs on a cord from the beam, over the bull's head.
    L.prop("Cord", "sprites/harbour/cable.svg", 2.2, -3.05, order=0, comps=[])
    L.children[-1]["components"][0]["size"] = [0.08, 0.62]
    L.target(ART + "cowbell.svg", 2.2, -3.95, size=0.9, marker_dy=1.0)
    # The medal hangs up by the bell's shoulder, clear of the bull's face below.
    L.stt_pos = (3.25, -3.3)
    return L


def lv46():
    """The stable: the lucky horseshoe hangs on a nail in the stall; taking it down wakes the sheep
    hidden in the straw. Round the stall's foot, over its wall and down past the trap."""
    L = backdrop(Level(46, "farm"), "bg_stable.svg")
    L.wall("StallFloor", -2.3, -1.0, 4.4, 0.5)
    L.wall("StallWall", -0.35, 0.6, 0.5, 2.7)
    L.wall("Manger", 2.4, 2.9, 4.2, 0.5)
    mouse_traps(L, "Traps", -1.3, -0.5, [(0, 0, True, 0), (-2.4, 0, False, 0), (2.9, 3.9, True, 0)])
    sheep = animal(L, "Sheep", "sheep", -3.45, 0.05, 0, 0)
    sheep["children"][0]["active"] = False
    L.prop("Straw", ART + "hay.svg", -3.3, -0.35, order=5, layer="Hazards")
    L.prop("Nail", "sprites/common/hint_dot.svg", -2.2, 1.05, order=0)
    L.prop("Trough", ART + "trough.svg", 2.3, -6.1, order=0)
    L.prop("Barrel", ART + "barrel.svg", 3.7, -5.9, order=0)
    L.prop("Lantern", ART + "lantern.svg", 1.2, 4.4, order=0)
    L.target(ART + "horseshoe.svg", -2.2, 0.45, size=0.9, marker_dy=1.05,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True, "objectShow": [],
                     "objectOff": ["Nail"], "skeletonShow": ["Sheep/Look"], "skeletonOff": []})
    return L


def lv47():
    """The apple loft: a dog guards the gap under the shelf and traps wait on it; the arm goes
    round the foot of the partition, over its top and the hook, and down past the traps."""
    L = backdrop(Level(47, "farm"), "bg_apple_loft.svg")
    L.wall("Partition", 0.3, -1.0, 0.5, 6.0)
    L.wall("Shelf", -2.9, 0.2, 3.2, 0.5)
    L.wall("Ledge", 3.55, -1.0, 1.9, 0.5)
    L.wall("GapFloor", -0.7, -1.8, 1.3, 0.4)
    dog(L, "GapDog", -0.78, -1.05, flip=True)
    dog(L, "LedgeDog", 3.6, -0.25, flip=True)
    L.post("Hook", -2.2, 2.7)
    # A saw flies in from the left every 5 s and into the shelf, across the way down to the basket.
    saw_run(L, "Runner", (-4.57, 2.91), (-1.43, 0.27), phase=2.0)
    mouse_traps(L, "Traps", -2.2, 0.7, [(0, 0, True, 0), (-1.3, 0, False, 0), (4.9, -6.9, True, 0)])
    L.prop("Crate", ART + "barrel.svg", 3.7, -5.9, order=0)
    L.prop("Pumpkin", ART + "pumpkin.svg", 1.7, -6.1, order=0)
    L.prop("Lantern", ART + "lantern.svg", 2.3, 3.6, order=0)
    L.target(ART + "apple_basket.svg", -3.55, 1.0, size=0.9, marker_dy=1.1)
    return L


def lv48():
    """The hen house: the hens settle on their nests as the level starts, leaving just room above
    them; the rooster stands guard by the golden egg, and taking it hatches a chick."""
    L = backdrop(Level(48, "farm"), "bg_henhouse.svg")
    L.wall("NestsLow", 1.65, -2.4, 5.7, 0.5)
    L.wall("NestsHigh", -1.15, -0.1, 6.7, 0.5)
    L.post("Perch", -0.6, 2.9)
    # A saw flies in from the top left every 5 s and into the high nests, across the way to the egg.
    saw_run(L, "Runner", (-4.57, 5.44), (-1.37, -0.10), phase=2.5)
    for name, x in (("HenA", 2.0), ("HenC", 3.85)):
        L.prop(name + "Nest", ART + "nest.svg", x, -1.95, order=0)
        animal(L, name, "hen", x, -1.6, 0.9, 0.55, centre=(0, -0.25))
    L.prop("HenBNest", ART + "nest.svg", -2.05, 0.35, order=0)
    animal(L, "HenB", "hen", -2.05, 0.7, 0.9, 0.55, centre=(0, -0.25), flip=True)
    animal(L, "Rooster", "rooster", -0.6, 0.85, 0.9, 1.2, centre=(0, -0.05))
    wake_up(L, "Roost", [("HenA", "sit"), ("HenC", "sit"), ("HenB", "sit"), ("Rooster", "crow")])
    chick = animal(L, "Chick", "chick", -3.3, 0.75, 0, 0, anim="hop")
    chick["children"][0]["active"] = False
    L.prop("Nest", ART + "nest.svg", -3.3, 0.35, order=0)
    L.add(node("Shells", pos=(-3.3, 0.45), active=False, comps=[sprite(ART + "egg_shells.svg", "Target", 1)]))
    L.prop("Sack", ART + "hay.svg", -3.4, -5.95, order=0)
    L.prop("Can", ART + "milk_can.svg", 3.7, -6.0, order=0)
    L.target(ART + "golden_egg.svg", -3.3, 0.8, size=0.9, marker_dy=1.05,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True, "objectShow": ["Shells"],
                     "objectOff": [], "skeletonShow": ["Chick/Look"], "skeletonOff": []})
    return L


def lv49():
    """The pasture at night: three fence rails; a dog on the lowest, the flock asleep on the middle
    one with a trap by them, traps on the top rail under the hook. Hug each rail's underside."""
    L = backdrop(Level(49, "farm"), "bg_night.svg")
    L.wall("RailLow", 1.55, -2.6, 5.9, 0.5)
    L.wall("RailMid", -1.45, 0.6, 6.1, 0.5)
    L.wall("RailTop", 1.95, 3.0, 5.1, 0.5)
    dog(L, "Dog", 1.6, -1.85)
    animal(L, "Ewe", "sheep", -2.35, 1.5, 1.6, 0.9, centre=(0, -0.15))
    animal(L, "Lamb", "sheep", -3.6, 1.45, 0.9, 0.8, centre=(0, -0.15), flip=True)
    wake_up(L, "Dusk", [("Ewe", "sleep"), ("Lamb", "sleep")])
    mouse_traps(L, "MidTraps", -0.4, 1.1, [(0, 0, True, 0), (-3.6, 0, False, 0), (1.4, 0, False, 0)])
    mouse_traps(L, "TopTraps", 1.3, 3.5, [(-0.1, 0, True, 0), (-1.0, 0, False, 0), (-1.9, 0, False, 0)])
    L.post("Hook", 1.2, 4.7)
    L.prop("Lantern", ART + "lantern.svg", -3.6, 3.9, order=0)
    L.prop("Trough", ART + "trough.svg", 1.0, -6.1, order=0)
    L.target(ART + "piggy_bank.svg", 3.5, 3.7, size=0.9, marker_dy=1.05)
    return L


def lv50():
    """The big barn, the farm's last job: Daisy lies down and the sheep dozes as the level starts,
    the dog and the traps keep the loft, the rooster guards the farmer's money tin in the hay. Over
    the cow, round both beams, over the hook; lifting the tin spills the coins and wakes a chick."""
    L = backdrop(Level(50, "farm"), "bg_bigbarn.svg")
    L.wall("BeamLow", -0.95, -3.0, 7.1, 0.5)
    L.wall("BeamHigh", 1.45, 0.4, 6.1, 0.5)
    animal(L, "Daisy", "cow", 0.45, -5.55, 2.3, 1.05, centre=(0, -0.5))
    bull(L)
    dog(L, "Dog", -3.55, -2.2)
    animal(L, "Sheep", "sheep", -0.4, -2.3, 1.4, 0.7, centre=(0, -0.25))
    animal(L, "Rooster", "rooster", 3.95, 1.25, 0.8, 1.05, centre=(0.05, -0.05), flip=True, size=0.85)
    wake_up(L, "Dusk", [("Daisy", "lie"), ("Sheep", "sleep"), ("Rooster", "crow")])
    mouse_traps(L, "LoftTraps", -2.0, -2.5, [(0, 0, True, 0), (2.3, 3.4, True, 0), (3.45, 3.4, True, 0)])
    L.post("Hook", 1.0, 2.6)
    # A saw flies in from the right every 5 s and into the high beam, across the way down to the tin.
    saw_run(L, "Runner", (4.57, 4.50), (1.16, 0.44), phase=3.25)
    chick = animal(L, "Chick", "chick", 2.35, 1.0, 0, 0, anim="hop")
    chick["children"][0]["active"] = False
    L.add(node("Coins", pos=(2.85, 0.85), active=False, children=[
        node(f"Coin{i}", pos=(dx, dy), comps=[sprite("sprites/common/coin.svg", "Target", 1)])
        for i, (dx, dy) in enumerate(((-0.35, 0), (0.3, 0.05), (0.0, 0.3)))]))
    L.prop("Hay", ART + "hay.svg", 2.6, 1.25, order=1)
    L.prop("Lantern", ART + "lantern.svg", -2.6, 3.4, order=0)
    L.target(ART + "money_tin.svg", 2.85, 1.15, size=0.9, marker_dy=1.15,
             effect={"type": "TargetEffect", "target": "ACTIVE", "targetTrue": True, "objectShow": ["Coins"],
                     "objectOff": ["Hay"], "skeletonShow": ["Chick/Look"], "skeletonOff": []})
    return L


LEVELS = [lv41, lv42, lv43, lv44, lv45, lv46, lv47, lv48, lv49, lv50]

write_farm_anims()
