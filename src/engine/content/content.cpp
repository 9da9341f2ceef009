/*
 * Maps content-relative paths to files under one root folder and answers questions about scenes,
 * tags and layers from build.json. The state lives in function-local statics, created at first use
 * and not guarded by a lock. loadBuildSettings fills it; canonicalSceneName triggers that load
 * when needed, while buildSettings and the layer functions return whatever is there at the time.
 */
#include "engine/content/content.h"

#include "engine/log/log.h"

#include "engine/json/json.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#ifndef HB_DEFAULT_CONTENT_DIR
#define HB_DEFAULT_CONTENT_DIR "content"
#endif

namespace hb {
namespace {

// The environment variable is read once, at the first call, and wins over the built-in default;
// setContentRoot replaces either.
std::string& root() {
    static std::string r = [] {
        if (const char* env = std::getenv("HOUSEBOUND_CONTENT")) return std::string(env);
        return std::string(HB_DEFAULT_CONTENT_DIR);
    }();
    return r;
}

BuildSettings& settings() {
    static BuildSettings s;
    return s;
}
bool& settingsLoaded() {
    static bool b = false;
    return b;
}

// Slots not named here, such as 3, stay empty, which marks a layer without a name.
std::array<std::string, 32>& layers() {
    static std::array<std::string, 32> l = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return l;
}

bool iequals(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has. tolower needs the unsigned char cast, since a negative char is undefined there.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void setContentRoot(std::string dir) {
    root() = std::move(dir);
    // Makes the next loadBuildSettings read build.json from the new root even without force.
    settingsLoaded() = false;
}

const std::string& contentRoot() {
    return root();
}

std::optional<std::string> contentPath(std::string_view rel) {
    if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string_view::npos) return std::nullopt;
    std::string_view rest = rel;
    while (!rest.empty()) {
        // Checks the path one segment at a time: "scenes/../x.json" fails at "..", and "a//b" at
        // its empty middle segment. A name that merely contains two dots, such as "a..b", passes.
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == ".." || part.empty()) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return root() + "/" + std::string(rel);
}

std::optional<std::string> readContentFile(std::string_view rel, std::string* error) {
    auto path = contentPath(rel);
    if (!path) {
        if (error) *error = "content path '" + std::string(rel) + "' is not inside the content folder";
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open content file '" + std::string(rel) + "'";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool loadBuildSettings(std::string* error, bool force) {
    if (settingsLoaded() && !force) return true;
    std::string err;
    auto text = readContentFile("build.json", &err);
    if (!text) {
        if (error) *error = err;
        return false;
    }
    JsonParse parsed = parseJson(*text);
    // The order of the tests matters: the value is only touched after a successful parse, and only
    // indexed once it is known to be an object with that key.
    const Json* scenes = parsed.ok() && parsed.value->is_object() && parsed.value->contains("scenes")
                             ? &(*parsed.value)["scenes"]
                             : nullptr;
    if (!scenes || !scenes->is_array()) {
        if (error)
            *error = "build.json: expected an object with a \"scenes\" array" +
                     (parsed.ok() ? std::string() : " (" + parsed.error + ")");
        return false;
    }
    const Json& j = *parsed.value;
    // Scenes and tags gather in this local and are moved into settings() at the end, so a failed
    // reload keeps the previous lists.
    BuildSettings s;
    for (auto& n : *scenes) {
        if (!n.is_string()) {
            if (error) *error = "build.json: field \"scenes\": every entry must be a scene name";
            return false;
        }
        s.scenes.push_back(n.get<std::string>());
    }
    if (s.scenes.empty()) {
        if (error) *error = "build.json: field \"scenes\": the list is empty";
        return false;
    }
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) {
            if (error) *error = "build.json: field \"layers\": expected an object of name: number";
            return false;
        }
        for (auto& [name, v] : j["layers"].items()) {
            int32_t layer = -1;
            // The range matches the 32 name slots and the 32 bits of layerMask. An entry "Ground":
            // 8 names slot 8, replacing any name it had.
            if (!readInt(j["layers"], name, layer) || layer < 0 || layer > 31) {
                if (error) *error = "build.json: field \"layers\": layer '" + name + "' needs a number 0..31";
                return false;
            }
            setLayerName(layer, name);
        }
    }
    if (j.contains("tags")) {
        if (!j["tags"].is_array()) {
            if (error) *error = "build.json: field \"tags\": expected a list of tag names";
            return false;
        }
        for (auto& t : j["tags"]) {
            if (!t.is_string()) {
                if (error) *error = "build.json: field \"tags\": every entry must be a tag name";
                return false;
            }
            s.tags.push_back(t.get<std::string>());
        }
    }
    settings() = std::move(s);
    settingsLoaded() = true;
    return true;
}

const BuildSettings& buildSettings() {
    return settings();
}

std::optional<std::string> canonicalSceneName(std::string_view name) {
    if (!settingsLoaded()) {
        std::string err;
        // A failed load leaves the flag unset, so the next call tries the file again.
        if (!loadBuildSettings(&err)) {
            logError("{}", err);
            return std::nullopt;
        }
    }
    for (auto& s : settings().scenes)
        if (iequals(s, name)) return s;
    return std::nullopt;
}

std::string sceneFilePath(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

// Unlike scene names, layer names must match in case; if two slots share a name, the lower one
// wins.
int layerFromName(std::string_view name) {
    auto& l = layers();
    for (int i = 0; i < 32; ++i)
        if (!l[i].empty() && l[i] == name) return i;
    return -1;
}

std::string layerName(int layer) {
    return layer >= 0 && layer < 32 ? layers()[layer] : std::string();
}

void setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layers()[layer] = std::move(name);
}

uint32_t layerMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        int l = layerFromName(n);
        // Unknown names add no bit and give no error. With the default names, "Water" and "UI" set
        // bits 4 and 5, so the mask is 16 + 32 = 48.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

} // namespace hb
