"""The first-run tutorial scene ("MainMenuTutorial"): the same house, the cat, an intro cut-scene,
the tutorial's canvases and the exercises, in the order the TutorialHandler's lists expect.

Steps (ControllsIndex), each entered by the exercise before it:
  0 walk to the glowing ring in the hallway (TriggerZoneMainMenu; it also opens the baby gate
    of the living room)                                     control: the stick
  1 jump (the first jump)                                   control: the jump button (the stick hides)
  2 jump up onto the coffee table (TriggerZoneMainMenu)     control: the stick again
  3 pick the cheese up (ObjectToPick; cheese and trap shown) control: the look pad
  4 drop the cheese into the mouse trap (DropBtnClick)      control: the stamina bar
  5 run until the stamina bar is below 0.7 (CheckRun)       control: the run button
The table can only be reached through the gate and only by jumping, so the exercises cannot be
done out of order."""

from .characters import camera_rig, movement, presence
from .hud import touch_controls
from .house import build_furniture, build_garden, build_house
from .model import Call, add, call, empty, inner, obj, r, rl, use
from .shapes import M, mat, mr, shape
from .widgets import button, fill_rt, image, label, rt, ui

INK = "#3a2a1e"
CARD = "#fff4e2"

START = ([11.5, 0.02, 1.6], [0, 0, 0])  # hallway, facing north
RING = (11.5, 4.6)                      # the first zone, in front of the living-room door
TABLE = (19, 4.6)                       # the coffee table (top 0.41 m up)
CHEESE = (21.6, 6.2)
TRAP = (16.0, 6.3)

OBJECTIVES = [
    "Walk to the glowing ring: use the stick (or WASD).",
    "Tap JUMP (or Space) to jump!",
    "The gate is open. Go into the living room and jump up onto the coffee table.",
    "Find the cheese and pick it up with PAW (or E).",
    "Carry the cheese to the mouse trap and DROP it there (or Q).",
    "Hold RUN (or Shift) and run around until the stamina bar drains!",
]
HINTS = [("Stick", "Drag the stick to walk"), ("Jump", "Tap to jump"), ("Climb", "Jump while walking"),
         ("Paw", "PAW picks things up"), ("Drop", "DROP lets go"), ("Run", "RUN tires you out")]
BADGES = ["WALK", "JUMP", "CLIMB", "PICK UP"]
DROP_STEP = 4


def tcall(handler, method):
    return call(handler, method, "TutorialHandler")


def zone(name, pos, size, hides):
    """A TriggerZoneMainMenu: the character walking in finishes the current exercise."""
    return obj(name, pos, comps=[{"type": "BoxCollider", "size": size, "isTrigger": True},
                                 {"type": "TriggerZoneMainMenu", "ObjectToDisactive": r(hides), "NextTask": True}])


def walk_ring():
    """The first target: a pulsing ring and a row of floor arrows that light up towards it."""
    # Children of the zone (0.3 m up), which hides itself once reached.
    ring = obj("Ring", [0, -0.3, 0], children=[
        obj("Pulse", [0, 0.02, 0], comps=[{"type": "BlendShapes", "shapes": "pulse"},
                                           {"type": "BlendShapesHandler", "Speed": [6]}], children=[
            shape("Shape", [0, 0, 0], [1.1, 0.01, 1.1], M["marker"], "cylinder", shadows=False)]),
        shape("Beam", [0, 1.0, 0], [0.6, 1.0, 0.6], M["marker_glow"], "cylinder", shadows=False)])
    arrows = obj("Arrows", comps=[{"type": "ActiveLineWise", "ThingsToActive": []}], children=[
        dict(shape("Arrow%d" % i, [0, -0.28, START[0][2] + 0.7 + 0.55 * i - RING[1]], [0.22, 0.01, 0.3],
                   M["marker"], "cone", [90, 0, 0], shadows=False), active=False) for i in range(5)])
    return ring, arrows


def living_room_props(cat_mouth):
    """The gate, the table's zone, the cheese (with its copy in the mouth) and the mouse trap."""
    gate = obj("BabyGate", [14.0, 0, 4.55], children=[
        obj("Bars", [0, 0.6, 0], None, [0.08, 1.2, 1.1], [mr(mat("#f7f5f0")), {"type": "BoxCollider"}]),
        shape("Top", [0, 1.2, 0], [0.12, 0.08, 1.15], M["wood_light"], "box")])
    table_zone = zone("TableZone", [TABLE[0], 0.62, TABLE[1]], [1.1, 0.3, 0.5], None)
    table_glow = shape("TableGlow", [TABLE[0], 0.43, TABLE[1]], [1.1, 0.01, 0.5], M["marker_glow"], "box",
                       shadows=False)
    table_zone["components"][1]["ObjectToDisactive"] = r(table_glow)

    def wedge(name, pos, active=None):
        return obj(name, pos, [0, 30, 0], active=active, children=[
            shape("Wedge", [0, 0.05, 0], [0.2, 0.1, 0.14], M["cheese"], "box"),
            shape("Hole", [0.05, 0.07, 0.071], [0.03, 0.03, 0.005], mat("#d9a520"), "cylinder", [90, 0, 0])])

    mouth_cheese = wedge("MouthCheese", [0, -0.03, 0.08], active=False)
    add(cat_mouth, mouth_cheese)
    cheese = obj("Cheese", [CHEESE[0], 0, CHEESE[1]], tag="Interactable", active=False, comps=[
        {"type": "BoxCollider", "size": [0.2, 0.1, 0.14], "center": [0, 0.05, 0]},
        {"type": "BoxCollider", "size": [1.0, 0.8, 1.0], "center": [0, 0.3, 0], "isTrigger": True},
        {"type": "Rigidbody", "mass": 0.3},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(mouth_cheese)}],
        children=[wedge("Look", [0, 0, 0]), shape("Sparkle", [0, 0.4, 0], [0.12, 0.12, 0.12], M["marker"],
                                                  "sphere", shadows=False)])
    trap_zone = obj("Zone", [0, 0.3, 0], tag="DropZone", comps=[
        {"type": "BoxCollider", "size": [1.2, 0.6, 1.2], "isTrigger": True}])
    trap = obj("MouseTrap", [TRAP[0], 0, TRAP[1]], active=False, children=[
        shape("Base", [0, 0.02, 0], [0.5, 0.04, 0.3], M["wood_light"], "box"),
        shape("Spring", [0, 0.06, -0.05], [0.4, 0.02, 0.02], M["steel"], "box"),
        shape("Bait", [0, 0.06, 0.08], [0.08, 0.03, 0.08], M["yellow"], "box"),
        obj("Glow", [0, 0.02, 0], comps=[{"type": "BlendShapes", "shapes": "pulse"},
                                          {"type": "BlendShapesHandler", "Speed": [4]}], children=[
            shape("Shape", [0, 0, 0], [1.0, 0.01, 1.0], M["marker_glow"], "cylinder", shadows=False)]),
        trap_zone])
    return gate, table_zone, table_glow, cheese, trap


def player_canvas(P, cat, handler):
    """The character's controls, hidden until the intro ends; its canvas goes off at the end."""
    # The stick starts shown: it is step 0's control; the others are revealed step by step.
    ctl = touch_controls([cat], active=False, pad_children=[
        ui("Hint", rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -10), (520, 64)),
           [image([0.16, 0.11, 0.07, 0.6], "rounded", False)], [
               label("Text", fill_rt(), "drag here to look around", 34, "#ffffff")])])
    # The character's interact button is the first child of the object it shows.
    interact = ui("InteractButton", rt((1, 0), (1, 0), (0.5, 0.5), (-190, 450), (170, 170)), [], [
        ui("Button", fill_rt(), [image([0.3, 0.55, 0.85, 0.9], "circle"),
                                 {"type": "Button", "onClick": [tcall(handler, "GenericBtnClick")]}], [
            label("Label", fill_rt(), "PAW", 40, "#ffffff", bold=True)])], active=False)
    P["InteractButton"], P["StaminaFillImage"] = interact, ctl["fill"]
    # A greeting that leaves by itself a little after the player gets the character.
    greet = label("GoText", rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 120), (900, 90)), "Your turn!", 64, "#ffffff",
                  bold=True)
    greet["components"].append({"type": "DestroyDelay", "Delay": 3})
    controls = ui("Controls", fill_rt(), [], [ctl["stick"], ctl["pad"], ctl["run"], ctl["jump"], interact,
                                              ctl["stamina"], greet])
    pc = obj("PlayerCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 5}], children=[controls],
             active=False)
    return pc, ctl


def tutorial_canvas(P, handler, cheese):
    """The objective box, hint pictures, progress badges and their covers, the skip and drop
    buttons, the intro's render panel and the congratulation."""
    objective = label("ObjectiveText", rt((0, 0), (1, 1), (0.5, 0.5), (0, -20), (-60, -70)), OBJECTIVES[0], 38,
                      INK, "upperLeft")
    box = ui("ObjectivePanel", rt((0, 1), (0, 1), (0, 1), (28, -28), (700, 210)), [image([1, 0.96, 0.89, 0.94])], [
        label("Heading", rt((0, 1), (1, 1), (0, 1), (30, -12), (-60, 48)), "TUTORIAL", 30, "#b06a1c", "upperLeft",
              True), objective])

    def hint(i, title, line):
        return ui("Hint%d" % i, rt((0, 1), (0, 1), (0, 1), (28, -252), (420, 150)),
                  [image([0.16, 0.11, 0.07, 0.72], "rounded", False)], [
                      ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (20, 0), (100, 100)),
                         [image("#ffd23f", ["ring", "circle", "rounded", "circle", "rounded", "circle"][i], False)], [
                             label("Glyph", fill_rt(), str(i + 1), 48, INK, bold=True)]),
                      label("Title", rt((0, 0.5), (1, 1), (0, 0.5), (140, 0), (-160, 0)), title, 40, "#ffffff",
                            "middleLeft", True),
                      label("Line", rt((0, 0), (1, 0.5), (0, 0.5), (140, 0), (-160, 0)), line, 30, "#f6ecd8",
                            "middleLeft")], active=(i == 0))

    hints = [hint(i, t, l) for i, (t, l) in enumerate(HINTS)]
    # The hint pictures sit in a clipped strip whose content is held in place.
    hint_content = ui("Content", fill_rt(), [], hints)
    hint_strip = ui("HintStrip", fill_rt(), [{"type": "ScrollRect", "content": r(hint_content), "vertical": False,
                                              "horizontal": False},
                                             {"type": "ResetContent", "Content": r(hint_content)}], [hint_content])

    badges, covers = [], []
    for i, name in enumerate(BADGES):
        x = 260 - ((len(BADGES) - 1) * 190) / 2 + 190 * i  # right of the objective box
        cover = ui("Cover", fill_rt(), [image("#000000", "rounded", False)], [
            label("Q", fill_rt(), "?", 48, "#555555", bold=True)])
        covers.append(cover)
        badges.append(ui("Badge%d" % i, rt((0.5, 1), (0.5, 1), (0.5, 1), (x, -30), (170, 80)),
                         [image("#5fb25a", "rounded", False)], [
                             label("Label", fill_rt(), name, 30, "#ffffff", bold=True), cover]))
    progress = ui("Progress", fill_rt(), [], badges)

    skip = button("SkipBtn", rt((1, 0), (1, 0), (1, 0), (-40, 40), (300, 100)), "Skip >>",
                  [tcall(handler, "GenericBtnClick"), tcall(handler, "OnSkipBtnClick")], [0.16, 0.11, 0.07, 0.7], 42)
    drop = ui("DropButton", rt((1, 0), (1, 0), (0.5, 0.5), (-430, 380), (150, 150)), [
        image([0.8, 0.35, 0.3, 0.9], "circle"),
        {"type": "Button", "onClick": [tcall(handler, "GenericBtnClick"), call(cheese, "DropButtonClick", "ObjectToPick")]}],
        [label("Label", fill_rt(), "DROP", 36, "#ffffff", bold=True)], active=False)
    render = ui("RenderPanel", fill_rt(), [image([0.05, 0.03, 0.02, 0.35], raycast=False)], [
        ui("BarTop", rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 120)), [image("#000000", raycast=False)]),
        ui("BarBottom", rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 120)), [image("#000000", raycast=False)])],
        active=False)
    welcome = ui("WelcomeCard", rt((0.5, 0.5), (0.5, 0.5), size=(1000, 300)), [image(CARD, raycast=False)], [
        label("Title", rt((0, 0.5), (1, 1), size=(0, 0)), "Welcome home, kitty!", 66, INK, bold=True),
        label("Line", rt((0, 0), (1, 0.5), size=(0, 0)), "Let's learn the moves before the owner wakes up.", 40,
              "#7a5a3a")], active=False)
    congrats = ui("Congratulations", rt((0.5, 0.5), (0.5, 0.5), size=(1100, 320)), [image(CARD, raycast=False)], [
        label("Title", rt((0, 0.5), (1, 1), size=(0, 0)), "Well done!", 80, "#b06a1c", bold=True),
        label("Line", rt((0, 0), (1, 0.5), size=(0, 0)), "You know all the moves. Off to the main menu...", 42,
              INK)], active=False)
    tc = obj("TutorialCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 10}],
             children=[box, hint_strip, progress, drop, render, welcome, congrats, skip])
    return tc, dict(objective=objective, hints=hints, covers=covers, skip=skip, drop=drop, render=render,
                    welcome=welcome, congrats=congrats)


def intro(handler, welcome):
    """From the front path over the roof and down into the hallway; it holds on the welcome card."""
    keys = [(0, [11.6, 7, -12], [24, 0, 0]), (2.0, [11.6, 4.5, -4], [30, 0, 0]),
            (4.0, [11.6, 1.6, -0.6], [10, 0, 0]), (5.0, [11.5, 1.2, 0.1], [8, 0, 0])]
    camo = obj("CutCamera", keys[0][1], keys[0][2], None, [
        {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.1, "farClipPlane": 150, "depth": 5,
         "clearColor": "#9fd0f0", "postProcessing": True, "bloomIntensity": 0.3}])
    tracks = {"camera": [{"target": r(camo), "interpolation": "smooth",
                          "keys": [{"time": t, "position": p, "rotation": q} for t, p, q in keys]}]}
    cut = obj("IntroCut", comps=[{"type": "Timeline", "duration": keys[-1][0], "wrapMode": "hold", "tracks": tracks}],
              children=[camo])
    cut["components"].append({"type": "TimelineRenderHandler", "PD": r(cut), "DeactiveDlay": 2.0,
                              "RenderImagePostPlaybackState": False, "RenderImageToActive": r(welcome)})
    tracks["signals"] = [Call(r(cut), "Pause", "TimelineRenderHandler", type_key="component", lead={"time": 1.2})]
    return cut


def fireworks():
    def burst(name, pos, color, seed):
        return obj(name, pos, [-90, 0, 0], comps=[
            {"type": "ParticleEmitter", "rate": 40, "lifetime": 1.3, "speed": 4, "spread": 60, "size": 0.12,
             "gravity": 2.5, "color": color, "endColor": [color[0], color[1], color[2], 0], "additive": True,
             "seed": seed}])
    return obj("Fireworks", [0, 0.7, 0.9], active=False, children=[
        burst("Gold", [-0.5, 0, 0], [1, 0.85, 0.3, 1], 3), burst("Pink", [0.5, 0, 0.2], [1, 0.45, 0.7, 1], 7),
        burst("Blue", [0, 0.2, 0.5], [0.45, 0.75, 1, 1], 11)])


def build(T, clips):
    """The scene's root objects. T holds the templates (already defined for the Gameplay scene)."""
    P = {}
    handler = obj("TutorialHandler")
    audio = obj("AudioClipsSource", comps=[dict(type="AudioClipsSource", **{c: c for c in clips})])
    sun = obj("Sun", [15, 20, 10], [52, -32, 0], comps=[
        {"type": "Light", "color": "#ffe4bc", "intensity": 1.08, "ambientColor": [0.45, 0.48, 0.57, 1],
         "groundColor": [0.50, 0.42, 0.34, 1], "castShadows": True, "shadowDistance": 20, "shadowStrength": 0.6}])
    world = empty("World")
    add(world, build_house(P), build_furniture(P, T), build_garden(P, T))

    cat = use(T["cat"], "Cat", START[0], START[1], active=False, layer="Player", tag="Player",
              comps=[{"type": "CharacterController", "radius": 0.18, "height": 0.5, "center": [0, 0.27, 0],
                      "stepOffset": 0.22, "slopeLimit": 50, "skinWidth": 0.03}])
    pivot, cam = camera_rig("CatCamera", cat, 0.45, [0, 1.5, -3.1], True)
    add(cat, pivot, fireworks())
    P["Fireworks"] = cat["children"][-1]
    mc = movement(cat, cam, 2, 4, 0.15, 0.35, P)
    mc["InMainMenu"] = True
    mc["CanControll"] = False
    cat["components"].append(mc)
    splash = empty("WaterSplash", [0, -5, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 40, "lifetime": 0.9, "speed": 2.2, "spread": 40,
         "size": 0.09, "gravity": 6, "color": [0.8, 0.92, 1, 0.9], "endColor": [0.8, 0.92, 1, 0], "loop": False}])
    P["WaterSplash"] = splash

    ring, arrows = walk_ring()
    ring_zone = zone("RingZone", [RING[0], 0.3, RING[1]], [1.0, 0.6, 1.0], None)
    gate, table_zone, table_glow, cheese, trap = living_room_props(inner(cat, "Body/Head/Mouth"))
    # Reaching the ring opens the gate (the walk's arrows and ring go with it).
    ring_zone["components"][1]["ObjectToDisactive"] = r(gate)
    add(ring_zone, ring, arrows)
    pcanvas, ctl = player_canvas(P, cat, handler)
    tcanvas, tut = tutorial_canvas(P, handler, cheese)
    P["DropButton"] = tut["drop"]
    presence(cat, "Body", 0.55, P)
    start_pos = empty("PlayerPos", START[0], START[1])
    exercises = empty("Exercises", children=[ring_zone, gate, table_zone, table_glow, cheese, trap])
    cut = intro(handler, tut["welcome"])

    handler["components"] = [{
        "type": "TutorialHandler", "SkipBtn": r(tut["skip"]), "FireWroksParticles": r(P["Fireworks"]),
        "canvas": r(pcanvas), "Cheese": r(cheese), "Trape": r(trap), "Objectives": OBJECTIVES,
        "RenderPanelMainMenu": r(tut["render"]), "DropButton": r(tut["drop"]), "ImgaesToActive": rl(tut["hints"]),
        "ControllsToActive": rl([ctl["stick"], ctl["jump"], ctl["stick"], ctl["pad"], ctl["stamina"], ctl["run"]]),
        "BlackImages": rl(tut["covers"]), "StaminaFillImage": r(ctl["fill"]), "ObjectiveText": r(tut["objective"]),
        "CongratulationsText": r(tut["congrats"]), "PlayerPos": r(start_pos), "CurrentPlayer": r(cat),
        "PlayerCanvas": r(pcanvas), "PlayerMat": r(cat), "PlayerTexture": "cat_tabby",
        "Exercises": rl([ring_zone, cat, table_zone, cheese, cheese, ctl["run"]]), "DropStep": DROP_STEP}]
    return [audio, handler, sun, world, start_pos, exercises, cut, cat, splash, pcanvas, tcanvas]
