// menus/hide_after: hides its own object a moment after it is shown — for a notice such as the
// shop's "Not enough coins", which nothing else takes away again.
// Content sample: {"type": "HideAfter", "seconds": 2}
// Depends on the engine scene and time.
#pragma once

#include "engine/scene/behaviour.h"

class HideAfter : public hb::Behaviour {
public:
    float seconds = 2; // real seconds the object stays shown (a paused game still hides it)

    void onEnable() override;
};
