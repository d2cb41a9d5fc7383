/*
 * Sorts and filters guns into new lists, leaving the input as it was, and decides from an ordered
 * list whether a match has ended. Apart from Present, the functions dereference the entries
 * without testing them, so a list that may hold dead references has to go through Present first.
 */
#include "game/match/Standings.h"

#include <algorithm>

#include "game/gun/Player.h"

namespace vh {

namespace {
template <class Key>
Guns OrderedBy(const Guns& guns, Key key) {
    Guns out = guns;
    std::stable_sort(out.begin(), out.end(), [&](const Ref<Player>& a, const Ref<Player>& b) { return key(*a) > key(*b); });
    return out;
}

bool AtEnd(const Ref<Player>& gun) { return gun->statusPlayer == Player::StatusPlayer::End; }
}  // namespace

Guns OrderedByDistance(const Guns& guns) {
    return OrderedBy(guns, [](const Player& p) { return p.distance; });
}

Guns OrderedByScore(const Guns& guns) {
    return OrderedBy(guns, [](const Player& p) { return p.score; });
}

Guns RunningFirst(const Guns& guns) {
    Guns out = guns;
    std::stable_partition(out.begin(), out.end(), [](const Ref<Player>& gun) { return !AtEnd(gun); });
    return out;
}

Guns Present(const Guns& guns) {
    Guns out;
    for (const Ref<Player>& gun : guns)
        if (gun) out.push_back(gun);
    return out;
}

bool MatchIsOver(const Guns& ordered, size_t roomGuns, bool leaderMustLead) {
    size_t n = ordered.size();
    size_t ended = std::count_if(ordered.begin(), ordered.end(), AtEnd);
    // n is unsigned, so n - 1 wraps for an empty list; n > 0 keeps that case away from front().
    if (n > 0 && ended == n - 1) {
        const Player& first = *ordered.front();
        bool leads = !leaderMustLead || n < 2 || first.score > ordered[1]->score;
        if (first.statusPlayer == Player::StatusPlayer::Playing && first.isMainPlayer && leads) return true;
    }
    // An empty list also ends the match here, since 0 == 0.
    if (ended == n) return true;
    return roomGuns == 1;
}

}  // namespace vh
