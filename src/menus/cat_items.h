// menus/cat_items: the cat's four item categories and how a look is put on a cat model — the
// pieces the cat shop and the gameplay cat share.
//
// Categories, by name: "Skin" (button 0), "Collar" (1), "Glasses" (2), "Hat" (3). Item i of a
// category costs prices[i] coins and is owned when owned[i] is true; item 0 is the default look.
// A skin is a texture recipe name put on the model's skin: every mesh under the skin root whose
// texture is one of the category's skins (so the belly, eyes and nose keep their colours).
// Depends on core/game_data, core/game_manager, the engine scene and render.
#pragma once

#include "core/game_data.h"
#include "menus/menu_common.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameManager;

namespace menus {

enum class CatCategory { Skin = 0, Collar = 1, Glasses = 2, Hat = 3 };

// The category called NAME, or false for any other name.
bool categoryNamed(std::string_view name, CatCategory& out);

// The price and owned lists of category C in the save record.
std::vector<int32_t>& pricesOf(GameData& d, CatCategory c);
std::vector<bool>& ownedOf(GameData& d, CatCategory c);
// The game manager's choice field for category C.
int32_t GameManager::*choiceOf(CatCategory c);

// Owned flag of item I; an item the list does not reach is not owned.
bool ownedAt(const std::vector<bool>& owned, int32_t i);
// Price of item I, or -1 when the list has no price for it.
int32_t priceAt(const std::vector<int32_t>& prices, int32_t i);

// Puts skin TEXTURE on every mesh under ROOT that wears one of SKINS.
void wearSkin(hb::SceneObject* root, const std::vector<std::string>& skins, const std::string& texture);

// The item number CHOSEN when LIST has it, else 0 with one warning naming WHAT.
int32_t existingItem(int32_t chosen, size_t count, std::string_view what);

} // namespace menus
