/*
 * Maps a cat category to its price list, its owned list and its choice field, so a caller can
 * treat all four categories with one piece of code. The first two come back as references into the
 * given GameData, so a write through them changes the record itself; the choice is a member
 * pointer to apply to a GameManager. The index helpers take any item number and answer
 * out-of-range ones with a fixed value.
 */
#include "menus/cat_items.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace menus {

// The match is exact and case-sensitive: "hat" gives false. OUT is written only on a match.
bool categoryNamed(std::string_view name, CatCategory& out) {
    static constexpr std::pair<std::string_view, CatCategory> kNames[] = {
        {"Skin", CatCategory::Skin},
        {"Collar", CatCategory::Collar},
        {"Glasses", CatCategory::Glasses},
        {"Hat", CatCategory::Hat},
    };
    for (const auto& [n, c] : kNames)
        if (n == name) {
            out = c;
            return true;
        }
    return false;
}

// Hat leaves the switch for the final return, which also catches a value outside the enum; ownedOf
// and choiceOf are built the same way.
std::vector<int32_t>& pricesOf(GameData& d, CatCategory c) {
    switch (c) {
    case CatCategory::Skin:
        return d.CatSkinPrice;
    case CatCategory::Collar:
        return d.CollarPrice;
    case CatCategory::Glasses:
        return d.GlassesPrice;
    case CatCategory::Hat:
        break;
    }
    return d.HatPrice;
}

std::vector<bool>& ownedOf(GameData& d, CatCategory c) {
    switch (c) {
    case CatCategory::Skin:
        return d.CatSkinUnlock;
    case CatCategory::Collar:
        return d.CollarUnlock;
    case CatCategory::Glasses:
        return d.GlassesUnlock;
    case CatCategory::Hat:
        break;
    }
    return d.HatUnlock;
}

int32_t GameManager::*choiceOf(CatCategory c) {
    switch (c) {
    case CatCategory::Skin:
        return &GameManager::CatSkinTexture;
    case CatCategory::Collar:
        return &GameManager::Collar;
    case CatCategory::Glasses:
        return &GameManager::Glasses;
    case CatCategory::Hat:
        break;
    }
    return &GameManager::Hat;
}

// With three flags, both 3 and -1 give false without reading the vector.
bool ownedAt(const std::vector<bool>& owned, int32_t i) {
    return i >= 0 && size_t(i) < owned.size() && owned[size_t(i)];
}

int32_t priceAt(const std::vector<int32_t>& prices, int32_t i) {
    return i >= 0 && size_t(i) < prices.size() ? prices[size_t(i)] : -1;
}

// TEXTURE should itself be in SKINS, or the next call with the same list no longer finds the mesh.
void wearSkin(hb::SceneObject* root, const std::vector<std::string>& skins, const std::string& texture) {
    if (!root) return;
    std::vector<hb::MeshRenderer*> meshes;
    root->getComponentsInChildren(meshes, true);
    for (hb::MeshRenderer* m : meshes)
        if (std::find(skins.begin(), skins.end(), m->material.mainTexture) != skins.end())
            m->material.mainTexture = texture;
}

// Choice 7 of 5 items warns and gives 0. An empty list gives 0 silently, so the result is not an
// index into it.
int32_t existingItem(int32_t chosen, size_t count, std::string_view what) {
    if (chosen >= 0 && size_t(chosen) < count) return chosen;
    if (count > 0)
        hb::logWarning("{}: there is no item {} (the cat has {}); item 0 is worn", what, chosen, count);
    return 0;
}

} // namespace menus
