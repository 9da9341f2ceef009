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

    # Garden Friends: over the roof into the garden, a pause on the friends (Milo and Luna stand
    # in the middle of the picture, above the card), then round to where the cat comes in.
    cut("StartCut_M0L1", [(0, [12, 7, 12], [35, 0, 0]), (2.2, [10.2, 4, 19], [30, -8, 0]),
                          (3.0, [9.4, 1.7, 21.6], [20, -4, 0]), (6, [13.5, 1.4, 20.2], [10, 0, 0])], hold=(3.0, 1.6))
    # First Day: up the front path, over the shut front door and down into the hall, to the
    # delivery crate in the maid's way.
    cut("StartCut_M1L0", [(0, [11.6, 5.5, -10], [18, 0, 0]), (2, [11.6, 3.6, -0.8], [30, 0, 0]),
                          (3.3, [11.6, 2.6, 1.2], [20, 0, 0]), (5, [11.5, 1.9, 1.4], [14, 0, 0])])
    # Morning Mischief won: round to the cat by the bed, its ball fetched out from under it.
    cut("EndCut_M0L0", [(0, [24.3, 1.6, 15.2], [25, 42, 0]), (4, [25.6, 0.7, 15.9], [17, 24, 0])])
    # Fishy Business won: across the kitchen and round to the cat with the fish, by the counter.
    cut("EndCut_M0L2", [(0, [5.0, 1.8, 15.0], [19, -31, 0]), (2, [3.3, 1.2, 16.2], [19, -13, 0]),
                        (4, [1.6, 0.8, 17.2], [16, 35, 0])])
    # Laundry won: the washing in the garden.
    cut("EndCut_M1L1", [(0, [10, 2.0, 21.5], [10, 0, 0]), (4, [13, 1.7, 24], [8, -45, 0])])
    # Vase Smash won: down on the pieces by the coffee table and the cat beside them.
    cut("EndCut_M0L18", [(0, [18.3, 1.9, 2.6], [32, 46, 0]), (3.5, [19.2, 1.1, 3.2], [28, 41, 0])])
    # Roller Skates: down the hallway, round the skates, and back to the front door, looking up
    # the hall the way the cat starts.
    cut("StartCut_M0L15", [(0, [11.5, 2.3, 12.0], [20, 180, 0]), (1.5, [13.0, 1.0, 6.9], [30, -101, 0]),
                           (3, [11.5, 1.6, 1.0], [12, 0, 0])])
    # Pool Party won: over the water down to the cat with the duck.
    cut("EndCut_M0L6", [(0, [18.0, 2.2, 24.2], [26, 36, 0]), (4, [20.2, 0.9, 26.4], [30, 23, 0])])
    # Spring Cleaning: down the hall into the dusty living room.
    cut("StartCut_M1L3", [(0, [11.5, 2.2, 1.0], [12, 0, 0]), (2, [12.5, 2.0, 4.5], [14, 90, 0]),
                          (4, [18.0, 2.4, 4.5], [20, 110, 0])])
    # The Last Chore won: the maid back in at the patio door, the garden done behind her.
    cut("EndCut_M1L4", [(0, [11.5, 1.7, 15.8], [8, 0, 0]), (4, [10.9, 1.3, 16.6], [9, 14, 0])])
    return root
