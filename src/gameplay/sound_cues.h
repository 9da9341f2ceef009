// gameplay/sound_cues: level play's calls into the sound service (audio/sound_cues).
#pragma once

#include "audio/sound_cues.h"

namespace gameplay {

using audio::ClipSlot;
using audio::playEffect;
using audio::playMusic;
using audio::stopEffect;
using audio::stopMusic;

} // namespace gameplay
