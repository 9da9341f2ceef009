"""The characters: the cat and biped templates, camera rigs, the players and opponents placed in
the scene, and the ambient animals."""

from .model import Record, add, empty, inner, later, mask, obj, r, use
from .shapes import M, mat, mr, shape


SKIN_PATHS = ["Body/Torso", "Body/Chest", "Body/Head/Skull", "Body/Tail/Mesh",
              "Body/LegFL/Mesh", "Body/LegFR/Mesh", "Body/LegBL/Mesh", "Body/LegBR/Mesh"]
ITEM_COUNT = 6  # items per slot, item 0 (nothing) included
SKINS = ["cat_tabby", "cat_black", "cat_white", "cat_ginger", "cat_calico", "cat_grey"]


def fur(skin):
    return mat("#ffffff", skin, [2, 2])


def cat_template(T):

    def s(name, pos, size, m, prim="sphere", rot=None, children=None):
        return shape(name, pos, size, m, prim, rot, children=children)

    def e(name, pos=None, rot=None, children=None, active=None):
        return empty(name, pos, rot, children, active=active)

    def items(looks):
        """Item0 (nothing) and one hidden object per look, named by item number."""
        return [e("Item%d" % n, children=parts, active=False) for n, parts in enumerate([None] + looks)]

    def lenses(m, prim, size, rot=None):
        return [s("LensL", [-0.055, 0, 0.02], size, m, prim, rot), s("LensR", [0.055, 0, 0.02], size, m, prim, rot),
                s("Bridge", [0, 0.01, 0.02], [0.05, 0.012, 0.012], m, "box")]

    def band(m):
        return s("Band", [0, 0, 0], [0.2, 0.012, 0.2], m, "cylinder")

    f = fur("cat_tabby")
    eye = mat("#2f6b3a", emission=[0.02, 0.06, 0.02, 1])
    pink = mat("#f29ca3")
    # Items on the model, by item number: item 0 is "none"; the cat shop and the level show one
    # of each slot (all hidden here).
    glasses = e("Glasses", [0, 0.03, 0.1], children=items([
        [s("LensL", [-0.055, 0, 0.02], [0.07, 0.07, 0.02], M["dark"], "cylinder", [90, 0, 0]),
         s("LensR", [0.055, 0, 0.02], [0.07, 0.07, 0.02], M["dark"], "cylinder", [90, 0, 0]),
         s("Bridge", [0, 0.01, 0.02], [0.05, 0.012, 0.012], M["dark"], "box")],
        [s("LensL", [-0.055, 0, 0.02], [0.08, 0.06, 0.02], M["red"], "box"),
         s("LensR", [0.055, 0, 0.02], [0.08, 0.06, 0.02], M["red"], "box")],
        lenses(mat("#d4a017"), "cylinder", [0.075, 0.01, 0.075], [90, 0, 0]),
        lenses(mat("#3d8fd6"), "box", [0.085, 0.07, 0.02]),
        lenses(M["pink"], "cylinder", [0.09, 0.01, 0.09], [90, 0, 0])]))
    gold = M["yellow"]
    hat = e("Hat", [0, 0.13, -0.01], children=items([
        [s("Brim", [0, 0, 0], [0.26, 0.015, 0.26], M["blue"], "cylinder"),
         s("Crown", [0, 0.06, 0], [0.16, 0.06, 0.16], M["blue"], "cylinder")],
        [s("Party", [0, 0.09, 0], [0.12, 0.2, 0.12], M["pink"], "cone")],
        [s("Brim", [0, 0, 0], [0.26, 0.012, 0.26], M["dark"], "cylinder"),
         s("Crown", [0, 0.1, 0], [0.15, 0.1, 0.15], M["dark"], "cylinder"),
         s("Band", [0, 0.03, 0], [0.155, 0.012, 0.155], M["red"], "cylinder")],
        [s("Ring", [0, 0.03, 0], [0.17, 0.03, 0.17], gold, "cylinder"),
         s("PointF", [0, 0.09, 0.06], [0.05, 0.07, 0.05], gold, "cone"),
         s("PointL", [-0.06, 0.09, -0.02], [0.05, 0.07, 0.05], gold, "cone"),
         s("PointR", [0.06, 0.09, -0.02], [0.05, 0.07, 0.05], gold, "cone"),
         s("Jewel", [0, 0.04, 0.085], [0.03, 0.03, 0.02], M["red"])],
        [s("Beanie", [0, 0.02, 0], [0.24, 0.16, 0.24], M["leaf"]),
         s("Pompom", [0, 0.11, 0], [0.06, 0.06, 0.06], M["white"])]]))
    mouth = e("Mouth", [0, -0.07, 0.16])  # carried things are parented here
    head = e("Head", [0, 0.12, 0.3], children=[
        s("Skull", [0, 0, 0], [0.27, 0.24, 0.24], f),
        s("Muzzle", [0, -0.04, 0.1], [0.13, 0.08, 0.08], M["linen"]),
        s("Nose", [0, -0.01, 0.14], [0.035, 0.025, 0.02], pink),
        e("EyeL", [-0.06, 0.03, 0.1], children=[s("Ball", [0, 0, 0], [0.055, 0.06, 0.03], eye)]),
        e("EyeR", [0.06, 0.03, 0.1], children=[s("Ball", [0, 0, 0], [0.055, 0.06, 0.03], eye)]),
        e("EarL", [-0.075, 0.1, -0.01], [0, 0, 12], children=[s("Mesh", [0, 0.04, 0], [0.08, 0.09, 0.04], f, "cone")]),
        e("EarR", [0.075, 0.1, -0.01], [0, 0, -12], children=[s("Mesh", [0, 0.04, 0], [0.08, 0.09, 0.04], f, "cone")]),
        glasses, hat, mouth])
    collar = e("Collar", [0, 0.02, 0.22], [-20, 0, 0], children=items([
        [band(M["red"]), s("Bell", [0, -0.03, 0.1], [0.035, 0.035, 0.035], M["yellow"])],
        [band(M["blue"]), s("Tag", [0, -0.03, 0.1], [0.04, 0.04, 0.01], M["steel"], "cylinder", [90, 0, 0])],
        [band(M["leaf"]), s("Bell", [0, -0.03, 0.1], [0.035, 0.035, 0.035], M["yellow"])],
        [band(M["yellow"]), s("Gem", [0, -0.03, 0.1], [0.04, 0.04, 0.025], mat("#3fc6d9"))],
        [band(M["pink"]), s("BowL", [-0.03, -0.02, 0.1], [0.05, 0.035, 0.015], M["pink"], "box"),
         s("BowR", [0.03, -0.02, 0.1], [0.05, 0.035, 0.015], M["pink"], "box")]]))

    def leg(name, x, z):
        return e(name, [x, -0.04, z], children=[s("Mesh", [0, -0.1, 0], [0.075, 0.12, 0.075], f, "capsule")])

    tail = e("Tail", [0, 0.04, -0.27], [-35, 0, 0], children=[
        s("Mesh", [0, 0.16, 0], [0.05, 0.17, 0.05], f, "capsule")])
    body = e("Body", [0, 0.26, 0], children=[
        s("Torso", [0, 0, -0.02], [0.26, 0.24, 0.52], f),
        s("Chest", [0, 0.0, 0.14], [0.22, 0.22, 0.24], f),
        s("Belly", [0, -0.05, 0.02], [0.17, 0.12, 0.36], M["linen"]),
        head, collar, tail,
        leg("LegFL", -0.07, 0.16), leg("LegFR", 0.07, 0.16),
        leg("LegBL", -0.08, -0.18), leg("LegBR", 0.08, -0.18)])
    root = obj("Cat", comps=[{"type": "Animator", "controller": "cat"}], tag="Player", layer="Player", children=[
                   body,
                   e("GroundCheck", [0, 0.03, 0]),
                   e("RaycastOrigin", [0, 0.22, 0.3]),
                   shape("Shadow", [0, 0.012, 0], [0.34, 0.005, 0.5], M["shadow"], "cylinder",
                         shadows=False),
                   e("Presence", [0, 0.25, 0]),
                   e("DropPoint", [0, 0.05, 0.45]),
                   e("GuidanceArrow", [0, 0.03, 0], children=[
                       shape("Arrow", [0, 0, 0.55], [0.14, 0.01, 0.2], M["marker"], "cone", [90, 0, 0],
                             shadows=False)]),
               ])
    T.define("characters/cat", root)


def biped_template(T, tname, rootname, cloth, skin, hair, extra, height=1.0, apron=None, controller="maid"):
    """A person of primitives about 1.7 m tall × HEIGHT; faces +Z."""
    h = height

    def s(name, pos, size, m, prim="sphere", rot=None, children=None):
        return shape(name, [p * h for p in pos], [q * h for q in size], m, prim, rot,
                     children=children)

    def e(name, pos=None, rot=None, children=None):
        return empty(name, [p * h for p in pos] if pos else None, rot, children)

    eye = mat("#2b2320")
    head_kids = [s("Skull", [0, 0.12, 0], [0.24, 0.27, 0.24], skin),
                 s("Nose", [0, 0.1, 0.12], [0.04, 0.05, 0.04], skin),
                 e("EyeL", [-0.05, 0.14, 0.11], children=[s("Ball", [0, 0, 0], [0.035, 0.04, 0.02], eye)]),
                 e("EyeR", [0.05, 0.14, 0.11], children=[s("Ball", [0, 0, 0], [0.035, 0.04, 0.02], eye)])]
    head_kids += [s(n, p, sz, hair if m is None else m, pr, rot) for (n, p, sz, m, pr, rot) in extra]
    head = e("Head", [0, 0.52, 0], children=head_kids)

    def arm(name, x):
        return e(name, [x, 0.42, 0], children=[
            s("Sleeve", [0, -0.16, 0], [0.1, 0.18, 0.1], cloth, "capsule"),
            s("Hand", [0, -0.36, 0], [0.08, 0.08, 0.08], skin)])

    def leg(name, x):
        return e(name, [x, -0.02, 0], children=[
            s("Mesh", [0, -0.38, 0], [0.11, 0.4, 0.11], M["dark"] if apron else cloth, "capsule"),
            s("Shoe", [0, -0.8, 0.04], [0.11, 0.07, 0.2], M["dark"], "box")])

    torso = [s("Torso", [0, 0.22, 0], [0.36, 0.32, 0.22], cloth, "capsule")]
    if apron:
        torso += [s("Skirt", [0, 0.0, 0], [0.5, 0.42, 0.5], cloth, "cone"),
                  s("Apron", [0, 0.1, 0.12], [0.26, 0.36, 0.02], apron, "box")]
    else:
        torso += [s("Hips", [0, 0.02, 0], [0.34, 0.18, 0.22], M["dark"], "box")]
    body = e("Body", [0, 0.85, 0], children=torso + [head, arm("ArmL", -0.22), arm("ArmR", 0.22),
                                                      leg("LegL", -0.09), leg("LegR", 0.09)])
    kids = [body,
            e("GroundCheck", [0, 0.03, 0]),
            e("RaycastOrigin", [0, 0.9, 0.3]),
            shape("Shadow", [0, 0.012, 0], [0.7 * h, 0.005, 0.7 * h], M["shadow"], "cylinder",
                  shadows=False),
            e("Presence", [0, 0.9, 0]),
            e("DropPoint", [0, 0.1, 0.5])]
    root = obj(rootname, comps=[{"type": "Animator", "controller": controller}], children=kids)
    T.define("characters/" + tname, root)



def character_templates(T):
    cat_template(T)
    skin = mat("#f1c9a5")
    biped_template(T, "maid", "Maid", mat("#2f3f5c"), skin, mat("#5a3a22"), [
        ("Hair", [0, 0.17, -0.02], [0.26, 0.24, 0.26], None, "sphere", None),
        ("Bun", [0, 0.2, -0.14], [0.12, 0.12, 0.12], None, "sphere", None),
        ("Cap", [0, 0.29, 0], [0.2, 0.05, 0.16], M["white"], "box", None)], apron=M["white"], controller="maid")
    biped_template(T, "owner", "HouseOwner", mat("#7c9a5a"), mat("#e9b98f"), mat("#4a3428"), [
        ("Hair", [0, 0.2, -0.03], [0.25, 0.14, 0.25], None, "sphere", None),
        ("Glasses", [0, 0.14, 0.125], [0.17, 0.05, 0.01], M["dark"], "box", None),
        ("Beard", [0, 0.03, 0.08], [0.16, 0.1, 0.1], None, "sphere", None)], height=1.05, controller="opponent")
    biped_template(T, "housekeeper", "Housekeeper", mat("#5e3b5a"), mat("#f0c4a0"), mat("#b9b2ad"), [
        ("Hair", [0, 0.18, -0.02], [0.26, 0.22, 0.26], None, "sphere", None),
        ("Bun", [0, 0.27, -0.09], [0.14, 0.14, 0.14], None, "sphere", None),
        ("Glasses", [0, 0.14, 0.125], [0.17, 0.04, 0.01], M["steel"], "box", None)], apron=M["linen"],
        controller="opponent")


def vision_cone():
    # The renderer of the opponent's view cone: its mesh is built in the opponent's own space,
    # so it sits at the opponent's feet, unrotated and unscaled, just above the floor.
    return obj("VisionCone", [0, 0.04, 0], None, None, [mr("cone", "cone", shadows=False)])


def camera_rig(name, player, pivot_y, offset, post):
    dist = (offset[0] ** 2 + offset[1] ** 2 + offset[2] ** 2) ** 0.5
    cam = obj(name, offset, [12, 0, 0], None, [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 120,
         "clearColor": "#9fd0f0", "postProcessing": post, "bloomIntensity": 0.35, "bloomThreshold": 0.9,
         "saturation": 1.12, "contrast": 1.05, "fadeOccluders": True}], tag="MainCamera")
    pivot = obj("CamPivot", [0, pivot_y, 0], children=[cam])
    cam["components"].append({"type": "CameraController", "rotationSpeed": 3, "target": r(pivot),
                              "player": r(player), "layerMask": mask("Default", "Interactable"), "minDistance": 0.6,
                              "maxDistance": round(dist, 3), "smooth": 10})
    return pivot, cam


def movement(player, cam, speed, run, ground_distance, probe, P):
    """The player's MovementController; its feet point and obstacle probe are template children."""
    return {"type": "MovementController", "controller": r(player), "RayDetect": mask("Default"),
            "RaycastOrigin": r(inner(player, "RaycastOrigin")), "RaycastLenght": probe, "RaycastRadius": 0.15,
            "animatorController": r(player), "PlayerCamera": r(cam), "groundCheck": r(inner(player, "GroundCheck")),
            "speed": speed, "Runspeed": run, "turnSmoothTime": 0.1, "gravity": -9, "groundDistance": ground_distance,
            "groundMask": mask("Ground"), "WaterMask": mask("Water"), "jumpHeight": 3, "CanControll": True,
            "StaminaFillImage": later(P, "StaminaFillImage"), "InMainMenu": False}


def presence(player, body, head_y, P):
    """The player's PlayerManager and PushObject. Caught, the body hides and a ring of stars
    (shown) and a burst of sparks take its place; water splashes at the feet."""
    stars = obj("Caught", [0, head_y, 0], active=False, children=[
        shape("Star%d" % k, [0.18 * dx, 0, 0.18 * dz], [0.07, 0.07, 0.07], M["yellow"], "sphere", shadows=False)
        for k, (dx, dz) in enumerate([(1, 0), (0, 1), (-1, 0), (0, -1)])])
    sparks = obj("CatchSparks", [0, head_y * 0.6, 0], [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 60, "lifetime": 1.2, "speed": 2.5, "spread": 70,
         "size": 0.08, "gravity": 3, "color": [1, 0.9, 0.4, 1], "endColor": [1, 0.5, 0.2, 0], "additive": True,
         "loop": False}])
    add(player, stars, sparks)
    player["components"] += [
        {"type": "PlayerManager", "PlayerTarget": r(inner(player, body)), "RotatorTarget": r(stars),
         "CatchParticle": r(sparks), "InteractButton": later(P, "InteractButton"),
         "DropButton": later(P, "DropButton"), "WaterParticle": later(P, "WaterSplash"),
         "WaterParticlePos": r(inner(player, "GroundCheck"))},
        {"type": "PushObject", "PushStrength": 6}]


ITEM_SLOTS = (("Glasses", "Body/Head/Glasses"), ("hat", "Body/Head/Hat"), ("Collars", "Body/Collar"))


def cat_customization(cat):
    """The object whose PlayerCustomizationHandler dresses the level's cat in the look chosen in
    the cat shop: the cat's items by number per slot, and the fur textures it may wear."""
    look = {field: [r(inner(cat, "%s/Item%d" % (path, n))) for n in range(ITEM_COUNT)] for field, path in ITEM_SLOTS}
    look.update(SkinTexture=SKINS, SkinMaterial=r(cat))
    return empty("PlayerCustomizationHandler", comps=[
        {"type": "PlayerCustomizationHandler", "CatPlayer": Record("Cat_Player", **look)}])


def build_characters(P, T, cat_start):
    """CAT_START is (position, rotation) of the cat, where the first cat level places it."""
    chars = empty("Characters")
    # The cat (mode 0 player) and the maid (mode 1 player). Hidden until the level places them.
    cat = use(T["cat"], "Cat", cat_start[0], cat_start[1], active=False, layer="Player", tag="Player",
              comps=[{"type": "CharacterController", "radius": 0.18, "height": 0.5, "center": [0, 0.27, 0],
                      "stepOffset": 0.22, "slopeLimit": 50, "skinWidth": 0.03}])
    cat_pivot, cat_cam = camera_rig("CatCamera", cat, 0.45, [0, 1.5, -3.1], True)
    add(cat, cat_pivot)
    P["Cat"], P["CatCam"] = cat, cat_cam
    P["CatMouth"] = inner(cat, "Body/Head/Mouth")  # carried things are parented here
    maid = use(T["maid"], "Maid", [11.5, 0, 2], [0, 0, 0], active=False, layer="Player", tag="Player",
               comps=[{"type": "CharacterController", "radius": 0.28, "height": 1.65, "center": [0, 0.83, 0],
                       "stepOffset": 0.3, "slopeLimit": 45, "skinWidth": 0.04}])
    maid_pivot, maid_cam = camera_rig("MaidCamera", maid, 1.35, [0, 0.9, -3.2], False)
    add(maid, maid_pivot)
    P["Maid"], P["MaidCam"] = maid, maid_cam
    cat["components"].append(movement(cat, cat_cam, 2, 4, 0.15, 0.35, P))
    maid["components"].append(movement(maid, maid_cam, 2, 4, 0.2, 0.5, P))
    # --- presence and interaction (PlayerManager, PushObject) ---
    splash = empty("WaterSplash", [0, -5, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 40, "lifetime": 0.9, "speed": 2.2, "spread": 40,
         "size": 0.09, "gravity": 6, "color": [0.8, 0.92, 1, 0.9], "endColor": [0.8, 0.92, 1, 0], "loop": False}])
    P["WaterSplash"] = splash
    add(chars, splash)
    presence(cat, "Body", 0.55, P)
    presence(maid, "Body", 1.85, P)
    # --- end of presence and interaction ---

    # Opponents: the house owner (cat mode) and the housekeeper (maid mode). Each patrols with its
    # eyes (a cone drawn on the floor) and has a look-alike dummy that plays the catch; the patrol
    # detaches the dummy when the level starts. Speeds and distances keep a level fair: a running
    # cat (4 m/s) outruns a chase at 2.8 m/s, a walking one (2 m/s) is caught.
    def opponent(name, tpl, view_radius, attack_dis):
        cone = vision_cone()
        o = use(T[tpl], name, [15.5, 0, 8.5], active=False, layer="Opponent", children=[cone])
        dummy = use(T[tpl], name + "Dummy", active=False, layer="Opponent",
                    comps=[{"type": "Catching", "ParentAi": r(o), "speed": 1}])
        add(o, dummy)
        o["components"] = [
            {"type": "NavMeshAgent", "speed": 1.6, "acceleration": 8, "angularSpeed": 240, "stoppingDistance": 0.1,
             "radius": 0.3, "height": 1.8},
            {"type": "mypatrol", "DummyAi": r(dummy), "WalkSpeed": 1.2, "ChaseSpeed": 2.8, "MaxChaseDis": 4.5,
             "MinChaseDis": 1.2, "AttackDis": attack_dis},
            {"type": "fieldOfView", "viewRadius": view_radius, "viewAngle": 70, "meshResolution": 0.3,
             "targetmask": mask("Player"), "obstaclemask": mask("Default"), "viewMeshFilter": r(cone)},
            # Walking into the opponent: "getAttack" each time, "dead" from the fourth on.
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": True},
        ]
        return o

    owner = opponent("HouseOwner", "owner", 5, 1.3)
    keeper = opponent("Housekeeper", "housekeeper", 5.5, 1.4)
    P["HouseOwner"], P["Housekeeper"] = owner, keeper
    add(chars, cat, maid, owner, keeper, cat_customization(cat))

    # Ambient animals shown 2 s into a level.
    owl = empty("Owl", [3, 2.55, 31.6], [0, 180, 0], active=False, children=[
        shape("Body", [0, 0.18, 0], [0.26, 0.34, 0.24], mat("#8a6a4a")),
        shape("Face", [0, 0.26, 0.09], [0.2, 0.14, 0.08], M["linen"]),
        shape("EyeL", [-0.05, 0.27, 0.13], [0.05, 0.05, 0.03], M["yellow"]),
        shape("EyeR", [0.05, 0.27, 0.13], [0.05, 0.05, 0.03], M["yellow"])])
    bird = empty("Bird", [20, 0.92, 35.9], active=False, children=[
        shape("Body", [0, 0.06, 0], [0.12, 0.1, 0.18], M["blue"]),
        shape("Head", [0, 0.13, 0.07], [0.08, 0.08, 0.08], M["blue"]),
        shape("Beak", [0, 0.13, 0.12], [0.03, 0.03, 0.05], M["orange"], "cone", [90, 0, 0])])
    P["Owl"], P["BIRD"] = owl, bird
    add(chars, owl, bird)
    return chars

