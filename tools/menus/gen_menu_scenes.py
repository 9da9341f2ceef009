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
    gems, gem_num = ui.balance_pill("Gems", ui.gem_icon((-110, 0), 64), (1, 1), (-360, -36))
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

    play = button("PlayButton", "PLAY", h, [call(h, "OnPlayButtonClick")], pos=(0, -40), size=(560, 170),
                  color=ui.GREEN, font=84)
    tutorial = button("TutorialButton", "How to play", h, [call(h, "OnTutorialButtonClick")], pos=(0, -220),
                      size=(440, 110), color=ui.ORANGE, font=44)
    rewards = obj("Rewards", [rect((0.5, 0), (0, 60), (900, 150), (0.5, 0))], [
        button("SpinWheelButton", "Spin", h, [call(h, "OpenSpinWheelPanel")], (0, 0.5), (135, 0), (270, 130),
               ui.PURPLE, 44, icon=ring_icon("#ffe37a")),
        button("FreeCoinsButton", "Coins", h, [call(h, "OpenWatchVideoPanel")], (0.5, 0.5), (0, 0), (270, 130),
               ui.BLUE, 44, icon=ui.coin_icon((-80, 0), 60)),
        button("DailyRewardButton", "Daily", h, [call(h, "OpenDailyRewardPanel")], (1, 0.5), (-135, 0),
               (270, 130), ui.PINK, 44, icon=calendar_icon()),
    ])
    main = obj("MainPannel", [fill()], [
        label("Title", "HOUSEBOUND", (0.5, 1), (0, -190), (1100, 150), 124, ui.INK),
        label("Tagline", "Sneak. Snack. Escape.", (0.5, 1), (0, -300), (900, 70), 44, "#7a4a2a", bold=False),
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
    spin_btn = button("SpinButton", "Spin", h, [call(h, "RewardNotBuilt", "spin wheel")], (0.5, 0), (-180, 80),
                      (380, 110), ui.GREEN)
    watch_spin = button("WatchToSpinButton", "Watch to spin", h, [call(h, "RewardNotBuilt", "spin video")],
                        (0.5, 0), (-180, 80), (340, 110), ui.BLUE, 34, active=False)
    spin = card("SpinWheelPanel", (900, 860), "Lucky Spin", [
        wheel(), spin_btn, watch_spin,
        button("CloseButton", "Close", h, [call(h, "CloseSpinWheelPanel")], (0.5, 0), (180, 80), (320, 110),
               ui.GREY),
    ])
    gold = card("SpinWheelCongratulationGoldPanel", (700, 420), "You won coins!", [])
    gem = card("SpinWheelCongratulationGemPanel", (700, 420), "You won gems!", [])
    video = card("WatchVideoPanel", (900, 620), "Free Coins", [
        ui.coin_icon((0, 70), 170),
        label("Offer", "Watch a short video for 500 coins", (0.5, 0.5), (0, -70), (780, 90), 42, ui.INK),
        button("WatchButton", "Watch", h, [call(h, "RewardNotBuilt", "video")], (0.5, 0), (-180, 80),
               (320, 110), ui.GREEN),
        button("CloseButton", "Later", h, [call(h, "CloseWatchVideoPanel")], (0.5, 0), (180, 80), (320, 110),
               ui.GREY),
    ])
    video_done = card("WatchVideoCongratulationPanel", (700, 420), "500 coins!", [])
    daily = card("DailyRewardPanel", (940, 700), "Daily Reward", [
        obj("Calendar", [rect((0.5, 0.5), (0, 30), (860, 360))], day_tiles(), active=False),
        button("ClaimButton", "Claim", h, [call(h, "RewardNotBuilt", "daily")], (0.5, 0), (-180, 80),
               (320, 110), ui.GREEN),
        button("CloseButton", "Close", h, [call(h, "CloseDailyRewardPanel")], (0.5, 0), (180, 80), (320, 110),
               ui.GREY),
    ])

    canvas = ui.canvas([ui.background(), main] + pills +
                       [settings, info, exitp, spin, gold, gem, video, video_done, daily])
    h["components"][0].update({
        "Gdata": GDATA, "Content": ref(main), "ControllsSensitivity": ref(slider),
        "CoinsText": [ref(coin_num)], "GemsText": [ref(gem_num)],
        "MainPannel": ref(main), "InfoPannel": ref(info), "SettingPanel": ref(settings), "ExitPanel": ref(exitp),
        "DailyRewardPanel": ref(daily), "SpinWheelPanel": ref(spin), "SpinWheelCongratulationGoldPanel": ref(gold),
        "SpinWheelCongratulationGemPanel": ref(gem), "WatchVideoPanel": ref(video),
        "WatchVideoCongratulationPanel": ref(video_done), "SpinButton": ref(spin_btn),
        "WatchToSpinButton": ref(watch_spin), "EffectsButton": ref(effects), "MusicButton": ref(music),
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


def wheel():
    colors = ["#f5c542", "#e8608a", "#3fc6d9", "#4cb050", "#8a5cd6", "#f2a541", "#3d8fd6", "#e04848"]
    prizes = ["50", "10", "50", "100", "500", "200", "10", "500"]
    import math
    pieces = []
    for i, (c, p) in enumerate(zip(colors, prizes)):
        a = math.radians(90 - i * 45)
        pieces.append(obj("Piece%d" % i, [rect((0.5, 0.5), (math.cos(a) * 150, math.sin(a) * 150), (110, 110)),
                                          image(c, "circle")], [obj("Prize", [fill(), text(p, 34, "#ffffff")])]))
    return obj("Wheel", [rect((0.5, 0.5), (0, 40), (460, 460)), image("#ffffff", "circle")], [
        obj("Rim", [fill(), image(ui.ORANGE, "ring")]),
        *pieces,
        obj("Hub", [rect((0.5, 0.5), (0, 0), (90, 90)), image(ui.INK, "circle")]),
    ])


def day_tiles():
    tiles = []
    for d in range(7):
        x = -330 + (d % 4) * 220 if d < 4 else -220 + (d - 4) * 220
        y = 90 if d < 4 else -90
        tiles.append(obj("Day%d" % (d + 1), [rect((0.5, 0.5), (x, y), (190, 160)), image("#ffe2b8", "rounded")], [
            label("Name", "Day %d" % (d + 1), (0.5, 1), (0, -26), (180, 44), 32, ui.INK),
            ui.coin_icon((0, -4), 54),
            label("Amount", str(100 * (d + 1)), (0.5, 0), (0, 26), (180, 40), 30, "#7a4a2a"),
        ]))
    return tiles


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


if __name__ == "__main__":
    main_menu()
