#include "engine/scene/screen_hook.h"

#include "engine/log/log.h"

namespace hb {

void ScreenHook::install(const Behaviour* owner, std::function<void()> f) {
    owner_ = owner;
    f_ = std::move(f);
}

void ScreenHook::clear(const Behaviour* owner) {
    if (owner_.handle() != Ref<Behaviour>(owner).handle()) return;
    owner_ = nullptr;
    f_ = nullptr;
}

bool ScreenHook::fire() const {
    if (!installed()) {
        logInfo("No screen listens for {}; nothing follows from it", what_);
        return false;
    }
    // A copy: the hook may clear or replace itself while it runs.
    const std::function<void()> f = f_;
    f();
    return true;
}

} // namespace hb
