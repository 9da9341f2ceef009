"""The HUD canvas (counters, timer, objective, hints, result and menu panels, with the
UIManager that drives them) and the player canvas with the touch controls."""

from .model import add, call, obj, r
from .widgets import button, fill_rt, image, label, rt, ui

# HUD (reference pixels 1920 × 1080) and the touch controls.

DIM = [0.08, 0.05, 0.03, 0.62]
CARD = "#fff4e2"
INK = "#3a2a1e"
ACCENT = "#f2a541"
GREEN = "#5fb25a"
RED = "#d9604c"
BLUE = "#4d8ccf"


def ucall(P, method, arg=None):
    """A call to a UIManager operation (the HUD canvas carries the UIManager)."""
    return call(P["HUDCanvas"], method, "UIManager", arg)


def gcall(P, method, arg=None):
    return call(P["GameplayHandler"], method, "GameplayHandler", arg)


def mcall(target, method):
    return call(target, method, "MovementController")


WIN_H = 860  # the level-complete card's height


def spaced(height, sizes, top=140, bottom=0):
    """Centre heights (from the middle of a card HEIGHT high) of items SIZES high, one under the
    other with equal gaps between the title (TOP below the card's top edge) and BOTTOM above its
    bottom edge."""
    gap = (height - top - bottom - sum(sizes)) / (len(sizes) + 1)
    y = height / 2 - top - gap
    out = []
    for size in sizes:
        out.append(round(y - size / 2))
        y -= size + gap
    return out


def card_panel(name, size, title, title_color=INK):
    """A full-screen dimmer with a centred card; returns (panel, card)."""
    card = ui("Card", rt((0.5, 0.5), (0.5, 0.5), size=size), [image(CARD, "rounded")], [
        label("Title", rt((0, 1), (1, 1), (0.5, 1), (0, -30), (-60, 110)), title, 72, title_color,
              bold=True)])
    panel = ui(name, fill_rt(), [image(DIM)], [card], active=False)
    return panel, card


def build_hud(P):
    hud = obj("HUDCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 10}])
    P["HUDCanvas"] = hud
    click = lambda: ucall(P, "GenericBtnClick")

    def counter(name, x, icon_color, icon_sprite, value, field):
        t = label(field, rt((0, 0), (1, 1), pos=(45, 0), size=(-110, 0)), value, 54, "#ffffff",
                  "middleLeft", True)
        P[field] = t
        return ui(name, rt((0, 1), (0, 1), (0, 1), (x, -28), (250, 92)), [image([0.16, 0.11, 0.07, 0.72], "pill")], [
            ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (66, 66)), [image(icon_color, icon_sprite, False)]),
            t])

    coins = counter("CoinPanel", 28, "#ffcf3f", "circle", "0", "CoinText")
    gems = counter("GemPanel", 296, "#6fd3ff", "rounded", "0", "GemText")
    time_text = label("TimeText", rt((0, 0), (1, 1), pos=(42, 0), size=(-100, 0)), "00:00", 58, "#ffffff",
                      bold=True)
    P["TimeText"] = time_text
    timer = ui("TimePanel", rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -28), (300, 96)),
               [image([0.16, 0.11, 0.07, 0.72], "pill")], [
                   ui("Clock", rt((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (62, 62)), [image("#ffffff", "ring", False)]),
                   time_text])
    pause = button("PauseButton", rt((1, 1), (1, 1), (1, 1), (-28, -28), (112, 112)), "II",
                   [click(), ucall(P, "PauseBtn")], "#e07b39", 56)
    hint = button("HintButton", rt((1, 1), (1, 1), (1, 1), (-160, -28), (112, 112)), "?",
                  [click(), ucall(P, "OpenHintPanel")], BLUE, 64)
    P["HintBtn"] = hint
    # The path hint: a guide walks from in front of the character to the current task.
    guide = button("GuideButton", rt((1, 1), (1, 1), (1, 1), (-292, -28), (112, 112)), "\u2192",
                   [click(), call(P["DestinationFinderManager"], "DestinationFinder", "DestinationFinderManager")],
                   "#5fb25a", 64)

    # Objective: the instruction box (closable) and the small button that reopens it.
    obj_text = label("ObjectiveText", rt((0, 0), (1, 1), (0.5, 0.5), (0, -22), (-60, -76)),
                     "Get ready...", 38, INK, "upperLeft")
    P["GameplayObjectiveText"] = obj_text
    skip_btn = button("SkipBtn", rt((1, 1), (1, 1), (0.5, 0.5), (-8, -8), (76, 76)), "X",
                      [click(), ucall(P, "SkipBtnFun"), gcall(P, "OnTapToStartBtnClick")], RED, 40,
                      active=False)
    P["SkipBtn"] = skip_btn
    objective_box = ui("Objectivepennel", fill_rt(), [image([1, 0.96, 0.89, 0.94], "rounded")], [
        label("Heading", rt((0, 1), (1, 1), (0, 1), (30, -12), (-60, 48)), "OBJECTIVE", 30, "#b06a1c",
              "upperLeft", True),
        obj_text, skip_btn])
    P["Objectivepennel"] = objective_box
    info = button("InfoBtn", rt((0, 1), (0, 1), (0, 1), (0, 0), (96, 96)), "i",
                  [click(), ucall(P, "InstructionBtnFun")], BLUE, 56, active=False)
    P["InfoBtn"] = info
    # Sized to its text and kept to the top-left corner, clear of the middle of the view.
    objective = ui("GameplayObjectivePanel", rt((0, 1), (0, 1), (0, 1), (28, -140), (620, 200)),
                   [{"type": "FitToText", "text": r(obj_text), "padding": 100, "minHeight": 150,
                     "maxHeight": 300}], [objective_box, info])
    P["GameplayObjectivePanel"] = objective

    def hint_text(name, t, y, color="#ffffff"):
        o = ui(name, rt((0.5, 0.5), (0.5, 0.5), pos=(0, y), size=(1100, 120)),
               [image([0.16, 0.11, 0.07, 0.75], "rounded", False)], [
                   label("Text", fill_rt(), t, 52, color, bold=True)], active=False)
        P[name] = o
        return o

    door_locked = hint_text("DoorLockedText", "The door is locked!", 180, "#ffd27a")
    door_locked["components"].append({"type": "HideAfter", "seconds": 2.5})  # shown anew on every use
    jump_text = hint_text("JumpText", "Jump! Tap the jump button", 180)
    jump_text["components"].append({"type": "HideAfter", "seconds": 3})  # a hint, not a fixture
    aggr = hint_text("AGGGRR_DoorLockedText", "Grrr... locked. Find another way!", 320, "#ffd27a")
    trig = hint_text("TriggerText", "Something happened nearby...", 320)
    start_text = label("StartObjectiveText", rt((0, 0), (1, 1), pos=(0, 30), size=(-80, -120)), "", 46, INK)
    P["StartObjectiveText"] = start_text
    start_panel = ui("StartObjectivePanel", rt((0.5, 0.5), (0.5, 0.5), size=(1000, 360)),
                     [image(CARD)], [
                         label("Heading", rt((0, 1), (1, 1), (0.5, 1), (0, -20), (0, 80)), "Your mission", 58, INK,
                               bold=True), start_text], active=False)
    P["StartObjectivePanel"] = start_panel
    skip_cut = button("SkipCutCamButton", rt((1, 0), (1, 0), (1, 0), (-40, 40), (300, 100)), "Skip >>",
                      [click()] + [call(c, "SetTime", "Timeline", 1000.0) for c in P["StartCuts"]],
                      [0.16, 0.11, 0.07, 0.7], 42, active=True)
    P["SkipCutCamButton"] = skip_cut
    render_panel = ui("RenderPanel", fill_rt(), [image([0.05, 0.03, 0.02, 0.45], raycast=False)], [
        ui("BarTop", rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 120)), [image("#000000", raycast=False)]),
        ui("BarBottom", rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 120)), [image("#000000", raycast=False)])],
        active=False)
    P["RenderPanel"] = render_panel
    # Letterbox bars over the scene while a cut-scene plays (the play HUD steps aside).
    bars = ui("CutSceneBars", fill_rt(), [], [
        ui("BarTop", rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 110)), [image("#000000", raycast=False)]),
        ui("BarBottom", rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 110)), [image("#000000", raycast=False)])],
        active=False)
    P["CutSceneBars"] = bars
    coin_fly = ui("CoinFlyIn", rt((0.5, 0.5), (0.5, 0.5), size=(260, 90)), [], [
        label("Text", fill_rt(), "+0", 64, "#ffd23f", bold=True)], active=False)
    P["CoinFlyIn"] = coin_fly
    # Low in the picture, so the friends it names stay in view above it.
    friends_card = ui("FriendsCard", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -265), size=(980, 240)),
                      [image(CARD, raycast=False)], [
        label("Title", rt((0, 0.5), (1, 1), size=(0, 0)), "Milo and Luna are here!", 64, INK, bold=True),
        label("Line", rt((0, 0), (1, 0.5), size=(0, 0)), "Your garden friends want to play.", 44, "#7a5a3a")],
        active=False)
    P["FriendsCard"] = friends_card

    # Result and menu panels.
    pause_p, pc = card_panel("PausePanel", (760, 700), "Paused")
    py = spaced(700, [120, 120, 120])
    add(pc,
        button("ResumeBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, py[0]), size=(520, 120)), "Resume",
               [click(), ucall(P, "ResumeBtn")], GREEN),
        button("RestartBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, py[1]), size=(520, 120)), "Restart",
               [click(), ucall(P, "RestartBtn")]),
        button("MainMenuBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, py[2]), size=(520, 120)), "Main Menu",
               [click(), ucall(P, "MainMenuBtn")], BLUE))
    pause_p["components"].append({"type": "PanelAnimator", "onShown": [ucall(P, "PauseAdsAfterTransition")]})
    P["PausePanel"] = pause_p

    win_coin = label("WinCoinText", rt((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)), "0", 60, INK, "middleLeft", True)
    win_gem = label("WinGemText", rt((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)), "0", 60, INK, "middleLeft", True)
    P["WinCoinText"], P["WinGemText"] = win_coin, win_gem
    next_y = spaced(WIN_H, [150, 100, 110, 120, 100], top=70)[3]
    cat_next = button("NextBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, next_y), size=(560, 120)), "Next Level",
                      [click(), ucall(P, "NextBtn")], GREEN, active=False)
    # On the panel, not the card; the card is centred on the panel, so the same height lines up.
    maid_next = button("MaidNextBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, next_y), size=(560, 120)), "Next Level",
                       [click(), ucall(P, "NextBtn")], GREEN, active=False)
    P["CatNextBtn"], P["MaidNextBtn"] = cat_next, maid_next
    # The level-complete card, top to bottom: the ribbon with the title across its top edge,
    # three stars, the coin and gem rows, then the buttons, spaced evenly.
    wy = spaced(WIN_H, [150, 100, 110, 120, 100], top=70)
    ribbon = ui("Ribbon", rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, -10), (760, 120)), [], [
        ui("TailLeft", rt((0, 0.5), (0, 0.5), (0.5, 0.5), (-20, -34), (150, 90)), [image("#b9483b", "rounded", False)]),
        ui("TailRight", rt((1, 0.5), (1, 0.5), (0.5, 0.5), (20, -34), (150, 90)), [image("#b9483b", "rounded", False)]),
        ui("Band", fill_rt(), [image("#e86a5a", "rounded", False)]),
        label("Title", rt((0, 0), (1, 1), size=(-40, 0)), "Level Complete!", 70, "#ffffff", bold=True)])

    def star(i, x, y, size):
        return ui("Star%d" % i, rt((0.5, 0.5), (0.5, 0.5), pos=(x, y), size=(size, size)), [], [
            ui("Shadow", rt((0, 0), (1, 1), pos=(0, -6), size=(8, 8)), [image("#c98416", "star", False)]),
            ui("Face", fill_rt(), [image("#ffc93c", "star", False)])])

    def reward_row(name, x, icon_color, icon_sprite, value_text):
        return ui(name, rt((0.5, 0.5), (0.5, 0.5), pos=(x, wy[1]), size=(320, 100)),
                  [image("#f6e3c3", "pill", False)], [
                      ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (18, 0), (70, 70)),
                         [image(icon_color, icon_sprite, False)]), value_text])

    win_card = ui("Card", rt((0.5, 0.5), (0.5, 0.5), size=(900, WIN_H)), [image(CARD, "rounded")], [
        ribbon,
        ui("Stars", rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, wy[0]), (460, 150)), [],
           [star(i, x, y, s) for i, (x, y, s) in enumerate([(-150, -12, 120), (0, 8, 150), (150, -12, 120)])]),
        reward_row("CoinsRow", -180, "#ffcf3f", "circle", win_coin),
        reward_row("GemsRow", 180, "#6fd3ff", "rounded", win_gem),
        button("DoubleCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, wy[2]), size=(560, 110)), "x2 Coins (video)",
               [click(), ucall(P, "WatchVideoDoubleCoins")], "#b36ad6", 44),
        cat_next,
        button("RestartBtn", rt((0.5, 0.5), (0.5, 0.5), (1, 0.5), (-10, wy[4]), (270, 100)), "Replay",
               [click(), ucall(P, "RestartBtn")], ACCENT, 42),
        button("HomeBtn", rt((0.5, 0.5), (0.5, 0.5), (0, 0.5), (10, wy[4]), (270, 100)), "Home",
               [click(), ucall(P, "MainMenuBtn")], BLUE, 42)])
    cat_badge = ui("CatBadge", rt((0.5, 0.5), (0.5, 0.5), pos=(-450, wy[0]), size=(150, 150)),
                   [image("#f2a541", "circle", False)],
                   [label("Paw", fill_rt(), "Cat", 44, "#ffffff", bold=True)], active=False)
    maid_badge = ui("MaidBadge", rt((0.5, 0.5), (0.5, 0.5), pos=(-450, wy[0]), size=(150, 150)),
                    [image(BLUE, "circle", False)],
                    [label("Broom", fill_rt(), "Maid", 40, "#ffffff", bold=True)], active=False)
    win = ui("LevelCompletePanel", fill_rt(), [image(DIM),
                                               {"type": "PanelAnimator", "duration": 0.3,
                                                "onShown": [ucall(P, "LevelCompleteAdsAfterTransition")]}], [
        win_card, cat_badge, maid_badge, maid_next], active=False)
    P["LevelCompletePanel"] = win
    P["CatBadge"] = cat_badge
    P["MaidBadge"] = maid_badge

    fail, fc = card_panel("LevelFailed", (820, 760), "Level Failed", "#c0463a")
    fy = spaced(760, [90, 120, 100, 110])
    customize = button("CustomizeBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, fy[3]), size=(520, 110)), "Customize Cat",
                       [click(), ucall(P, "OnCustomizationBtnClick")], "#b36ad6", 44)
    P["CustomizationButton"] = customize
    lose = label("ScoreLoseText", rt((0.5, 0.5), (0.5, 0.5), pos=(0, fy[0]), size=(700, 90)),
                 "Better luck next time!", 44, "#7a5a3a")
    P["ScoreLoseText"] = lose
    add(fc, lose,
        button("RestartBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, fy[1]), size=(520, 120)), "Try Again",
               [click(), ucall(P, "RestartBtn")], GREEN),
        button("MainMenuBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, fy[2]), size=(520, 100)), "Main Menu",
               [click(), ucall(P, "MainMenuBtn")], BLUE, 44),
        customize)
    fail["components"].append({"type": "PanelAnimator", "duration": 0.3,
                               "onShown": [ucall(P, "LevelFailAdsAfterTransition")]})
    P["LevelFailed"] = fail

    wv, wc = card_panel("WatchVideoPanel", (860, 640), "Time's up!", "#c0463a")
    vy = spaced(640, [120, 120, 100])
    add(wc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, vy[0]), size=(760, 120)),
              "Watch a short video for 40 more seconds?", 46, INK),
        button("WatchVideoBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, vy[1]), size=(560, 120)), "Watch Video",
               [click(), ucall(P, "WatchVideo")], GREEN),
        button("NoThanksBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, vy[2]), size=(420, 100)), "No Thanks",
               [click(), ucall(P, "NoThanks")], "#a89a8a", 44))
    P["WatchVideoPanel"] = wv

    hp, hc = card_panel("HintPanel", (860, 700), "Need a hint?")
    hy = spaced(700, [100, 120, 110])
    add(hc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, hy[0]), size=(760, 100)), "A hint costs 100 coins.", 46, INK),
        button("BuyHintBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, hy[1]), size=(560, 120)), "Hint - 100 coins",
               [click(), ucall(P, "PurcahseHint", 100)], GREEN),
        button("GetCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, hy[2]), size=(560, 110)), "Get Coins",
               [click(), ucall(P, "OpenShopPanel")], ACCENT, 44),
        button("CloseBtn", rt((1, 1), (1, 1), (0.5, 0.5), (-20, -20), (90, 90)), "X",
               [click(), ucall(P, "CloseHintPanel")], RED, 44))
    P["HintPanel"] = hp

    sh, shc = card_panel("ShowHintPanel", (940, 620), "Hint")
    add(shc,
        label("HintText", rt((0, 0), (1, 1), pos=(0, 10), size=(-100, -260)),
              "Follow the yellow beacon: it marks your next task. Keep out of the yellow cone in front of "
              "the owner - that is what they can see.", 44, INK),
        button("GotItBtn", rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 40), (420, 110)), "Got it!",
               [click(), ucall(P, "CloseHint")], GREEN))
    P["ShowHintPanel"] = sh

    sp, spc = card_panel("ShopPanel", (900, 680), "Coin Shop")
    sy = spaced(680, [100, 120, 100])
    add(spc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, sy[0]), size=(780, 100)),
              "Watch a video to earn 50 coins and 50 gems.", 44, INK),
        button("WatchForCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, sy[1]), size=(560, 120)), "Watch Video",
               [click(), ucall(P, "WatchVideo")], GREEN),
        button("BackBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, sy[2]), size=(420, 100)), "Back",
               [click(), ucall(P, "CloseShopPanel")], "#a89a8a", 44))
    P["ShopPanel"] = sp

    P["PlayHud"] = [coins, gems, timer, objective, pause, hint, guide]
    add(hud, coins, gems, timer, objective, pause, hint, guide, door_locked, jump_text, aggr, trig, bars, skip_cut,
        render_panel, friends_card, start_panel, pause_p, win, fail, wv, hp, sh, sp, coin_fly)
    return hud


def round_btn(name, pos, size, caption, color, comps, active=True, fs=40):
    """A round on-screen button at POS from the bottom-right corner."""
    return ui(name, rt((1, 0), (1, 0), (0.5, 0.5), pos, (size, size)), [image(color, "circle")] + comps, [
        label("Label", fill_rt(), caption, fs, "#ffffff", bold=True)], active=active)


def touch_controls(players, active=True, pad_children=None):
    """The stick, the look pad, the run and jump buttons and the stamina bar (with its fill) of
    the character's canvas, as a dict; RUN drives PLAYERS' run operation."""
    knob = ui("Knob", rt((0.5, 0.5), (0.5, 0.5), size=(150, 150)), [image([1, 1, 1, 0.85], "circle", False)])
    stick = ui("Joystick", rt((0, 0), (0, 0), (0.5, 0.5), (270, 270), (340, 340)), [
        image([1, 1, 1, 0.35], "ring"),
        {"type": "VirtualJoystick", "handle": r(knob), "deadZone": 0.1}], [knob])
    pad = ui("LookPad", rt((0.38, 0), (1, 0.8), size=(0, 0)), [
        image([1, 1, 1, 0.0]), {"type": "TouchTrackPad", "unitsPerPixel": 0.1, "smoothing": 0.5}], pad_children,
        active=None if active else False)
    off = None if active else False
    run = round_btn("RunButton", (-420, 150), 170, "RUN", [0.95, 0.55, 0.25, 0.85], [
        # The button calls the run operation only: holding the run key as well would let a run
        # go on past an empty stamina bar.
        {"type": "OnScreenButton",
         "onDown": [mcall(p, "RunTrue") for p in players],
         "onUp": [mcall(p, "RunFalse") for p in players]}], active=active)
    jump = round_btn("JumpButton", (-170, 190), 210, "JUMP", [0.35, 0.7, 0.35, 0.85], [
        {"type": "OnScreenButton", "keyCode": 32}], fs=44, active=active)
    fill = ui("Fill", rt((0, 0), (1, 1), size=(-10, -10)), [image("#7fd36b", "pill", False, "horizontal", 1)])
    stamina = ui("StaminaBar", rt((1, 0), (1, 0), (0.5, 0.5), (-420, 265), (220, 34)),
                 [image([0.1, 0.08, 0.06, 0.7], "pill", False)], [fill], active=off)
    return dict(stick=stick, pad=pad, run=run, jump=jump, stamina=stamina, fill=fill)


def build_player_canvas(P, players):
    c = touch_controls(players)
    stick, pad, run, jump, stamina, fill = c["stick"], c["pad"], c["run"], c["jump"], c["stamina"], c["fill"]
    P["joyStick"] = stick
    click = ucall(P, "GenericBtnClick")
    interact = round_btn("InteractButton", (-190, 450), 170, "PAW", [0.3, 0.55, 0.85, 0.9],
                         [{"type": "Button", "onClick": [click]}], active=False)
    drop = round_btn("DropButton", (-430, 380), 150, "DROP", [0.8, 0.35, 0.3, 0.9],
                     [{"type": "Button", "onClick": [click]}], active=False, fs=36)
    P["StaminaFillImage"] = fill
    item = round_btn("ItemButton", (-640, 150), 150, "TAKE", [0.55, 0.4, 0.8, 0.9],
                     [{"type": "Button", "onClick": [click, ucall(P, "InteracableItems")]}],
                     active=False, fs=34)
    taken = round_btn("ItemTaken", (-640, 150), 150, "OK", [0.45, 0.75, 0.45, 0.9], [], active=False)
    P["ActiveItems"], P["DeActiveItem"] = item, taken
    P["InteractButton"], P["DropButton"] = interact, drop
    controls = ui("Controls", fill_rt(), [], [stick, pad, run, jump, interact, drop, stamina, item, taken])
    pc = obj("PlayerCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 5}], children=[controls],
             active=False)
    P["PlayerCanvas"] = pc
    return pc



def add_ui_manager(P, hud):
    """The UIManager on the HUD canvas, once the HUD and the player canvas are built."""
    fields = {"Gdata": "data/game_data.json"}
    for name in ["LevelCompletePanel", "PausePanel", "LevelFailed", "WatchVideoPanel", "HintPanel", "ShowHintPanel",
                 "ShopPanel", "GameplayObjectivePanel", "GameplayObjectiveText", "RenderPanel", "SkipCutCamButton",
                 "SkipBtn", "InteractButton", "DropButton", "DoorLockedText", "JumpText", "joyStick", "CoinText",
                 "GemText", "TimeText", "WinCoinText", "WinGemText", "CutSceneBars", "CoinFlyIn", "CatNextBtn",
                 "MaidNextBtn"]:
        fields[name] = r(P[name])
    fields["PlayHud"] = [r(o) for o in P["PlayHud"]]
    fields.update(TempCoins=0, TempGems=0)
    for name in ["ActiveItems", "DeActiveItem", "Objectivepennel", "InfoBtn", "StartObjectivePanel",
                 "StaminaFillImage", "HintBtn", "CustomizationButton", "AGGGRR_DoorLockedText", "TriggerText",
                 "StartObjectiveText", "ScoreLoseText"]:
        fields[name] = r(P[name])
    hud["components"].append(dict(type="UIManager", **fields))
