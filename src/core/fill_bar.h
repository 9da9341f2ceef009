// core/fill_bar: the progress bars of the boot and loading screens, as optional image references.
// A screen without its bar still keeps its timings; only the picture is missing.
// Depends on engine ui.
#pragma once

#include "engine/ui/widgets.h"

namespace core {

using FillBar = hb::Ref<hb::Image>;

inline float barFill(const FillBar& bar) {
    return bar ? bar->fillAmount() : 0.0f;
}
// Clamped to 0..1 by the image.
inline void setBarFill(const FillBar& bar, float v) {
    if (hb::Image* img = bar.get()) img->setFillAmount(v);
}

} // namespace core
