#include "engine/render/ui_draw_list.h"

#include <utility>

namespace hb {

namespace {
UiDrawSource& slot() {
    static UiDrawSource s;
    return s;
}
} // namespace

void setUiDrawSource(UiDrawSource s) {
    slot() = std::move(s);
}
UiDrawSource& uiDrawSource() {
    return slot();
}

} // namespace hb
