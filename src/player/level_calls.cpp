#include "player/level_calls.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"

namespace player {

namespace {
bool callScreen(std::string_view type, std::string_view method, const hb::MethodArg& arg) {
    hb::Engine* e = hb::Engine::currentOrNull();
    hb::Behaviour* b = e ? e->findBehaviourByTypeName(type) : nullptr;
    if (!b) {
        hb::logWarning("no {} in the scene; {} skipped", type, method);
        return false;
    }
    return hb::callMethod(*b, method, arg);
}
} // namespace

bool callGameplayHandler(std::string_view method, const hb::MethodArg& arg) {
    return callScreen("GameplayHandler", method, arg);
}

bool callTutorialHandler(std::string_view method) {
    return callScreen("TutorialHandler", method, hb::MethodArg::none());
}

} // namespace player
