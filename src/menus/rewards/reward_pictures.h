// menus/rewards/reward_pictures: the pictures of the reward units, drawn in code and registered
// as sprites for content to name: "reward_coins" (a gold coin) and "reward_gems" (a blue gem).
// Main thread only. Depends on the engine's ui sprites.
#pragma once

namespace rewards {

inline constexpr const char* kCoinsPicture = "reward_coins";
inline constexpr const char* kGemsPicture = "reward_gems";

// Registers both pictures; later calls do nothing.
void registerRewardPictures();

} // namespace rewards
