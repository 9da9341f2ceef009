"""Cut-scene timelines; each carries its own camera, shown while it plays."""

from .model import Call, add, empty, later, obj, r, vec


def build_cutscenes(P):
    root = empty("CutScenes")
    P["Cuts"], P["StartCuts"] = {}, []

    def cut(name, keys, hold=None):
        camo = obj("CutCamera", keys[0][1], keys[0][2], None, [
            {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.1, "farClipPlane": 150, "depth": 5,
             "clearColor": "#9fd0f0", "postProcessing": True, "bloomIntensity": 0.3}])
        duration = keys[-1][0]
        tracks = {"camera": [{"target": r(camo), "interpolation": "smooth",
                              "keys": [{"time": t, "position": vec(p), "rotation": vec(rt_)} for t, p, rt_ in keys]}]}
        c = obj(name, active=False, comps=[{"type": "Timeline", "duration": duration, "wrapMode": "hold",
                                             "tracks": tracks}], children=[camo])
        if hold is not None:
            # The garden-friends card is shown while the timeline holds.
            c["components"].append({"type": "TimelineRenderHandler", "PD": r(c), "DeactiveDlay": hold[1],
                                    "RenderImagePostPlaybackState": False,
                                    "RenderImageToActive": later(P, "FriendsCard")})
            tracks["signals"] = [Call(r(c), "Pause", "TimelineRenderHandler", type_key="component",
                                      lead={"time": hold[0]})]
        add(root, c)
        P["Cuts"][name] = c
        if name.startswith("Start"):
            P["StartCuts"].append(c)
        return c

    # Garden Friends: over the roof into the garden, a pause on the friends.
    cut("StartCut_M0L1", [(0, [12, 7, 12], [35, 0, 0]), (2.5, [10, 4, 19], [30, -10, 0]),
                          (3.5, [9.5, 1.6, 21.5], [12, -5, 0]), (6, [13.5, 1.4, 20.2], [10, 0, 0])], hold=(3.0, 1.6))
    # First Day: from the front path through the hall into the living room.
    cut("StartCut_M1L0", [(0, [11.6, 6, -13], [22, 0, 0]), (2, [11.6, 2.4, -2.5], [10, 0, 0]),
                          (3.5, [12.5, 2.0, 4.5], [10, 60, 0]), (5, [11.5, 1.9, 1.0], [14, 0, 0])])
    # Morning Mischief won: a look at the cat's hiding place.
    cut("EndCut_M0L0", [(0, [25, 1.8, 12.5], [20, 40, 0]), (4, [26.3, 0.8, 14.2], [18, 20, 0])])
    # Fishy Business won: round the kitchen.
    cut("EndCut_M0L2", [(0, [6.5, 2.2, 12], [22, -45, 0]), (4, [5.5, 1.6, 16.5], [18, -80, 0])])
    # Laundry won: the washing in the garden.
    cut("EndCut_M1L1", [(0, [10, 2.0, 21.5], [10, 0, 0]), (4, [13, 1.7, 24], [8, -45, 0])])
    # Vase Smash won: down on the pieces on the living-room rug.
    cut("EndCut_M0L18", [(0, [16.2, 2.0, 2.6], [24, 55, 0]), (3.5, [17.4, 1.3, 3.4], [30, 60, 0])])
    # Roller Skates: along the hallway to the skates by the front door.
    cut("StartCut_M0L15", [(0, [11.5, 2.2, 16.5], [12, 180, 0]), (3, [11.5, 1.4, 8.5], [16, 180, 0])])
    # Pool Party won: over the water.
    cut("EndCut_M0L6", [(0, [17.5, 2.2, 23.0], [25, 35, 0]), (4, [20.0, 1.4, 24.2], [18, 20, 0])])
    # Spring Cleaning: down the hall into the dusty living room.
    cut("StartCut_M1L3", [(0, [11.5, 2.2, 1.0], [12, 0, 0]), (2, [12.5, 2.0, 4.5], [14, 90, 0]),
                          (4, [18.0, 2.4, 4.5], [20, 110, 0])])
    # The Last Chore won: from the hall out through the patio door over the garden.
    cut("EndCut_M1L4", [(0, [11.5, 1.9, 16.0], [8, 0, 0]), (4, [11.5, 2.8, 19.6], [16, 0, 0])])
    return root
