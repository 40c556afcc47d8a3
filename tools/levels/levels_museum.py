"""Levels 11-20: the museum."""
from levelkit import *  # noqa: F401,F403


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


LEVELS = [lv11, lv12]
