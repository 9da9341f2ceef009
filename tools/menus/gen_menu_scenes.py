#!/usr/bin/env python3
"""Writes the menu scenes (content/scenes/MainMenu.json, ModeSelection.json, LevelSelection.json,
PlayerCustomization.json) from the layouts below. Run from the repository root:
    python3 tools/menus/gen_menu_scenes.py
The controllers' field and method names are checked by the scene loader when the game loads them."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import ui  # noqa: E402
from ui import obj, ref, rect, fill, image, text, call, label, button, card  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
GDATA = "data/game_data.json"


def top_balances():
    coins, coin_num = ui.balance_pill("Coins", ui.coin_icon((-110, 0), 64), (1, 1), (-40, -36))
    gems, gem_num = ui.balance_pill("Gems", ui.gem_icon((-110, 0), 64), (1, 1), (-40, -140))
    return [coins, gems], coin_num, gem_num


def round_button(name, handler, calls, pos, icon_children, color=ui.BLUE, anchor=(0, 1)):
    b = button(name, "", handler, calls, anchor, pos, (120, 120), color, sprite="circle")
    b["children"].extend(icon_children)
    return b


def gear():
    return [obj("Gear", [rect((0.5, 0.5), (0, 0), (72, 72)), image("#ffffff", "ring")]),
            obj("Hub", [rect((0.5, 0.5), (0, 0), (28, 28)), image("#ffffff", "circle")])]


def letter(ch, font=70):
    return [obj("Glyph", [fill(), text(ch, font, "#ffffff")])]


def power():
    return [obj("Ring", [rect((0.5, 0.5), (0, -4), (66, 66)), image("#ffffff", "ring")]),
            obj("Gap", [rect((0.5, 0.5), (0, 26), (26, 30)), image(ui.PINK, "white")]),
            obj("Bar", [rect((0.5, 0.5), (0, 22), (12, 46)), image("#ffffff", "rounded")])]


def write(name, objects):
    path = os.path.join(ROOT, "content", "scenes", name + ".json")
    with open(path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


# Main menu -----------------------------------------------------------------------------------------

def main_menu():
    ui.ids.n = 100
    clips, ctrl = ui.scene_base("MainMenuHandler", {})
    h = ctrl
    pills, coin_num, gem_num = top_balances()

    play = button("PlayButton", "PLAY", h, [call(h, "OnPlayButtonClick")], pos=(0, 10), size=(560, 170),
                  color=ui.GREEN, font=84)
    tutorial = button("TutorialButton", "How to play", h, [call(h, "OnTutorialButtonClick")], pos=(0, -160),
                      size=(440, 110), color=ui.ORANGE, font=44)
    rewards = obj("Rewards", [rect((0.5, 0), (0, 140), (900, 150), (0.5, 0))], [
        button("SpinWheelButton", "Spin", h, [call(h, "OpenSpinWheelPanel")], (0, 0.5), (135, 0), (270, 130),
               ui.PURPLE, 44, icon=ring_icon("#ffe37a")),
        button("FreeCoinsButton", "Coins", h, [call(h, "OpenWatchVideoPanel")], (0.5, 0.5), (0, 0), (270, 130),
               ui.BLUE, 44, icon=ui.coin_icon((-80, 0), 60)),
        button("DailyRewardButton", "Daily", h, [call(h, "OpenDailyRewardPanel")], (1, 0.5), (-135, 0),
               (270, 130), ui.PINK, 44, icon=calendar_icon()),
    ])
    main = obj("MainPannel", [fill()], [
        label("Title", "HOUSEBOUND", (0.5, 1), (0, -270), (940, 150), 104, ui.INK),
        label("Tagline", "Sneak. Snack. Escape.", (0.5, 1), (0, -370), (900, 70), 44, "#7a4a2a", bold=False),
        play, tutorial, rewards,
        round_button("SettingsButton", h, [call(h, "OpenSettingsPanel")], (100, -96), gear()),
        round_button("InfoButton", h, [call(h, "OpenInfoPanel")], (240, -96), letter("i"), ui.ORANGE),
        round_button("ExitButton", h, [call(h, "OpenExitPanel")], (380, -96), power(), ui.PINK),
    ])

    settings, quality_markers, slider, music, effects, music_state, effects_state = settings_panel(h)
    info = card("InfoPannel", (900, 640), "How to play", [
        label("Body", "Pick a mode and a level, then sneak through the house and finish every task before "
              "the clock runs out. Stay out of the owner's sight: if you are caught, the level is lost. "
              "Spend your coins on new looks for your cat.", (0.5, 0.5), (0, 10), (780, 330), 38, ui.INK,
              "middleCenter", False),
        button("CloseButton", "Got it", h, [call(h, "CloseInfoPanel")], (0.5, 0), (0, 90), (340, 110), ui.GREEN),
    ])
    exitp = card("ExitPanel", (860, 520), "Leave?", [
        label("Question", "Leave the house already?", (0.5, 0.5), (0, 40), (760, 120), 48, ui.INK),
        button("YesButton", "Yes", h, [call(h, "yesBtn")], (0.5, 0), (-190, 90), (320, 110), ui.PINK),
        button("NoButton", "No", h, [call(h, "NoBtn")], (0.5, 0), (190, 90), (320, 110), ui.GREEN),
    ])
    spin, spin_btn, watch_spin = spin_panel(h)
    gold, gold_prize = prize_card("SpinWheelCongratulationGoldPanel", "You won coins!",
                                  ui.coin_icon((0, 40), 150), h, "CloseSpinWheelCongratulationGoldPanel")
    gem, gem_prize = prize_card("SpinWheelCongratulationGemPanel", "You won gems!",
                                ui.gem_icon((0, 40), 150), h, "CloseSpinWheelCongratulationGemPanel")
    spin["components"].append({"type": "SpinWheelManager", "UiSpinButton": ref(spin_btn),
                               "UiSpinButtonText": ref(spin_btn["children"][-1]),
                               "_pickerWheel": ref(find(spin, "Wheel")),
                               "GoldPrizeText": ref(gold_prize), "GemPrizeText": ref(gem_prize)})
    video = card("WatchVideoPanel", (900, 620), "Free Coins", [
        ui.coin_icon((0, 45), 170),
        label("Offer", "Watch a video for 500 coins", (0.5, 0.5), (0, -92), (800, 80), 42, ui.INK),
        button("WatchButton", "Watch", h, [call(h, "WatchVideoToEarnCoinFromMainPanel")], (0.5, 0), (-180, 80),
               (320, 110), ui.GREEN),
        button("CloseButton", "Later", h, [call(h, "CloseWatchVideoPanel")], (0.5, 0), (180, 80), (320, 110),
               ui.GREY),
    ])
    video_done, _ = prize_card("WatchVideoCongratulationPanel", "Free coins!", ui.coin_icon((0, 40), 150), h,
                               "CloseWatchVideoCongratulationPanel", "+500")
    daily, calendar = daily_panel(h)

    canvas = ui.canvas([ui.background(), main] + pills +
                       [settings, info, exitp, spin, gold, gem, video, video_done, daily])
    h["components"][0].update({
        "Gdata": GDATA, "Content": ref(main), "ControllsSensitivity": ref(slider),
        "CoinsText": [ref(coin_num)], "GemsText": [ref(gem_num)],
        "MainPannel": ref(main), "InfoPannel": ref(info), "SettingPanel": ref(settings), "ExitPanel": ref(exitp),
        "DailyRewardPanel": ref(daily), "SpinWheelPanel": ref(spin), "SpinWheelCongratulationGoldPanel": ref(gold),
        "SpinWheelCongratulationGemPanel": ref(gem), "WatchVideoPanel": ref(video),
        "WatchVideoCongratulationPanel": ref(video_done), "SpinButton": ref(spin_btn),
        "WatchToSpinButton": ref(watch_spin), "Calendar": ref(calendar), "EffectsButton": ref(effects), "MusicButton": ref(music),
        "EffectsStateText": ref(effects_state), "MusicStateText": ref(music_state),
        "EffectButtonEnable": ui.GREEN, "EffectButtonDisable": ui.GREY,
        "SoundButtonEnable": ui.GREEN, "SoundButtonDisable": ui.GREY,
        "QualityButtons": [ref(m) for m in quality_markers],
    })
    write("MainMenu", [clips, ctrl, camera_less(canvas)])


def camera_less(c):
    return c


def ring_icon(color):
    return obj("Wheel", [rect((0.5, 0.5), (-80, 0), (62, 62)), image(color, "ring")],
               [obj("Hub", [rect((0.5, 0.5), (0, 0), (22, 22)), image(color, "circle")])])


def calendar_icon():
    return obj("Calendar", [rect((0.5, 0.5), (-80, 0), (60, 60)), image("#ffffff", "rounded")],
               [obj("Top", [rect((0.5, 1), (0, 0), (60, 18), (0.5, 1)), image("#c23a63", "rounded")]),
                obj("Day", [rect((0.5, 0.5), (0, -8), (60, 40)), text("7", 30, "#c23a63")])])


# The spin wheel's pieces, clockwise from the top: the prize each stands for and its weight (its
# chance against the others, out of 100). The prizes follow the menu's prize table by position.
WHEEL_PIECES = [  # (label, amount, gems?, weight, colour)
    ("50", 50, False, 20, "#f5c542"),
    ("10", 10, False, 24, "#e8608a"),
    ("50", 50, True, 6, "#3fc6d9"),
    ("100", 100, False, 16, "#4cb050"),
    ("500", 500, False, 5, "#8a5cd6"),
    ("200", 200, False, 10, "#f2a541"),
    ("10", 10, True, 17, "#3d8fd6"),
    ("500", 500, True, 2, "#e04848"),
]

# The daily calendar's week: (unit, amount).
DAILY_DAYS = [("Coins", 100), ("Coins", 200), ("Gems", 10), ("Coins", 300), ("Coins", 400), ("Gems", 25),
              ("Coins", 1000)]


def find(o, name):
    """The first object called NAME in O's subtree."""
    if o["name"] == name:
        return o
    for c in o.get("children", []):
        hit = find(c, name)
        if hit:
            return hit
    return None


def wheel():
    labels, pieces = [], []
    for i, (text_, amount, gems, weight, color) in enumerate(WHEEL_PIECES):
        icon = (ui.gem_icon if gems else ui.coin_icon)((0, -34), 36)
        labels.append(obj("Label%d" % i, [rect((0.5, 0.5), (0, 0), (110, 90)), text(text_, 40, "#ffffff")],
                          [icon]))
        pieces.append({"label": text_, "amount": amount, "weight": weight, "color": color})
    w = obj("Wheel", [rect((0.5, 0.5), (0, 20), (480, 480)),
                      {"type": "SpinWheel", "raycastTarget": False, "spinDuration": 4, "fullTurns": 5,
                       "pieces": pieces, "labels": None}], [
        obj("Rim", [rect((0.5, 0.5), (0, 0), (500, 500)), image(ui.ORANGE, "ring")]),
        *labels,
        obj("Hub", [rect((0.5, 0.5), (0, 0), (84, 84)), image("#ffffff", "circle")],
            [obj("Dot", [rect((0.5, 0.5), (0, 0), (44, 44)), image(ui.ORANGE, "circle")])]),
    ])
    w["components"][1]["labels"] = [ref(l) for l in labels]
    pointer = obj("Pointer", [rect((0.5, 0.5), (0, 272), (44, 70))], [
        obj("Shadow", [rect((0.5, 0.5), (0, -4), (44, 66)), image("#4a2c1a55", "rounded")]),
        obj("Pin", [rect((0.5, 0.5), (0, 0), (36, 62)), image(ui.INK, "rounded")]),
        obj("Tip", [rect((0.5, 0), (0, -6), (20, 20)), image(ui.INK, "circle")]),
    ])
    return [w, pointer]


def spin_panel(h):
    # Spin (or its video stand-in) and Close: the same size, evenly either side of the middle.
    spin_btn = button("SpinButton", "Spin", h, [], (0.5, 0), (-190, 80), (340, 110), ui.GREEN)
    watch_spin = button("WatchToSpinButton", "Watch to spin", h, [call(h, "WatchVideoToSpin")],
                        (0.5, 0), (-190, 80), (340, 110), ui.BLUE, 34, active=False)
    panel = card("SpinWheelPanel", (900, 900), "Lucky Spin", [
        *wheel(), spin_btn, watch_spin,
        button("CloseButton", "Close", h, [call(h, "CloseSpinWheelPanel")], (0.5, 0), (190, 80), (340, 110),
               ui.GREY),
    ])
    return panel, spin_btn, watch_spin


def prize_card(name, title, icon, h, close, prize=""):
    """A congratulation panel: the prize's picture and amount, and the button that collects it."""
    amount = label("Prize", prize, (0.5, 0.5), (0, -85), (600, 90), 72, ui.INK)
    panel = card(name, (700, 560), title, [
        icon, amount,
        button("CollectButton", "Collect", h, [call(h, close)], (0.5, 0), (0, 70), (340, 110), ui.GREEN),
    ])
    return panel, amount


def day_tile(d, unit, amount):
    picture = "reward_gems" if unit == "Gems" else "reward_coins"
    return obj("Day%d" % (d + 1), [rect((0.5, 0.5), day_position(d), (190, 150))], [
        obj("Today", [rect((0.5, 0.5), (0, 0), (214, 174)), image(ui.GREEN, "rounded")], active=False),
        obj("Face", [fill(), image("#ffe2b8", "rounded")]),
        label("Name", "Day %d" % (d + 1), (0.5, 1), (0, -22), (180, 40), 30, ui.INK),
        obj("Picture", [rect((0.5, 0.5), (0, 0), (56, 56)), image("#ffffff", picture)]),
        label("Amount", str(amount), (0.5, 0), (0, 22), (180, 36), 30, "#7a4a2a"),
        obj("Claimed", [fill(), image("#4a2c1ab0", "rounded")],
            [obj("Check", [fill(), text("\u2713", 84, "#ffffff")])], active=False),
    ])


def day_position(d):
    # Two rows with room between them for the "today" frame, clear of the status line below.
    return (-330 + d * 220, 145) if d < 4 else (-220 + (d - 4) * 220, -29)


def daily_panel(h):
    tiles = [day_tile(d, unit, amount) for d, (unit, amount) in enumerate(DAILY_DAYS)]
    status = label("Status", "", (0.5, 0.5), (0, -148), (820, 50), 36, "#7a4a2a")
    result_picture = obj("RewardPicture", [rect((0.5, 0.5), (-230, -210), (64, 64)), image("#ffffff", "reward_coins")],
                         active=False)
    result_text = obj("RewardText", [rect((0.5, 0.5), (40, -210), (460, 60)), text("", 40, ui.GREEN)],
                      active=False)
    claim = button("ClaimButton", "Claim", h, [], (0.5, 0), (-180, 80), (320, 110), ui.GREEN)
    calendar = obj("Calendar", [rect((0.5, 0.5), (0, 0), (900, 700))],
                   tiles + [status, result_picture, result_text])
    calendar["components"].append({
        "type": "DailyRewardCalendar",
        "days": [{"unit": u, "reward": a, "sprite": "reward_gems" if u == "Gems" else "reward_coins"}
                 for u, a in DAILY_DAYS],
        "dayTiles": [ref(t) for t in tiles], "claimButton": ref(claim), "statusText": ref(status),
        "rewardImage": ref(result_picture), "rewardText": ref(result_text)})
    claim["components"][2]["onClick"].append(call(calendar, "Claim", type_="DailyRewardCalendar"))
    panel = card("DailyRewardPanel", (940, 780), "Daily Reward", [
        calendar, claim,
        button("CloseButton", "Close", h, [call(h, "CloseDailyRewardPanel")], (0.5, 0), (180, 80), (320, 110),
               ui.GREY),
    ])
    return panel, calendar


def settings_panel(h):
    markers, rows = [], []
    for i, name in enumerate(["Low", "Medium", "High"]):
        marker = obj("Selected", [rect((0.5, 0), (0, 14), (36, 12)), image("#ffffff", "rounded")], active=False)
        markers.append(marker)
        rows.append(button("Quality" + name, name, h, [call(h, "QualityButtonClick", i)], (0.5, 0.5),
                           (140 + (i - 1) * 210, 190), (200, 90), ui.BLUE, 38, extra_children=[marker]))
    fill_rect = obj("Fill", [rect((0, 0), (0, 0), (0, 0), (0, 0.5), (1, 1)), image(ui.GREEN, "rounded")])
    fill_area = obj("FillArea", [fill()], [fill_rect])
    handle = obj("Handle", [rect((0, 0.5), (0, 0), (64, 64)), image("#ffffff", "circle")])
    handle_area = obj("HandleArea", [fill()], [handle])
    slider = obj("SensitivitySlider", [rect((0.5, 0.5), (140, 60), (520, 36)), image("#d9c8b4", "rounded", True),
                                       {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                                        "fillRect": ref(fill_rect), "handleRect": ref(handle),
                                        "onValueChanged": [call(h, "GetValueOfSenstivitySlider")]}],
                 [fill_area, handle_area])

    def switch(name, method, y):
        state = obj("State", [fill(), text("On", 40, "#ffffff")])
        b = button(name, "", h, [call(h, method)], (0.5, 0.5), (140, y), (200, 86), "#ffffff", sprite="rounded",
                   extra_children=[state])
        return b, state

    music, music_state = switch("MusicButton", "MusicEnableBtn", -60)
    effects, effects_state = switch("EffectsButton", "EffectsEnableBtn", -170)
    left = (0.5, 0.5)
    panel = card("SettingPanel", (960, 800), "Settings", [
        label("GraphicsLabel", "Graphics", left, (-300, 190), (300, 60), 40, ui.INK, "middleLeft"),
        *rows,
        label("SensitivityLabel", "Look speed", left, (-300, 60), (300, 60), 40, ui.INK, "middleLeft"),
        slider,
        label("MusicLabel", "Music", left, (-300, -60), (300, 60), 40, ui.INK, "middleLeft"), music,
        label("EffectsLabel", "Sounds", left, (-300, -170), (300, 60), 40, ui.INK, "middleLeft"), effects,
        button("PrivacyButton", "Privacy", h, [call(h, "PrivacyPolicyButtonClick")], (0.5, 0), (-200, 70),
               (300, 100), ui.GREY, 38),
        button("CloseButton", "Done", h, [call(h, "CloseSettingPanel")], (0.5, 0), (200, 70), (300, 100), ui.GREEN),
    ])
    return panel, markers, slider, music, effects, music_state, effects_state


# Mode selection ------------------------------------------------------------------------------------

def back_button(h):
    return button("BackButton", "Back", h, [call(h, "BackButtonClick")], (0, 1), (150, -96), (220, 110), ui.GREY, 44)


def maid_face(size=300):
    s = size / 300.0

    def r(p, sz):
        return rect((0.5, 0.5), (p[0] * s, p[1] * s), (sz[0] * s, sz[1] * s))

    return obj("MaidFace", [rect((0.5, 0.5), (0, 40), (size, size))], [
        obj("Hair", [r((0, 20), (300, 290)), image("#5a3620", "circle")]),
        obj("Face", [r((0, -10), (240, 240)), image("#f6d2b0", "circle")]),
        obj("Cap", [r((0, 110), (200, 60)), image("#ffffff", "rounded")]),
        obj("EyeL", [r((-50, 0), (34, 40)), image("#2b2b2b", "circle")]),
        obj("EyeR", [r((50, 0), (34, 40)), image("#2b2b2b", "circle")]),
        obj("CheekL", [r((-80, -50), (44, 30)), image("#f3a7b5", "circle")]),
        obj("CheekR", [r((80, -50), (44, 30)), image("#f3a7b5", "circle")]),
        obj("Smile", [r((0, -70), (70, 16)), image("#c0504d", "rounded")]),
    ])


def mode_card(h, name, title, note, mode, x, color, picture_children):
    b = button(name, "", h, [call(h, "SelectMode", mode)], (0.5, 0.5), (x, -60), (440, 600), color, sprite="rounded",
               shine=False)
    b["children"].extend(picture_children + [
        label("Title", title, (0.5, 0), (0, 140), (400, 80), 60, "#ffffff"),
        label("Note", note, (0.5, 0), (0, 75), (400, 50), 36, "#fff3dd", bold=False),
    ])
    return b


def mode_selection():
    ui.ids.n = 100
    clips, ctrl = ui.scene_base("ModeSelectionHandler", {})
    h = ctrl
    eyes_open = ui.cat_face("CatEyeOpen", True, 300, "#c98a4b", pos=(0, 80))
    eyes_shut = ui.cat_face("CatEyeClose", False, 300, "#c98a4b", active=False, pos=(0, 80))
    cat = mode_card(h, "CatModeButton", "Cat Mode", "20 levels of mischief", 0, -240, ui.ORANGE,
                    [eyes_open, eyes_shut])
    maid = mode_card(h, "MaidModeButton", "Maid Mode", "5 days on the job", 1, 240, ui.BLUE, [maid_face(260)])
    canvas = ui.canvas([ui.background(), label("Title", "Who are you today?", (0.5, 1), (0, -110), (1000, 120), 80),
                        cat, maid, back_button(h)])
    h["components"][0].update({"CatEyeOpen": ref(eyes_open), "CatEyeClose": ref(eyes_shut)})
    write("ModeSelection", [clips, ctrl, canvas])


# Level selection -----------------------------------------------------------------------------------

FURS = ["#8a8a8a", "#c98a4b", "#3b3b3b", "#e8e0d0", "#d9a066"]


def level_button(h, i, color):
    rest = ui.cat_face("Rest", True, 96, FURS[i % len(FURS)], active=False)
    alt = ui.cat_face("Blink", False, 96, FURS[i % len(FURS)], active=False)
    # Above the level's number, which still shows (dimmed) under the lock.
    padlock = obj("Padlock", [rect((0.5, 0.5), (0, 28), (60, 78))], [
        obj("Shackle", [rect((0.5, 1), (0, 0), (46, 46), (0.5, 1)), image("#f0e6d8", "ring")]),
        obj("Body", [rect((0.5, 0), (0, 0), (60, 46), (0.5, 0)), image("#f0e6d8", "rounded")]),
    ])
    lock = obj("Lock", [fill(), image("#3a2a1ed0", "rounded", True),
                        {"type": "Button", "onClick": [call(h, "LockedLevelClick")]}], [padlock])
    b = button("Level%d" % (i + 1), "", h, [call(h, "SelectLevel", i)], (0.5, 1), (0, 0), (170, 170), color, shine=False)
    number = label("Number", str(i + 1), (0.5, 0), (0, 26), (160, 50), 42, "#ffffff")
    # The lock overlay is the button's third child: the level screen hides it on open levels.
    b["children"] = [number, obj("Picture", [rect((0.5, 0.5), (0, 22), (100, 100))], [rest, alt]), lock] + b["children"]
    return b, rest, alt


def level_list(h, name, title, count, color, active):
    buttons, rests, alts = [], [], []
    cols = 5
    for i in range(count):
        b, rest, alt = level_button(h, i, color)
        b["components"][0]["anchoredPosition"] = [(i % cols - (cols - 1) / 2) * 190, -95 - (i // cols) * 190]
        buttons.append(b)
        rests.append(rest)
        alts.append(alt)
    rows = (count + cols - 1) // cols
    content = obj("Content", [rect((0.5, 1), (0, 0), (950, rows * 190), (0.5, 1))], buttons)
    view = obj("Viewport", [rect((0.5, 1), (0, -230), (980, 780), (0.5, 1)), image("#ffffff00", "white", True),
                            {"type": "ScrollRect", "content": ref(content)}], [content])
    root = obj(name, [fill()], [label("Title", title, (0.5, 1), (0, -110), (900, 120), 80), view], active=active)
    record = {"Root": ref(root), "Content": ref(content), "LevelButton": [ref(b) for b in buttons],
              "ImageAnim_1": [ref(r) for r in rests], "ImageAnim_2": [ref(a) for a in alts]}
    return root, record


def level_selection():
    ui.ids.n = 100
    clips, ctrl = ui.scene_base("LevelSelectionHandler", {})
    h = ctrl
    cat_root, cat = level_list(h, "CatLevels", "Cat Mode", 20, ui.ORANGE, True)
    maid_root, maid = level_list(h, "MaidLevels", "Maid Mode", 5, ui.BLUE, False)
    canvas = ui.canvas([ui.background(), cat_root, maid_root, back_button(h)])
    h["components"][0].update({"Gdata": GDATA, "CatLevels": cat, "MaidLevels": maid})
    write("LevelSelection", [clips, ctrl, canvas])


# The cat shop -------------------------------------------------------------------------------------

ITEM_COUNT = 6  # items per category on the cat template, item 0 included
SKINS = ["cat_tabby", "cat_black", "cat_white", "cat_ginger", "cat_calico", "cat_grey"]


def shop_cat():
    """The shop's cat: the game's cat, whose items (item 0, nothing, and five looks per category)
    the shop shows one at a time."""
    cats = {}
    overrides = {}
    for path in ("Body/Head/Glasses", "Body/Head/Hat", "Body/Collar"):
        ids = []
        for n in range(ITEM_COUNT):
            i = ui.ids.next()
            overrides["%s/Item%d" % (path, n)] = {"id": i}
            ids.append(i)
        cats[path] = [{"ref": i} for i in ids]
    overrides["GuidanceArrow"] = {"active": False}
    cat = {"id": ui.ids.next(), "name": "ShopCat", "layer": "Default", "position": [0, 0, 0], "rotation": [0, 200, 0],
           "template": "templates/characters/cat.json", "overrides": overrides}
    return cat, cats


def shop_scene_objects():
    cam = {"id": ui.ids.next(), "name": "ShopCamera", "tag": "MainCamera", "position": [0, 0.62, -2.4],
           "rotation": [4, 0, 0], "components": [{"type": "Camera", "fieldOfView": 32, "fitAspect": 1.2, "nearClipPlane": 0.05,
                                                    "farClipPlane": 30, "clearColor": "#ffd49a"}]}
    sun = {"id": ui.ids.next(), "name": "Sun", "rotation": [50, -30, 0], "components": [
        {"type": "Light", "color": "#fff0d8", "intensity": 1.1, "ambientColor": [0.55, 0.5, 0.5, 1],
         "castShadows": True, "shadowDistance": 6, "shadowStrength": 0.5}]}
    floor = {"id": ui.ids.next(), "name": "Floor", "position": [0, -0.01, 2], "scale": [3, 1, 3], "components": [
        {"type": "MeshRenderer", "primitive": "plane", "material": {"color": "#f7a86b"}}]}
    stand = {"id": ui.ids.next(), "name": "Stand", "position": [0, -0.005, 0], "scale": [0.9, 0.01, 0.9],
             "components": [{"type": "MeshRenderer", "primitive": "cylinder", "material": {"color": "#fff6ea"}}]}
    return [cam, sun, floor, stand]


def player_customization():
    ui.ids.n = 100
    clips, ctrl = ui.scene_base("PlayerSelectionHandler", {})
    h = ctrl
    cat, items = shop_cat()
    maid = {"id": ui.ids.next(), "name": "ShopMaid", "layer": "Default", "active": False, "position": [0, 0, 0.3],
            "rotation": [0, 200, 0], "scale": [0.55, 0.55, 0.55], "template": "templates/characters/maid.json"}
    pills, coin_num, gem_num = top_balances()

    tabs, tab_images = [], []
    for i, name in enumerate(["Skin", "Collar", "Glasses", "Hat"]):
        t = button(name + "Button", name, h, [call(h, "CustomizeBtnCLick", name)], (0.5, 1),
                   (-345 + i * 230, -300), (210, 96), "#ffffff", 40, caption_color=ui.INK)
        tabs.append(t)
    tab_row = obj("Categories", [rect((0.5, 1), (0, 0), (0, 0), anchor_max=(0.5, 1))], tabs)
    turntable = obj("Turntable", [rect((0.5, 0.5), (0, -20), (620, 480)), image("#ffffff00", "white", True),
                                  {"type": "ModelTurntable", "Target": ref(cat), "OtherTarget": ref(maid)}])
    prev = button("PreviousButton", "<", h, [call(h, "PreviousBtnClick")], (0.5, 0.5), (-400, -20), (130, 130),
                  ui.BLUE, 72, sprite="circle", active=False)
    nxt = button("NextButton", ">", h, [call(h, "NextBtnClick")], (0.5, 0.5), (400, -20), (130, 130), ui.BLUE, 72,
                 sprite="circle")
    price = obj("Price", [rect((0, 0), (40, 0), (-80, 0), anchor_max=(1, 1)), text("0", 52, "#ffffff")])
    # The buying and wearing buttons stand at the lower right, clear of the cat on its stand.
    purchase = button("PurchaseButton", "", h, [call(h, "PurchaseBtnClick")], (1, 0), (-250, 140), (380, 120),
                      ui.ORANGE, icon=ui.coin_icon((-130, 0), 66), active=False, extra_children=[price])
    select = button("SelectButton", "Wear it", h, [call(h, "SelectBtnClick")], (1, 0), (-250, 140), (380, 120),
                    ui.GREEN, 52)
    letsgo = button("LetsGoButton", "Let's go!", h, [call(h, "LetsGoButtonClick")], (1, 0), (-250, 140), (420, 130),
                    ui.GREEN, 58, active=False)
    warning = obj("WarningText", [rect((1, 0), (-250, 280), (560, 80)), image("#c0392bdd", "rounded"),
                                  {"type": "HideAfter", "seconds": 2}],
                  [obj("Label", [fill(), text("Not enough coins", 42, "#ffffff")])], active=False)
    cat_btn = button("CatButton", "Cat", h, [call(h, "OnCatBtnClick")], (0, 0.5), (120, 70), (180, 90), ui.ORANGE, 40)
    maid_btn = button("MaidButton", "Maid", h, [call(h, "OnMaidBtnClick")], (0, 0.5), (120, -50), (180, 90),
                      ui.BLUE, 40)
    canvas = ui.canvas([turntable, tab_row, prev, nxt, purchase, select, letsgo, warning, cat_btn, maid_btn,
                        back_button(h)] + pills)
    h["components"][0].update({
        "Gdata": GDATA,
        "CatPlayer": {"Player": ref(cat), "Glasses": items["Body/Head/Glasses"], "hat": items["Body/Head/Hat"],
                      "Collars": items["Body/Collar"], "SkinTexture": SKINS, "SkinMaterial": ref(cat),
                      "CustomizButtons": [ref(t) for t in tabs]},
        "MaidPlayer": {"Player": ref(maid)},
        "NextButton": ref(nxt), "PreviousButton": ref(prev), "SelectButton": ref(select),
        "PurchaseButton": ref(purchase), "LetsGoButton": ref(letsgo), "CoinText": ref(coin_num),
        "GemText": ref(gem_num), "PurchaseText": ref(price), "WarningText": ref(warning),
        "ButtonImages": [ref(t) for t in tabs],
    })
    write("PlayerCustomization", [clips, ctrl] + shop_scene_objects() + [cat, maid, canvas])


if __name__ == "__main__":
    main_menu()
    mode_selection()
    level_selection()
    player_customization()
