/*
 * Runs one spin of the prize wheel from the button press to the payout. Spin() locks the button,
 * hooks the wheel's end callback and starts it; OnSpinEnd() unlocks the button, looks the piece up
 * in the prize table, and has the main menu add the prize and open the matching panel. The saved
 * caption and the button state link the two halves, and buttonBack() restores both.
 */
#include "menus/rewards/spin_wheel_manager.h"

#include "menus/main_menu_handler.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

#include <array>

namespace rewards {

// The index is the wheel's piece number, so the table order must match the order of the wheel's
// pieces: index 3 pays 100 coins, index 6 pays 10 gems. An index outside the table gives no prize.
std::optional<SpinPrize> spinPrize(int index) {
    static constexpr std::array<SpinPrize, kSpinPieces> kPrizes{{
        {50, 0, false},
        {10, 0, false},
        {0, 50, true},
        {100, 0, false},
        {500, 0, false},
        {200, 0, false},
        {0, 10, true},
        {0, 500, true},
    }};
    if (index < 0 || index >= kSpinPieces) return std::nullopt;
    return kPrizes[size_t(index)];
}

} // namespace rewards

void SpinWheelManager::start() {
    // The lambda holds a bare this, so the handle is kept for onDestroy() to remove the listener
    // before the object goes.
    if (hb::Button* b = UiSpinButton.get())
        listener_ = b->onClick.addListener([this] { Spin(); });
    else
        hb::logWarning("SpinWheelManager: no spin button is set, so the wheel cannot be spun");
}

void SpinWheelManager::onDestroy() {
    if (hb::Button* b = UiSpinButton.get(); b && listener_) b->onClick.removeListener(listener_);
}

void SpinWheelManager::Spin() {
    hb::SpinWheel* wheel = _pickerWheel.get();
    if (!wheel) {
        hb::logWarning("SpinWheelManager: no wheel is set, so nothing spins");
        return;
    }
    if (wheel->spinning()) return; // the button is off while it spins; a scripted second tap waits too
    if (hb::Button* b = UiSpinButton.get()) b->interactable = false;
    if (hb::Text* t = UiSpinButtonText.get()) {
        // Saved before it is overwritten. The spinning() check above keeps a second call from
        // saving "Spinning" as the caption.
        caption_ = t->text;
        t->text = "Spinning";
    }
    wheel->onSpinStart = [] {};
    // Holds a Ref instead of this, because the manager may be destroyed while the wheel still
    // turns; the result is then dropped.
    wheel->onSpinEnd = [self = hb::Ref<SpinWheelManager>(this)](const hb::WheelResult& piece) {
        if (SpinWheelManager* m = self.get()) m->OnSpinEnd(piece);
    };
    if (!wheel->spin()) buttonBack(); // a refused piece table: the button works again, nothing is paid
}

void SpinWheelManager::buttonBack() {
    if (hb::Button* b = UiSpinButton.get()) b->interactable = true;
    // An empty caption means there is no text to put back, so the label is left as it is.
    if (hb::Text* t = UiSpinButtonText.get(); t && !caption_.empty()) t->text = caption_;
}

void SpinWheelManager::OnSpinEnd(const hb::WheelResult& piece) {
    // Done first, so the button comes back even when the function returns early or the piece has
    // no prize.
    buttonBack();
    CurrentIndex = piece.index;
    MainMenuHandler* menu = MainMenuHandler::Instance.get();
    if (!menu) {
        hb::logWarning("SpinWheelManager: no main menu is live, so piece {} pays nothing", piece.index);
        return;
    }
    if (const std::optional<rewards::SpinPrize> prize = rewards::spinPrize(piece.index)) {
        // Paid before the panel opens, so the prize does not depend on the player closing it.
        menu->AddCoins_Gems(prize->coins, prize->gems);
        hb::logInfo("SpinWheelManager: the wheel stopped on piece {} ({} coins, {} gems)", piece.index,
                    prize->coins, prize->gems);
        if (prize->gemPanel) {
            if (hb::Text* t = GemPrizeText.get()) t->text = "+" + std::to_string(prize->gems);
            menu->OpenSpinWheelCongratulationGemPanel();
        } else {
            if (hb::Text* t = GoldPrizeText.get()) t->text = "+" + std::to_string(prize->coins);
            menu->OpenSpinWheelCongratulationGoldPanel();
        }
    } else {
        hb::logWarning("SpinWheelManager: the wheel stopped on piece {}, which has no prize; nothing is paid",
                       piece.index);
    }
    // Called at the end of the spin, not at the click: it swaps the spin button for the
    // watch-to-spin one. A piece without a prize uses up the turn too.
    menu->OnSpinBtnClick();
}

HB_TYPE(SpinWheelManager) {
    using S = SpinWheelManager;
    t.field("UiSpinButton", &S::UiSpinButton);
    t.field("UiSpinButtonText", &S::UiSpinButtonText);
    t.field("_pickerWheel", &S::_pickerWheel);
    t.field("GoldPrizeText", &S::GoldPrizeText);
    t.field("GemPrizeText", &S::GemPrizeText);
    t.field("CurrentIndex", &S::CurrentIndex);
    t.method("Spin", &S::Spin);
}
