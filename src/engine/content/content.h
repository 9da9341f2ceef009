// content/content: where the game's data lives and the build settings that name its scenes.
//
// content/build.json:
//   { "scenes": ["Boot", "MainMenu", ...],        // the first is the boot scene
//     "layers": {"Water": 4, "Ground": 8, ...},     // layer names beside the built-in ones
//     "tags": ["Player", "Interactable", ...] }
// Scene files are content/scenes/<Name>.json. Paths given by content are relative to the content
// root and may not leave it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

void setContentRoot(std::string dir);
const std::string& contentRoot();
// Absolute path of a content-relative path; nullopt when it is absolute or climbs out with "..".
std::optional<std::string> contentPath(std::string_view relative);
// Reads a content file whole; nullopt (and ERROR set) when missing or unsafe.
std::optional<std::string> readContentFile(std::string_view relative, std::string* error);

struct BuildSettings {
    std::vector<std::string> scenes;
    std::vector<std::string> tags;
};
// Loads content/build.json (once; again when FORCE). False with ERROR when it cannot be read.
bool loadBuildSettings(std::string* error, bool force = false);
const BuildSettings& buildSettings();
// The build-list spelling of NAME, matched without regard to letter case.
std::optional<std::string> canonicalSceneName(std::string_view name);
std::string sceneFilePath(std::string_view canonicalName); // content-relative

// Layers: 32 slots; 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI" are
// built in, the rest come from build.json.
int layerFromName(std::string_view name); // -1 when unknown
std::string layerName(int layer);
void setLayerName(int layer, std::string name);
uint32_t layerMask(std::initializer_list<std::string_view> names);

} // namespace hb
