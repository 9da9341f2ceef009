// clip_synth: sound clips made from small JSON recipes instead of shipped recordings.
// A recipe is a duration plus layers of oscillators (sine, square, saw, triangle, noise) with
// sweeps, envelopes, filters, delays, repeats and note sequences; docs/audio.md is the manual
// of the format. Synthesis is deterministic: the same recipe gives the same samples, bit for bit.
// ClipLibrary loads a file of recipes (a JSON object: clip name -> recipe), synthesizes them all
// at load and hands out clips by name.
// Depends on audio_clip, nlohmann-json and the log module.
#pragma once

#include "engine/audio/audio_clip.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

struct SynthResult {
    ClipRef clip;      // null on failure
    std::string error; // why it failed, naming the layer and field; empty on success
    bool ok() const { return clip != nullptr; }
};

// Builds the clip NAME from RECIPE. Never throws; a bad recipe returns an error.
SynthResult synthesizeClip(const std::string& name, const nlohmann::json& recipe);

class ClipLibrary {
public:
    struct LoadReport {
        bool fileRead = false; // the file could be read and parsed as a JSON object
        int loaded = 0;        // clips made
        int failed = 0;        // recipes rejected (one error line each)
    };

    // Loads every recipe of the file at PATH. An unreadable file or bad JSON logs one error and
    // loads nothing; a bad recipe logs one error naming the file and the clip, and the other
    // clips still load. Keys starting with '_' are notes for authors and are skipped.
    // A name loaded again replaces the earlier clip. Clips are built on up to 8 threads at once;
    // the clips and the log lines come out the same, in file order, either way.
    LoadReport loadFile(const std::string& path);
    // Same, from TEXT; ORIGIN names it in log lines.
    LoadReport loadText(std::string_view text, std::string_view origin);

    // The clip NAME, or null with a warning when there is none.
    ClipRef get(std::string_view name) const;
    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;
    int size() const { return static_cast<int>(clips_.size()); }
    void clear() { clips_.clear(); }

private:
    std::map<std::string, ClipRef, std::less<>> clips_;
};

} // namespace hb
