// menus/player_customization_handler: dresses the gameplay cat in the look chosen in the cat
// shop (GameManager.Glasses, Hat, Collar, CatSkinTexture). The gameplay controller calls
// ApplyCatCustomization by name at the end of the start cut-scene, in every mode. A chosen item
// the gameplay cat does not have is replaced by item 0 with one warning. The item objects are
// expected hidden in the scene except those this shows.
// Content sample (in the "Gameplay" scene):
//   {"type": "PlayerCustomizationHandler",
//    "CatPlayer": {"Glasses": [{"ref": 1}, ...], "hat": [...], "Collars": [...],
//                  "SkinTexture": ["cat_tabby", ...], "SkinMaterial": {"ref": 9}}}
// Depends on core/game_manager, menus/cat_items, the engine scene.
#pragma once

#include "menus/menu_common.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"

#include <string>
#include <vector>

struct Cat_Player {
    HB_INLINE_RECORD;
    std::vector<menus::ObjectRef> Glasses, hat, Collars; // item objects on the gameplay cat
    std::vector<std::string> SkinTexture;                // skin texture names, by item number
    menus::ObjectRef SkinMaterial;                       // root of the meshes that wear the skin
};

struct Maid_Player {
    HB_INLINE_RECORD;
};

class PlayerCustomizationHandler : public hb::Behaviour {
public:
    static inline hb::Ref<PlayerCustomizationHandler> instance;

    Cat_Player CatPlayer;
    Maid_Player MaidPlayer;

    void awake() override;

    void ApplyCatCustomization();
    void ApplyMaidCustomization() {}
    // Item 0 everywhere, only in the first cat level.
    void ResetCatCustomization();
};
