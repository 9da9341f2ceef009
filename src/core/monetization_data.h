// core/monetization_data: the ad configuration record shared by the boot-time configuration
// fetch, the ad mediation manager and the game manager's placement operations.
//
// One instance per run, a shared data record (content "data/monetization_data.json"): every
// holder's MData points at the same object. The values below are the defaults a fresh fetch
// falls back to; the content file carries the same values, so a run without a network and a run
// whose document cannot be read look the same.
//
// Priority codes name an ad source: 0 = network B, 1 / 2 / 3 = network A high / medium / low tier;
// any other number names no source. Switches say whether a screen's placement may show its ad.
// Depends on nothing.
#pragma once

struct MonetizationData {
    bool isTesting = false; // both networks in test mode (their published test units)

    // Sources asked, in order, for each ad format.
    int PInt1 = 1, PInt2 = 2, PInt3 = 3, PInt4 = 0;
    int PBanner1 = 1, PBanner2 = 2, PBanner3 = 3, PBanner4 = 0;
    int PRew1 = 1, PRew2 = 2, PRew3 = 3, PRew4 = 0;
    int PBBanner1 = 1, PBBanner2 = 2, PBBanner3 = 3; // big banners: network A only

    // Interstitials on screen events.
    bool PlayBtnInt = true;       // play on the character screen
    bool LevelBtnInt = true;      // a level chosen
    bool LevelCompleteInt = true; // level complete
    bool LevelFailInt = true;     // level failed
    bool PauseBtnInt = true;      // pause button
    bool HomeBtnInt = true;       // in-level main-menu button
    bool ExitBtnInt = true;       // exit panel opened

    // Small banners per screen.
    bool FirstSceneB = true; // read by no placement
    bool MainSceneB = true;  // main menu and its panels
    bool LoadingSceneB = true;
    bool LevelSelectionSceneB = true;
    bool GamePlaySceneB = true; // during play, also when the pause panel closes
    bool OtherSceneB = true;    // character and mode selection

    bool RewardedVideo = true; // rewarded videos at all
    bool AppOpen = true;       // app-open ad on return to the foreground

    // Big banners per screen or panel.
    bool FirstSceneBB = true; // boot screen
    bool SettingPanelBB = true;
    bool InfoPanelBB = true; // read by no placement
    bool ExitPanelBB = true;
    bool LevelSelectionPanelBB = true; // read by no placement
    bool LoadingSceneBB = true;
    bool CompletePanelBB = true;
    bool FailPanelBB = true;
    bool PausePanelBB = true;
    bool WatchVideoPanelBB = true; // read by no placement
    bool OtherSceneBB = true;      // read by no placement

    bool operator==(const MonetizationData&) const = default;
};
