/*
 * Turns a finishing place into a rating change, its display texts and the stored rating;
 * RatingText expects a rating that StoreMatchRating has already updated.
 */
#include "game/match/MatchResult.h"

#include <array>

#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {

int RatingChange(int sizeRoom, int place) {
    struct Row {
        int sizeRoom;
        std::array<int, 6> byPlace;
    };
    static constexpr Row rows[] = {
        {2, {5, -3}},
        {4, {10, 5, -2, -6}},
        {6, {15, 9, 4, -2, -7, -12}},
    };
    // Place 3 in a room of 4 gives -2. The place check keeps the index within the row's filled
    // entries; an unlisted room size or a place of 0 gives 0.
    for (const Row& row : rows)
        if (row.sizeRoom == sizeRoom && place >= 1 && place <= sizeRoom) return row.byPlace[place - 1];
    return 0;
}

std::string PlaceText(int place) {
    // Places past the third read "TH", as a player expects ("4TH", not "4RD").
    const char* suffix = place == 1 ? "ST" : place == 2 ? "ND" : place == 3 ? "RD" : "TH";
    return std::to_string(place) + suffix;
}

std::string RatingText(int elo, int change) {
    // A negative change brings its own minus sign: 997 and -3 give "997[-3]".
    return std::to_string(elo) + (change >= 0 ? "[+" : "[") + std::to_string(change) + "]";
}

void StoreMatchRating(ProfileStore& store, int change) {
    store.SetInt(Keys::Elo, store.GetInt(Keys::Elo) + change);
    store.SetInt(Keys::ResultElo, change);
}

void StoreQuitPenalty(ProfileStore& store) { store.SetInt(Keys::Elo, store.GetInt(Keys::Elo) - kQuitPenalty); }

}  // namespace vh
