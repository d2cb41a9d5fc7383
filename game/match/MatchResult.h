#pragma once
// What an online match's end shows and changes: the rating change of a room size and a final
// place, the place as "1ST" .. "6TH", the rating line "1010[+10]", and the penalty for quitting
// a match that is still running.
#include <string>

namespace vh {

class ProfileStore;

// The rating change of finishing at `place` (1 = first) in a room of `sizeRoom` players: rooms
// of 2, 4 and 6 have a row; any other size or place changes nothing.
int RatingChange(int sizeRoom, int place);
// "1ST", "2ND", "3RD", then "4TH", "5TH", "6TH".
std::string PlaceText(int place);
// The new rating followed by the signed change in brackets: "1010[+10]", "994[-6]", "1000[+0]".
std::string RatingText(int elo, int change);

// Rating lost by quitting the application during the start sequence or play of an online match.
inline constexpr int kQuitPenalty = 15;
// Adds the match's rating change to "Elo" and stores it as "ResultElo".
void StoreMatchRating(ProfileStore& store, int change);
// Takes the quit penalty from "Elo" ("ResultElo" stays).
void StoreQuitPenalty(ProfileStore& store);

}  // namespace vh
