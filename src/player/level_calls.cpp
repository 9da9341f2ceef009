#include "player/level_calls.h"

#include "engine/log/log.h"

namespace player {

void LevelHook::install(const hb::Behaviour* owner, std::function<void()> f) {
    owner_ = owner;
    f_ = std::move(f);
}

void LevelHook::clear(const hb::Behaviour* owner) {
    if (owner_.handle() != hb::Ref<hb::Behaviour>(owner).handle()) return;
    owner_ = nullptr;
    f_ = nullptr;
}

bool LevelHook::fire() const {
    if (!installed()) {
        hb::logInfo("No screen listens for {}; nothing follows from it", what_);
        return false;
    }
    // A copy: the hook may clear or replace itself while it runs.
    const std::function<void()> f = f_;
    f();
    return true;
}

LevelHooks& levelHooks() {
    static LevelHooks hooks;
    return hooks;
}

} // namespace player
