"""The Gameplay scene: the scene roots, the level controller and the catalogue, put together
from the house, the characters, the cut-scenes, the levels and the HUD."""

from . import levels
from .characters import build_characters, character_templates
from .cutscenes import build_cutscenes
from .house import build_furniture, build_garden, build_house, prop_templates, task_marker_template
from .hud import add_ui_manager, build_hud, build_player_canvas
from .model import Record, Templates, add, empty, mask, obj, r, rl
from .shapes import M, shape
from .widgets import ui_templates

CLIPS = ["MainMenuClip", "GamePlayClip", "GenericButtonClick", "LockButtonClick", "LevelFailedClip",
         "LevelSuccessClip", "LevelPasueClip", "LevelResumeClip", "BroomClip", "JumpClip", "FightClip",
         "BellsClip", "GlassBreakClip", "TaskDoneClip", "AcidClip", "PickClip", "DropClip",
         "GlassDoorOpenClip", "GarageDoorOpen", "WoodenDoorOpen", "WaterEnterClip", "WaterLoopClip",
         "CoinsClip"]


def scene_lights_and_cameras():
    sun = obj("Sun", [15, 20, 10], [52, -32, 0], comps=[
        {"type": "Light", "color": "#ffe4bc", "intensity": 1.08, "ambientColor": [0.45, 0.48, 0.57, 1],
         "groundColor": [0.50, 0.42, 0.34, 1],
         "castShadows": True, "shadowDistance": 28, "shadowStrength": 0.6}])
    overview = obj("HouseCamera", [15, 26, -16], [52, 0, 0], comps=[
        {"type": "Camera", "fieldOfView": 55, "depth": -10, "farClipPlane": 200, "clearColor": "#9fd0f0"}])
    nav = obj("NavMesh", comps=[{"type": "NavMeshSurface", "agentRadius": 0.3, "agentHeight": 1.8,
                                 "agentMaxClimb": 0.35, "agentMaxSlope": 45, "layerMask": mask("Default", "Ground")}])
    return sun, overview, nav


def guidance(P):
    """The path hint's manager and its guide: a glowing orb that walks the navmesh, pulsing, with a
    trail of sparkles. The guide is a hidden object the manager copies."""
    orb = obj("Orb", [0, 0.35, 0], comps=[{"type": "BlendShapes", "shapes": "pulse"},
                                          {"type": "BlendShapesHandler", "Speed": [8, 0, 5]}], children=[
        shape("Shape", [0, 0, 0], [0.22, 0.22, 0.22], M["marker"], "sphere", shadows=False)])
    trail = obj("Trail", [0, 0.3, 0], [-90, 0, 0], comps=[
        {"type": "ParticleEmitter", "rate": 30, "lifetime": 0.8, "speed": 0.4, "spread": 180, "size": 0.07,
         "gravity": -0.3, "color": [1, 0.9, 0.4, 0.9], "endColor": [1, 0.7, 0.2, 0], "additive": True}])
    guide = obj("Guide", active=False, comps=[
        {"type": "NavMeshAgent", "speed": 2.5, "acceleration": 12, "angularSpeed": 360, "stoppingDistance": 0.3,
         "radius": 0.2, "height": 0.6, "avoidance": False},
        {"type": "DestinationFinder"}], children=[orb, trail])
    manager = P["DestinationFinderManager"]
    manager["components"] = [{"type": "DestinationFinderManager", "destinationFinderPrefab": r(guide),
                              "player": r(P["Cat"])}]
    add(manager, guide)
    return manager


def gameplay_handler(P, timer, pcanvas):
    modes = [
        Record("Modes", ModeThingsToActive=rl([P["CatNextBtn"], P["CatBadge"]]), levels=P["LevelRecords"][0]),
        Record("Modes", ModeThingsToActive=rl([P["MaidNextBtn"], P["MaidBadge"]]), levels=P["LevelRecords"][1]),
    ]
    return {"type": "GameplayHandler",
            "WaterMaterial": r(P["Water"]), "TimeHandler": r(timer), "AllDoorTriggers": rl(P["AllDoorTriggers"]),
            "modes": modes, "PlayerTYPE": rl([P["Cat"], P["Maid"]]), "CatCam": r(P["CatCam"]),
            "PlayerCanvas": r(pcanvas), "EnemyAi": rl([P["HouseOwner"], P["Housekeeper"]]), "Owl": r(P["Owl"]),
            "BIRD": r(P["BIRD"]), "interactionBtn": r(P["InteractButton"]), "floorMouseTrap": r(P["floorMouseTrap"]),
            "floorMouseParticale": r(P["floorMouseParticale"]), "Task2": r(P["Task2"]), "Frige": r(P["Fridge"]),
            "ParticalestriggersFalse": r(P["ParticalestriggersFalse"]), "cheezs": r(P["cheezs"]),
            "MouthCheese": r(P["MouthCheeseObj"]), "FinalTask": r(P["FinalTask"]),
            "CutCamCamera": r(P["Cuts"]["StartCut_M0L1"]["children"][0]), "CurrentCheckPoint": 0}


def build(notes=None):
    """The scene's root objects and the templates (Templates: .files maps path -> root object).
    NOTES, a list, gets the lines a person should see (levels not laid out yet)."""
    P = levels.Places()  # objects other parts refer to, by name
    T = Templates()
    ui_templates(T)
    prop_templates(T)
    task_marker_template(T)
    character_templates(T)

    handler = obj("GameplayHandler")
    P["GameplayHandler"] = handler
    P["DestinationFinderManager"] = obj("DestinationFinderManager")
    audio = obj("AudioClipsSource", comps=[dict(type="AudioClipsSource", **{c: c for c in CLIPS})])
    sun, overview, nav = scene_lights_and_cameras()
    world = empty("World")
    add(world, build_house(P), build_furniture(P, T), build_garden(P, T))
    routes = levels.build_routes(P)
    cuts = build_cutscenes(P)
    chars = build_characters(P, T, levels.level_start(levels.load(0)[0]))
    level_root = levels.build_levels(P, T)
    hud = build_hud(P)
    pcanvas = build_player_canvas(P, [P["Cat"], P["Maid"]])
    add_ui_manager(P, hud)
    timer = obj("TimeHandler", active=False, comps=[{"type": "TimeHandler", "check": True}])
    handler["components"] = [gameplay_handler(P, timer, pcanvas)]
    if notes is not None and P.get("LevelsNotLaidOut"):
        notes.append("levels without task targets yet: " + ", ".join(P["LevelsNotLaidOut"]))
    objects = [audio, handler, timer, sun, overview, nav, world, routes, cuts, level_root, chars, hud, pcanvas,
               guidance(P)]
    return objects, T
