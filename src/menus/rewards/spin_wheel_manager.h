// menus/rewards/spin_wheel_manager: the spin on the main menu's spin-wheel panel. A tap on the spin
// button spins the wheel (the button is off and reads "Spinning" meanwhile); where it stops pays
// by the prize table below, through the main menu (AddCoins_Gems, then the gold or the gem
// congratulation panel), and the spin button gives way to the watch-to-spin button.
//
// Prizes by piece, clockwise from the wheel's top, from 0:
//   piece   0   1   2    3    4    5   6    7
//   coins  50  10   0  100  500  200   0    0
//   gems    0   0  50    0    0    0  10  500
// Coins open the gold panel, gems the gem panel. A piece past 7 pays nothing and opens no panel.
// The wheel's own labels and amounts are display content and should say the same.
//
// The payout is not saved at once; it reaches the store with the next save.
//
// Content sample:
//   {"type": "SpinWheelManager", "UiSpinButton": {"ref": 40}, "UiSpinButtonText": {"ref": 41},
//    "_pickerWheel": {"ref": 42}, "GoldPrizeText": {"ref": 43}, "GemPrizeText": {"ref": 44}}
// Main thread only. Depends on menus/main_menu_handler, the engine's spin wheel, scene and ui.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/ui/spin_wheel.h"
#include "engine/ui/widgets.h"

#include <optional>
#include <string>

namespace rewards {

struct SpinPrize {
    int coins = 0, gems = 0;
    bool gemPanel = false; // which congratulation panel it opens
};
constexpr int kSpinPieces = 8;
// The prize of piece INDEX; nullopt outside 0..7.
std::optional<SpinPrize> spinPrize(int index);

} // namespace rewards

class SpinWheelManager : public hb::Behaviour {
public:
    hb::Ref<hb::Button> UiSpinButton;
    hb::Ref<hb::Text> UiSpinButtonText;
    hb::Ref<hb::SpinWheel> _pickerWheel;
    hb::Ref<hb::Text> GoldPrizeText, GemPrizeText; // optional: the prize on the panel it opens
    int CurrentIndex = -1;

    void start() override;
    void onDestroy() override;

    // The spin button's action and the wheel's report (public for tests and scenarios).
    void Spin();
    void OnSpinEnd(const hb::WheelResult& piece);

private:
    void buttonBack();
    int listener_ = 0;
    std::string caption_; // the button's caption before the spin
};
