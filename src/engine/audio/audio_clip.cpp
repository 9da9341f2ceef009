/*
 * Moves the by-value name and sample buffer into the clip.
 */
#include "engine/audio/audio_clip.h"

namespace hb {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {}

} // namespace hb
