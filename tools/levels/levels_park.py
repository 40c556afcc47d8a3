"""Levels 21-30: the park (the swinging bucket on its hooks, the piranha pond, props that move when
touched, prizes that leave a copy behind)."""
from levelkit import *  # noqa: F401,F403


def bucket(L, name, x, y, load=None, peg=False):
    """A bucket on a rope from the hook at (x, y); `load` is where it hangs at the start (it swings
    to the mirror side); `peg` keeps the rig's own peg, which the rope wraps round."""
    n = tagged(name, "prefabs/traps/SwingingBucket", x, y)
    n["overrides"] = {}
    if load:
        n["overrides"]["Load"] = {"transform": {"position": P(load[0] - x, load[1] - y)}}
    if not peg:
        n["overrides"]["Post"] = {"active": False}
    return L.add(n)


def prize(L, spr, x, y, **kw):
    """The level's prize (the hero's win pose holds up a picture of it: the grabbed one goes home
    with the hand, which the win ending removes)."""
    return L.target(spr, x, y, **kw)


def balloons():
    """Two balloons tied to a prize that floats in the air (children of the prize: they go with it)."""
    return [node("BalloonL", pos=(-0.3, 1.2), rot=12, comps=[sprite("sprites/park/balloon.svg", "Target", -2)]),
            node("BalloonR", pos=(0.3, 1.3), rot=-10, comps=[
                sprite("sprites/park/balloon.svg", "Target", -1, color=[0.55, 0.8, 1.0, 1])])]


def reeds(L, name, x, y, h):
    """A tall clump of reeds by the water: a solid wall the arm bends round."""
    return L.add(node(name, pos=(x, y), layer=WALL, comps=[
        sprite("sprites/park/reeds.svg", "Props", 2, size=(0.6, h)), box(0.5, h)]))


def lv21():
    """The playground: a bucket swings through the gap by the tree; the way round the other end of
    the hedge is the safe one."""
    L = Level(21, "park")
    L.prop("Tree", "sprites/park/tree.svg", -3.9, 0.75, order=0, scale=1.6)
    # The swing frame is wide enough that the bucket swings clear of its right leg (the left one
    # stands behind the tree, below the lowest point of the swing).
    L.prop("Beam", "sprites/park/beam.svg", -2.1, 3.25, order=3, scale=[1.333, 1, 1])
    L.wall("Hedge", -0.3, -0.8, 4.0, 0.5)
    bucket(L, "Bucket", -2.7, 3.0, (-1.1, 0.2))
    L.prop("Slide", "sprites/park/slide.svg", 3.1, -5.3, order=0)
    L.prop("Flowers", "sprites/park/flower_bed.svg", 0.6, -6.3, order=1)
    prize(L, "sprites/park/picnic_basket.svg", 0.8, 3.95, size=1.1, marker_dy=2.05, children=balloons())
    return L


def lv22():
    """The kite on the hedge top: the bucket under it whips round its peg; the arm climbs the far
    side, clear of the swing."""
    L = Level(22, "park")
    L.wall("Ledge", -0.8, 3.9, 7.4, 0.5)
    L.wall("Hedge", 0.0, -1.0, 4.6, 0.5)
    bucket(L, "Bucket", -1.2, 3.65, peg=True)
    L.prop("Tree", "sprites/park/tree.svg", 3.2, -5.0, order=0)
    L.prop("House", "sprites/park/duck_house.svg", -0.3, -5.9, order=0)
    L.prop("Lamp", "sprites/park/lamp_post.svg", 1.3, -4.6, order=0)
    prize(L, "sprites/park/kite.svg", 0.0, 4.95, size=1.1, marker_dy=1.0)
    return L


def fish_bites(L):
    """The bitten lose pose of a pond level shows the piranha on the hero's hand."""
    build = L.build

    def built():
        root = build()
        find_child(root, "Endings").setdefault("overrides", {})["LoseBitten"] = {"components": [
            {"type": "SpriteRenderer", "sprite": "sprites/park/lose_piranha.svg"}]}
        return root
    L.build = built


def pond(L, name, x, y, delay=None, speed=None, leap=None, width=None, basin=False):
    """The piranha pond; (x, y) is its water line's middle. The fish turns back `leap` above a point
    0.3 under the water line (2.2 by default); `width` narrows the water (1 = 4 units). A pond up on
    a hedge stands in a stone `basin`."""
    if not getattr(L, "bitten_by_fish", False):
        L.bitten_by_fish = True
        fish_bites(L)
    n = tagged(name, "prefabs/traps/PiranhaPond", x, y - 0.3)
    over = {k: v for k, v in (("delayMove", delay), ("moveSpeed", speed)) if v is not None}
    if over:
        n["components"] = [dict({"type": "PiranhaTrap"}, **over)]
    # The piranha bites: the bitten lose pose.
    ov = {"Fish": {"tag": "Player2"}}
    if leap is not None:
        ov["Up"] = {"transform": {"position": P(0, leap)}}
    if width is not None:
        ov["Pond"] = {"transform": {"scale": [width, 1.8, 1]}}
    n["overrides"] = ov
    if basin:
        L.add(node(name + "Basin", pos=(x, y - 0.65), comps=[
            sprite("sprites/park/pond_basin.svg", "Hazards", 6, size=(4.0 * (width or 1.0) + 0.3, 1.35))]))
    return L.add(n)


def lv23():
    """The duck pond: the piranha leaps where the arm would sag; a stump holds the arm high over
    the water and the reeds."""
    L = Level(23, "park")
    pond(L, "Pond", 0.9, -5.7)
    L.post("Stump", -0.6, -1.8)
    reeds(L, "Reeds", 2.9, -4.8, 3.6)
    L.prop("House", "sprites/park/duck_house.svg", 2.6, -1.2, order=0)
    L.prop("Tree", "sprites/park/tree.svg", -3.6, -1.1, order=0, scale=0.55)
    prize(L, "sprites/park/rubber_duck.svg", 3.65, -5.75, size=1.0, marker_dy=1.0)
    return L


def lv24():
    """Two ponds, one on the ground and one on the terrace: the stump lifts the arm over the low
    fish, the tall stump keeps it over the high one on the way to the ice cream."""
    L = Level(24, "park")
    pond(L, "PondLow", -0.8, -5.7)
    L.post("Stump", -1.0, -2.9)
    L.wall("Terrace", -1.15, -1.2, 6.7, 0.5)
    pond(L, "PondHigh", 0.3, 0.3, delay=1.0, basin=True)
    L.post("StumpHigh", 0.6, 4.3)
    L.prop("Fountain", "sprites/park/fountain.svg", 2.9, -5.7, order=0)
    L.prop("Branch", "sprites/park/beam.svg", -3.1, 2.7, order=1)
    roller(L, "Roller", (0.47, 0.52), (-2.06, 4.48), start=0.0, wait=0.4)
    prize(L, "sprites/park/ice_cream.svg", -3.3, 3.45, size=1.0, marker_dy=1.2)
    return L


def mower(L, name, sign, mower_in, mower_out, speed=0.8):
    """A "keep off the grass" sign: an arm across it (or the hand on it) calls the mower, which
    drives in to `mower_in`, waits a moment and drives back out to `mower_out`."""
    L.add(node(f"{name}Sign", pos=sign, layer=REACTIVE, comps=[
        sprite("sprites/park/sign_grass.svg", "Hazards", 0), box(0.8, 1.3, trigger=True),
        {"type": "TrapGameEffect", "trap": "TRAPMOVE", "speed": speed, "objMove": [name],
         "pos1": [f"{name}In"], "pos2": [f"{name}Out"]}]))
    L.add(node(name, pos=mower_out, tag="Player", layer=HAZARD, comps=[
        sprite("sprites/park/mower.svg", "Hazards", 2, flipX=mower_in[0] > mower_out[0]),
        box(1.6, 1.1, trigger=True), catch_pose("LoseHurt")]))
    L.add(node(f"{name}In", pos=mower_in))
    L.add(node(f"{name}Out", pos=mower_out))


def lv25():
    """Keep off the grass: an arm over the sign calls the mower across the lawn; round the stump
    the arm never touches the sign."""
    L = Level(25, "park")
    mower(L, "Mower", (-1.2, -1.0), (-0.4, 0.6), (-6.5, 0.6))
    L.post("Stump", 1.0, -1.5)
    L.prop("Flowers", "sprites/park/flower_bed.svg", 2.6, -6.2, order=1)
    L.prop("Lamp", "sprites/park/lamp_post.svg", 3.8, -4.6, order=0)
    roller(L, "Roller", (-3.14, 0.6), (1.26, 2.28), start=1.0, wait=0.1)
    prize(L, "sprites/park/teddy.svg", 0.5, 3.7, size=1.1, marker_dy=2.05, children=balloons())
    return L


def roses(L, name, x, y):
    """A thorny rose bush: touching it or lying the arm across it loses."""
    return L.add(node(name, pos=(x, y), tag="Player", layer=HAZARD, comps=[
        sprite("sprites/park/rose_bush.svg", "Hazards", 0), box(1.4, 0.85, trigger=True, center=(0, -0.05)),
        catch_pose("LoseHurt")]))


def lv26():
    """The balloon seller: there is always another balloon behind the one taken. The roses on the
    planter catch a short cut; the stump carries the arm over them."""
    L = Level(26, "park")
    L.wall("Hedge", -1.0, -2.4, 7.0, 0.5)
    L.wall("Planter", 0.0, -0.2, 2.5, 0.8, spr="sprites/park/flower_bed.svg", collider=(2.4, 0.6))
    roses(L, "Roses", 0.0, 0.55)
    L.post("Stump", 1.2, 3.5)
    L.wall("Cart", -2.9, 2.3, 2.0, 1.6, spr="sprites/park/balloon_cart.svg", collider=(1.9, 1.3))
    L.prop("BalloonA", "sprites/park/balloon.svg", -3.5, 4.0, order=0, rot=12)
    L.add(node("BalloonB", pos=(-2.3, 4.1), rot=-10, comps=[
        sprite("sprites/park/balloon.svg", "Props", 0, color=[0.55, 0.8, 1.0, 1])]))
    # The copy made on the grab: the next balloon waits behind the first one.
    L.add(node("Spare", pos=(-2.9, 3.75), comps=[sprite("sprites/park/balloon.svg", "Props", 1)]))
    L.prop("Lamp", "sprites/park/lamp_post.svg", 3.8, -4.6, order=0)
    roller(L, "Roller", (0.52, 0.43), (-0.41, 4.52), start=0.3125, wait=0.1)
    prize(L, "sprites/park/balloon.svg", -2.9, 3.75, size=1.0, marker_dy=1.25,
          effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "Spare"})
    return L


def lv27():
    """Between the bucket and the piranha: the stump holds the arm in the narrow band over the
    pond and under the swing, on the way to the binoculars behind the reeds."""
    L = Level(27, "park")
    pond(L, "Pond", 0.3, -5.7)
    L.post("Stump", -2.2, -3.1)
    reeds(L, "Reeds", 2.9, -4.75, 3.7)
    L.prop("Beam", "sprites/park/beam.svg", 0.5, 2.15, order=3)
    bucket(L, "Bucket", 0.5, 1.9, (2.5, -0.6))
    L.prop("Tree", "sprites/park/tree.svg", -3.6, -1.1, order=0, scale=0.55)
    L.prop("House", "sprites/park/duck_house.svg", 3.65, -2.0, order=0)
    prize(L, "sprites/park/binoculars.svg", 3.7, -5.6, size=1.0, marker_dy=1.0)
    return L


def lv28():
    """The hot-dog picnic behind the reeds: low over the pond the piranha leaps, across the middle
    the sign calls the mower; only the tall stump carries the arm over both."""
    L = Level(28, "park")
    pond(L, "Pond", 0.0, -5.7)
    L.post("Stump", -1.8, -2.6)
    L.post("StumpHigh", -1.0, 0.2)
    reeds(L, "Reeds", 2.6, -4.6, 4.0)
    mower(L, "Mower", (0.3, -1.6), (0.6, -1.95), (6.6, -1.95), speed=0.7)
    L.prop("Bench", "sprites/park/bench.svg", 3.55, -6.15, order=0, scale=0.72)
    L.prop("Tree", "sprites/park/tree.svg", -3.6, -1.1, order=0, scale=0.55)
    prize(L, "sprites/park/hotdog.svg", 3.55, -5.45, size=1.0, marker_dy=0.95)
    return L


def lv29():
    """The lemonade stand always has another glass. Two hedges, two gaps each: the sign calls the
    mower through the near gap below, the bucket swings through the near gap above."""
    L = Level(29, "park")
    L.wall("HedgeLow", 0.0, -2.4, 5.6, 0.5)
    L.wall("HedgeHigh", 0.0, 1.4, 5.6, 0.5)
    mower(L, "Mower", (-3.65, -2.4), (-3.2, -1.35), (-6.8, -1.35), speed=0.6)
    L.prop("Beam", "sprites/park/beam.svg", 3.0, 5.25, order=3)
    bucket(L, "Bucket", 3.1, 5.0, (1.6, 2.6))
    L.wall("Stand", 0.0, 2.15, 1.6, 1.0, spr="sprites/park/lemonade_stand.svg", collider=(1.4, 0.9))
    # The copy made on the grab: the next glass waits behind the first one.
    L.add(node("Spare", pos=(0.0, 3.25), comps=[sprite("sprites/park/lemonade.svg", "Props", 3)]))
    L.prop("Tree", "sprites/park/tree.svg", -3.6, -0.4, order=0, scale=0.55)
    L.prop("Lamp", "sprites/park/lamp_post.svg", 3.8, -4.6, order=0)
    L.prop("Flowers", "sprites/park/flower_bed.svg", 0.9, -6.25, order=1)
    prize(L, "sprites/park/lemonade.svg", 0.0, 3.25, size=1.0, marker_dy=1.15,
          effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "Spare"})
    return L


def lv30():
    """The golden duck on the fountain closes the park: the mower's sign in the near gap below,
    the bucket in the far gap above, the piranha leaping across the last stretch; the stump
    carries the arm over it. A stone duck stays behind on the fountain."""
    L = Level(30, "park")
    L.wall("HedgeLow", 0.0, -3.0, 5.4, 0.5)
    L.wall("HedgeHigh", 0.0, 0.6, 5.4, 0.5)
    mower(L, "Mower", (-3.6, -3.0), (-3.3, -1.6), (-6.8, -1.6), speed=0.6)
    bucket(L, "Bucket", 3.5, 3.7, (2.0, 0.9))
    L.prop("Beam", "sprites/park/beam.svg", 2.95, 3.95, order=3)
    pond(L, "Pond", -1.1, 2.05, leap=1.5, width=0.6, basin=True)
    L.post("Stump", -2.6, 4.6)
    L.wall("Fountain", 1.3, 1.8, 2.4, 1.95, spr="sprites/park/fountain.svg", collider=(2.2, 1.2))
    # The copy made on the grab: a stone duck stays on the fountain.
    L.add(node("Statue", pos=(1.3, 3.35), comps=[
        sprite("sprites/park/golden_duck.svg", "Props", 3, color=[0.62, 0.64, 0.7, 1])]))
    L.prop("Lamp", "sprites/park/lamp_post.svg", 3.8, -4.7, order=0)
    L.prop("Flowers", "sprites/park/flower_bed.svg", 0.8, -6.25, order=1)
    roses(L, "Roses", -1.9, -2.3)
    prize(L, "sprites/park/golden_duck.svg", 1.3, 3.35, size=1.1, marker_dy=1.3,
          effect={"type": "TargetEffect", "target": "INSTARGET", "targetTrue": True, "objIns": "Statue"})
    # A saw drops from the top every 5 s into the high hedge, across the way to the prize.
    saw_run(L, "Runner", (-0.06, 6.33), (-0.07, 0.58), phase=4.5)
    return L


LEVELS = [lv21, lv22, lv23, lv24, lv25, lv26, lv27, lv28, lv29, lv30]
