#pragma once
// The keys of the stored profile and the rules that several scenes share: composite keys are a
// prefix followed by decimal numbers with no separator ("CurrentLevel" + 2 is CurrentLevel2).
#include <string>

#include "game/foundation/GameType.h"

namespace vh {

class ProfileStore;

namespace Keys {
inline constexpr const char* TypeGame = "TypeGame";
inline constexpr const char* OfflineMode = "OfflineMode";
inline constexpr const char* MainIDSkin = "MainIDSkin";
inline constexpr const char* Coin = "Coin";
inline constexpr const char* Elo = "Elo";
inline constexpr const char* ResultElo = "ResultElo";
inline constexpr const char* FirstElo = "FirstElo";
inline constexpr const char* NamePlayer = "NamePlayer";
inline constexpr const char* FirstPlayername = "FirstPlayername";
inline constexpr const char* FirstSkin = "FirstSkin";
inline constexpr const char* QualityGraphic = "QualityGraphic";
inline constexpr const char* FirstQualityGraphic = "FirstQualityGraphic";
inline constexpr const char* BestScore1 = "BestScore1";
inline constexpr const char* BestScore2 = "BestScore2";
inline constexpr const char* BestDistance1 = "BestDistance1";
inline constexpr const char* BestDistance2 = "BestDistance2";
inline constexpr const char* CountRateGame = "CountRateGame";
inline constexpr const char* RateGame = "RateGame";
inline constexpr const char* SizeRoom = "SizeRoom";
inline constexpr const char* ModeGame = "ModeGame";
inline constexpr const char* IDGamePopupAds = "IDGamePopupAds";
inline constexpr const char* FirstIDGamePopupAds = "FirstIDGamePopupAds";
inline constexpr const char* RequestAds = "RequestAds";
inline constexpr const char* RequestRewardAds = "RequestRewardAds";
inline constexpr const char* SuccessLoadAds = "SuccessLoadAds";
inline constexpr const char* VideoAdRewarded = "VideoAdRewarded";

// The values of a set flag and of the two offline modes.
inline constexpr const char* Ok = "OK";
inline constexpr const char* Level = "Level";
inline constexpr const char* Endless = "Endless";

// "CurrentLevel" + game type: the level (from 0) the next "Level" run plays.
std::string CurrentLevel(int typeGame);
// "LevelMode" + game type + level: "OK" when that level can be chosen.
std::string LevelMode(int typeGame, int level);
// "Skin" + skin index: "OK" when owned.
std::string Skin(int skinIndex);
// "TimeIDTry" + skin index: start of a running ten-minute try, seconds since midnight.
std::string TimeIDTry(int skinIndex);
// "FirstPlayHint" + game type: "OK" once the game type's first-play hint has been shown.
std::string FirstPlayHint(int typeGame);
}  // namespace Keys

// Stored integers are input: a damaged or hand-edited profile may hold any value, so each is
// read within its range, and a value outside (or a key never written) reads as its default.
inline constexpr int kSkinCount = 15;     // skin indexes 0..14
inline constexpr int kLevelCount = 999;   // level indexes 0..998, as many as the level page examines
inline constexpr int kSecondsPerDay = 86400;
// "TypeGame" as a game type; a value outside the four reads as the first.
GameType StoredGameType(const ProfileStore& store);
// "MainIDSkin" within 0..14, else 0.
int StoredSkinIndex(const ProfileStore& store);
// "CurrentLevel" + type within 0..998, else 0.
int StoredCurrentLevel(const ProfileStore& store, GameType type);
// "TimeIDTry" + skinIndex: a second of the day 0..86399, else -1 (no try running).
int StoredTryStart(const ProfileStore& store, int skinIndex);
// "Coin" within 0..INT_MAX, else 0.
int StoredCoin(const ProfileStore& store);
// The stored "OfflineMode": Level or Endless, None for any other value (never written, damaged).
// Only the menu writes it, so a gameplay scene reads it once as it starts and keeps it.
enum class OfflineMode { None, Level, Endless };
OfflineMode StoredOfflineMode(const ProfileStore& store);
// Adds `delta` coins (negative to spend); the balance stays within 0..INT_MAX. Returns it.
int AddCoin(ProfileStore& store, int delta);
// "CountRateGame" + 1, held below overflow: one more finished run or match.
void CountFinishedRun(ProfileStore& store);

// The level-progress rule, run once wherever a level is won: with t = "TypeGame" and
// c = "CurrentLevel" + t, unlock level c + 1 of t and make it current. The last level stays
// current once won.
void RecordLevelWon(ProfileStore& store);

}  // namespace vh
