// Online matches played to their end by the bots, each player a headless App of its own, on the
// real room server on a loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/match/MatchResult.h"
#include "game/match/FollowCamera.h"
#include "game/net/RoomManager.h"
#include "game/world/Bullet.h"
#include "game/world/BulletGameplay4.h"
#include "game/world/Enemy.h"
#include "game/world/ParentBullet.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

class OnlineMatchTest : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<App> app;
        BotSystem* bots = nullptr;
        bool gone = false;
    };

    // A player entering the online scene of `type` with a room of `size`, from a fresh profile.
    // `seed` 0 gives each player a seed of its own.
    Client& AddPlayer(GameType type, int size, bool bot = true, std::string profilePath = "", uint64_t seed = 0) {
        auto& c = clients.emplace_back();
        AppOptions options;
        options.seed = seed ? seed : clients.size();
        options.profilePath = profilePath;
        c.app = std::make_unique<App>(options);
        App& app = *c.app;
        std::string error;
        if (auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error))
            app.SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(app);
        auto bots = std::make_unique<BotSystem>();
        c.bots = bots.get();
        c.bots->on = bot;
        app.Install(std::move(bots));
        RegisterContent(app);
        NetSettings net;
        net.servers = {{"127.0.0.1", bed.Port()}};
        app.Service<NetService>().Configure(net);
        ProfileStore& store = app.store();
        store.SetInt(Keys::TypeGame, ToInt(type));
        store.SetInt(Keys::SizeRoom, size);
        store.SetString(Keys::NamePlayer, "P" + std::to_string(clients.size()));
        store.SetInt(Keys::Elo, 1000);
        store.SetString(Keys::FirstElo, Keys::Ok);
        app.LoadScene(OnlineScene(type));
        bed.AlsoPump([&c] {
            if (c.app && !c.app->quitRequested && !c.gone) c.app->Step();
        });
        return c;
    }

    // Players enter one after another, as they would: each finds the room the first one made.
    void FillRoom(GameType type, int size, bool bot = true, uint64_t seed = 0) {
        for (int i = 0; i < size; ++i) {
            App& app = *AddPlayer(type, size, bot, "", seed).app;
            ASSERT_TRUE(bed.PumpUntil([&] { return State(app) >= GameManager::StatusGame::SearchingForPlayer; }, 5000));
        }
    }

    // The player's client vanishes: no more frames, and the room service drops it.
    void Vanish(Client& c) {
        c.gone = true;
        c.app->Service<NetService>().client().Disconnect();
        c.app->Service<NetService>().client().Service(c.app->time.unscaledTime);
    }

    static GameManager& Manager(App& app) {
        app.MakeCurrent();
        return *GameManager::Instance();
    }
    static GameManager::StatusGame State(App& app) { return Manager(app).statusGame; }
    static Player& OwnGun(App& app) {
        app.MakeCurrent();
        for (const Ref<Player>& gun : RoomManager::Instance()->listPlayer)
            if (gun && gun->isMainPlayer) return *gun;
        return *GameManager::Instance()->mainPlayer;
    }
    static std::string TextOf(App& app, const std::string& name) {
        GameObject* o = app.activeScene()->Find(name);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<absent>";
    }

    // What each client went through, for a failure's message.
    std::string Story() {
        std::string out;
        for (auto& c : clients) {
            out += "--- client in state " + std::to_string(static_cast<int>(State(*c.app))) + "\n";
            c.app->MakeCurrent();
            out += std::to_string(c.app->activeScene()->FindObjectsOfType<Player>().size()) + " guns in the scene\n";
            if (auto& room = RoomManager::Instance())
                for (const Ref<Player>& gun : room->listPlayer)
                    if (gun.IsSet())
                        out += (gun->isMainPlayer ? "own gun" : "gun") + std::string(" status ") +
                               std::to_string(static_cast<int>(gun->statusPlayer)) + " distance " +
                               std::to_string(gun->distance) + " score " + std::to_string(gun->score) + " at " +
                               std::to_string(gun->transform().position().x) + "," +
                               std::to_string(gun->transform().position().y) + "," +
                               std::to_string(gun->transform().position().z) + "\n";
            for (const std::string& line : c.app->log.Lines()) out += line + "\n";
        }
        return out;
    }

    bool AllReach(GameManager::StatusGame state, int iterations) {
        return bed.PumpUntil(
            [&] {
                for (auto& c : clients)
                    if (!c.gone && !c.app->quitRequested && State(*c.app) < state) return false;
                return true;
            },
            iterations);
    }

    // The Apps step their frames far faster than the wall clock, so their per-second traffic is
    // many times a real client's: the server's rate bounds are lifted for them.
    static server::ServerSettings FastClients() {
        server::ServerSettings settings;
        settings.maxMessagesPerSecond = 1000000;
        settings.maxBytesPerSecond = 1 << 30;
        return settings;
    }

    NetTestBed bed{FastClients()};
    std::deque<Client> clients;  // stable: the pumps hold on to their client
};

struct MatchCase {
    GameType type;
    int size;
};

class EveryMatch : public OnlineMatchTest, public ::testing::WithParamInterface<MatchCase> {};

// Every client reaches the end; the places form 1..N as the standings have them, and each
// profile's rating moved by the table's row for its place.
TEST_P(EveryMatch, BotsPlayToTheEndAndArePlacedAndRated) {
    const MatchCase m = GetParam();
    FillRoom(m.type, m.size);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Start, 20000)) << "the room never filled\n" << Story();
    // A race or survival match lasts at most 90 s; a shooting turn 60 s, and each hand-over 6 s.
    ASSERT_TRUE(AllReach(GameManager::StatusGame::End, 30000)) << "the match never ended\n" << Story();
    bed.PumpUntil([&] { return false; }, 60);  // the end routine's 0.4 s

    std::vector<int> places;
    for (auto& c : clients) {
        App& app = *c.app;
        Player& own = OwnGun(app);
        const int place = own.positionGoal;
        places.push_back(place);
        const int change = RatingChange(m.size, place);
        EXPECT_EQ(app.store().GetInt(Keys::Elo), 1000 + change);
        EXPECT_EQ(app.store().GetInt(Keys::ResultElo), change);
        EXPECT_EQ(TextOf(app, "positionEndGameMultiplayerText"), PlaceText(place));
        EXPECT_EQ(TextOf(app, "eloEndGameMultiplayerText"), RatingText(1000 + change, change));
        EXPECT_EQ(TextOf(app, "coinEndGameMultiplayerText"), std::to_string(own.coin));
        EXPECT_EQ(app.store().GetInt(Keys::Coin), own.coin);
        // The run pays by its score or its distance, as it would offline. A shot still flying when
        // a turn ends may score after the run was paid, so a score game's pay can trail its score.
        const bool byScore = m.type == GameType::Shoot || m.type == GameType::Survival;
        const int pay = m.type == GameType::Shoot      ? own.score / 8
                        : m.type == GameType::Survival ? own.score / 4
                                                       : static_cast<int>(own.distance) / 10;
        if (byScore) {
            EXPECT_LE(own.coin, pay) << "score " << own.score;
            EXPECT_GE(own.coin, pay / 2) << "score " << own.score;
        } else {
            EXPECT_EQ(own.coin, pay) << "distance " << own.distance;
        }
    }
    std::sort(places.begin(), places.end());
    for (int i = 0; i < m.size; ++i) EXPECT_EQ(places[i], i + 1) << "the places are not 1.." << m.size;
}

INSTANTIATE_TEST_SUITE_P(Online, EveryMatch,
                         ::testing::Values(MatchCase{GameType::Shoot, 2}, MatchCase{GameType::Racing1, 2},
                                           MatchCase{GameType::Survival, 2}, MatchCase{GameType::Racing2, 2},
                                           MatchCase{GameType::Shoot, 4}, MatchCase{GameType::Racing1, 4},
                                           MatchCase{GameType::Racing2, 4},
                                           MatchCase{GameType::Survival, 6}, MatchCase{GameType::Racing1, 6}),
                         [](const auto& info) {
                             return std::string(DisplayName(info.param.type)).substr(0, 5) +
                                    std::to_string(ToInt(info.param.type)) + "x" + std::to_string(info.param.size);
                         });

// A player who leaves mid-match is dropped from the others' matches, which finish and place only
// the players still there.
TEST_F(OnlineMatchTest, AMatchGoesOnWithoutAPlayerWhoVanished) {
    FillRoom(GameType::Racing2, 4);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000));
    Vanish(clients[2]);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::End, 30000)) << Story();
    bed.PumpUntil([&] { return false; }, 60);
    std::vector<int> places;
    for (auto& c : clients)
        if (!c.gone) places.push_back(OwnGun(*c.app).positionGoal);
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3}));
}

// The master client places the road's goal as a room object: every client has it at the same
// point, 2 beyond the road's length from the start line, and a gun that reaches it on either
// client, the master's or the other, ends the race for both, its player first.
class GoalReached : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GoalReached, OnEitherClientEndsTheRaceForBoth) {
    const bool byMaster = GetParam();
    FillRoom(GameType::Racing1, 2, false);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    std::vector<Vector3> goals;
    App* finisher = nullptr;
    for (auto& c : clients) {
        App& app = *c.app;
        app.MakeCurrent();
        GameObject* goal = app.activeScene()->Find("GoalRoad");
        ASSERT_TRUE(goal);
        goals.push_back(goal->transform().position());
        const float start = RoomManager::Instance()->startPositionPlayer[0].z;
        EXPECT_FLOAT_EQ(goal->transform().position().z, start - Manager(app).roadDistance - 2);
        if (app.Service<NetService>().client().IsMasterClient() == byMaster) finisher = &app;
    }
    EXPECT_EQ(goals[0], goals[1]);
    ASSERT_TRUE(finisher);

    // The finisher's gun flies into the goal from a little in front of it.
    Player& gun = OwnGun(*finisher);
    finisher->MakeCurrent();
    gun.transform().SetPosition(goals[0] + Vector3{0, 3, 1.5f});
    gun.isStop = false;
    gun.rig->useGravity = true;
    gun.rig->SetVelocity({0, 0, -2});
    ASSERT_TRUE(AllReach(GameManager::StatusGame::End, 600)) << Story();
    bed.PumpUntil([&] { return false; }, 60);  // the end routine's 0.4 s
    EXPECT_EQ(OwnGun(*finisher).positionGoal, 1);
    for (auto& c : clients)
        if (c.app.get() != finisher) EXPECT_EQ(OwnGun(*c.app).positionGoal, 2);
}

INSTANTIATE_TEST_SUITE_P(Online, GoalReached, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ByMaster" : "ByTheOther"); });

// The places are those of the room as it stood when the match ended: the winner leaving at once,
// before the other client has shown its end panel, neither makes the other first nor pays it
// the winner's rating.
TEST_F(OnlineMatchTest, AWinnerWhoLeavesRightAfterTheEndLeavesTheOtherSecond) {
    FillRoom(GameType::Racing1, 2, false);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    Client& winner = clients[0];
    App& other = *clients[1].app;
    winner.app->MakeCurrent();
    GameObject* goal = winner.app->activeScene()->Find("GoalRoad");
    ASSERT_TRUE(goal);
    Player& gun = OwnGun(*winner.app);
    gun.transform().SetPosition(goal->transform().position() + Vector3{0, 3, 1.5f});
    gun.isStop = false;
    gun.rig->useGravity = true;
    gun.rig->SetVelocity({0, 0, -2});
    ASSERT_TRUE(bed.PumpUntil([&] { return State(other) == GameManager::StatusGame::End; }, 600)) << Story();
    // The winner leaves the room; the other client hears of it during its end routine.
    winner.app->Service<NetService>().client().Disconnect();
    other.MakeCurrent();
    const Ref<Player> winnerCopy = *std::find_if(RoomManager::Instance()->listPlayer.begin(),
                                                 RoomManager::Instance()->listPlayer.end(),
                                                 [](const Ref<Player>& g) { return !g->isMainPlayer; });
    ASSERT_TRUE(bed.PumpUntil([&] { return !winnerCopy; }, 20)) << "the leave came after the end routine";
    bed.PumpUntil([&] { return false; }, 60);  // the end routine's 0.4 s
    EXPECT_EQ(OwnGun(other).positionGoal, 2);
    EXPECT_EQ(TextOf(other, "positionEndGameMultiplayerText"), "2ND");
    EXPECT_EQ(other.store().GetInt(Keys::Elo), 1000 + RatingChange(2, 2));
}

// Online, a climber that has spent its last round and come to rest (here on a ledge under its
// start) can never move again: it is out, on every client, and the match ends. With a round left
// it plays on.
struct RestCase {
    const char* name;
    int bullets;  // before its one tap
    bool out;
};

class ClimberAtRest : public OnlineMatchTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ClimberAtRest, IsOutOnlyWithNoAmmunitionLeft) {
    const RestCase c = GetParam();
    FillRoom(GameType::Racing2, 2, false);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    App& climber = *clients[0].app;
    App& other = *clients[1].app;
    Player& gun = OwnGun(climber);
    climber.MakeCurrent();
    GameObject& ledge = climber.activeScene()->CreateObject("Ledge");
    ledge.transform().SetPosition(gun.transform().position() - Vector3{0, 1.2f, 0});
    ledge.AddComponent<BoxCollider>().size = Vector3{3, 0.2f, 3};
    gun.bullets = c.bullets;
    climber.input.PressPointer({640, 360});
    bed.PumpUntil([&] { return false; }, 2);
    climber.input.ReleasePointer();
    const double tapped = climber.time.time;

    // It lands and lies on the ledge, its contacts jittering a little; the rule waits a few
    // seconds of rest before it calls the gun out.
    const bool ended = bed.PumpUntil([&] { return gun.statusPlayer == Player::StatusPlayer::End; }, 600);
    EXPECT_EQ(ended, c.out) << "bullets " << gun.bullets << " at " << gun.transform().position().y;
    if (!c.out) return;
    EXPECT_GE(climber.time.time - tapped, 3.0) << "out before it had rested";
    EXPECT_TRUE(gun.deathText && gun.deathText->gameObject().activeSelf());
    ASSERT_TRUE(bed.PumpUntil(
        [&] {
            other.MakeCurrent();
            for (const Ref<Player>& copy : RoomManager::Instance()->listPlayer)
                if (copy && !copy->isMainPlayer) return copy->statusPlayer == Player::StatusPlayer::End;
            return false;
        },
        600))
        << "the other client never saw the climber out";
    // The other player, still running and ahead, is the last one in the race: its client ends it.
    EXPECT_TRUE(AllReach(GameManager::StatusGame::End, 600)) << Story();
}

INSTANTIATE_TEST_SUITE_P(Online, ClimberAtRest,
                         ::testing::Values(RestCase{"LastRoundSpent", 1, true}, RestCase{"RoundsLeft", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the shooting match every client's camera watches whoever's turn it is from the same place
// before the firing spot, in the first turn and after the hand-over alike.
TEST_F(OnlineMatchTest, EveryCameraWatchesTheShooterOfTheTurn) {
    FillRoom(GameType::Shoot, 2);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    auto expectWatching = [&](const char* turn) {
        std::vector<Vector3> places;
        for (auto& c : clients) {
            c.app->MakeCurrent();
            const FollowCamera* camera = GameManager::Instance()->camera;
            ASSERT_TRUE(camera && camera->target) << turn;
            const Ref<Player>& shooter = *std::find_if(RoomManager::Instance()->listPlayer.begin(),
                                                      RoomManager::Instance()->listPlayer.end(),
                                                      [](const Ref<Player>& gun) { return gun && gun->isYourTurn; });
            EXPECT_EQ(camera->target.Get(), &shooter->transform()) << turn;
            places.push_back(camera->transform().position());
        }
        EXPECT_LT((places[0] - places[1]).Magnitude(), 0.05f) << turn;
    };
    expectWatching("first turn");
    Player& first = OwnGun(*clients[0].app).isYourTurn ? OwnGun(*clients[0].app) : OwnGun(*clients[1].app);
    ASSERT_TRUE(bed.PumpUntil([&] { return !first.isYourTurn; }, 60 * 70)) << "no hand-over";
    bed.PumpUntil([&] { return false; }, 60 * 4);  // the next turn's start, and the camera's easing
    expectWatching("second turn");
}

// A player who joins the shooting match after the first shooter has claimed the turn learns
// the shooter from the kept messages, and sees the first turn as the others do: the controller
// watches the shooter, and the own gun waits for its turn.
TEST_F(OnlineMatchTest, ALateJoinerOfTheShootingMatchWatchesTheShooterAsTheOthersDo) {
    App& first = *AddPlayer(GameType::Shoot, 2, false).app;
    ASSERT_TRUE(bed.PumpUntil([&] { return first.activeScene() && Manager(first).mainPlayer && OwnGun(first).isYourTurn; }, 5000));
    bed.PumpUntil([&] { return false; }, 30);
    App& late = *AddPlayer(GameType::Shoot, 2, false).app;
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    Player& shooter = OwnGun(first);
    for (App* app : {&first, &late}) {
        app->MakeCurrent();
        Player* watched = Manager(*app).mainPlayer.Get();
        ASSERT_TRUE(watched);
        EXPECT_EQ(watched->netView->viewId(), shooter.netView->viewId()) << (app == &late ? "late joiner" : "first");
    }
    EXPECT_EQ(shooter.statusPlayer, Player::StatusPlayer::Playing);
    EXPECT_EQ(OwnGun(late).statusPlayer, Player::StatusPlayer::Start);

    // At the hand-over the late joiner's turn starts as anybody's: its clock runs from the first
    // frame of play, not through the start sequence before it.
    Player& next = OwnGun(late);
    ASSERT_TRUE(bed.PumpUntil([&] { return State(late) == GameManager::StatusGame::Start && next.isYourTurn; }, 60 * 70))
        << "no hand-over\n" << Story();
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 600)) << Story();
    EXPECT_EQ(Manager(late).mainPlayer.Get(), &next);
    EXPECT_LT(next.timePlaying, 0.1f);
}

// Each client's copy of a bullet flies by that client's own frames; the shooter's copy alone
// decides whether the shot hits. Another client's copy that meets the range's wall first only
// goes from that client: the shooter's bullet flies on, so the opponent's frame rate never cuts
// a shot short.
TEST_F(OnlineMatchTest, AnotherClientsCopyOfABulletAtTheWallLeavesTheShootersBulletFlying) {
    FillRoom(GameType::Shoot, 2, false);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    App& shooter = OwnGun(*clients[0].app).isYourTurn ? *clients[0].app : *clients[1].app;
    App& other = &shooter == clients[0].app.get() ? *clients[1].app : *clients[0].app;
    shooter.MakeCurrent();
    Player& gun = OwnGun(shooter);
    // Fired up into the open air above the range, where it meets nothing.
    const Ref<GameObject> shot = shooter.Service<NetService>().Spawn(Manager(shooter).bullet,
                                                                     gun.transform().position() + Vector3{0, 12, 0},
                                                                     Quaternion::Identity());
    ASSERT_TRUE(shot);
    shot->GetComponent<Bullet>()->speed = 0;  // it stays where it was fired
    const int id = shot->GetComponent<NetworkView>()->viewId();
    Bullet* copy = nullptr;
    ASSERT_TRUE(bed.PumpUntil([&] {
        other.MakeCurrent();
        for (Bullet* b : other.activeScene()->FindObjectsOfType<Bullet>())
            if (b->netView && b->netView->viewId() == id) copy = b;
        return copy != nullptr;
    }, 60));
    ASSERT_TRUE(shot);
    const Ref<GameObject> copyObject = &copy->gameObject();
    copy->speed = 0;
    copy->transform().SetPosition(other.activeScene()->Find("Backdrop")->transform().position());
    bed.PumpUntil([&] { return false; }, 20);  // well within the bullet's second of life
    EXPECT_FALSE(copyObject) << "the other client's copy stayed at the wall";
    EXPECT_TRUE(shot) << "the shooter's bullet was taken by the other client's wall";
}

// Survival guns start at random points of the arena, yet apart even when both clients draw
// alike, so their names do not cover each other; every gun's labels lie under the match display
// and its end panel.
TEST_F(OnlineMatchTest, SurvivalNamesStartApartAndUnderTheMatchDisplay) {
    FillRoom(GameType::Survival, 2, false, 7);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Start, 20000)) << Story();
    bed.PumpUntil([&] { return false; }, 30);  // a gun that moved to another slot reaches the other client
    for (auto& c : clients) {
        App& app = *c.app;
        app.MakeCurrent();
        const int display = app.activeScene()->Find("OnlineCanvas")->GetComponent<Canvas>()->sortingOrder;
        std::vector<Vector2> names;
        for (const Ref<Player>& gun : RoomManager::Instance()->listPlayer) {
            ASSERT_TRUE(gun);
            Transform* canvas = gun->transform().Find("Canvas");
            ASSERT_TRUE(canvas);
            EXPECT_LT(canvas->gameObject().GetComponent<Canvas>()->sortingOrder, display);
            names.push_back(gun->namePlayerText->GetComponent<RectTransform>()->ScreenRect().Center());
        }
        // A short name at the label's size is about 50 pixels wide and 30 high.
        const Vector2 apart = names[0] - names[1];
        EXPECT_TRUE(std::abs(apart.x) > 80 || std::abs(apart.y) > 50) << apart.x << ", " << apart.y;
    }
}

// Quitting the application costs rating only during the start sequence and play, once, stored
// in the profile file before the client leaves the room.
struct QuitCase {
    const char* when;
    GameManager::StatusGame state;
    int elo;
    bool connectionEnded = false;  // the connection to the room ended before the quit
};

class QuitDuring : public OnlineMatchTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuring, TheMatchCostsFifteenOnlyWhileItRuns) {
    const QuitCase c = GetParam();
    // A profile file of its own, in a fresh folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "vornhelm-quit-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    const std::string file = (dir / "profile.db").string();
    App& quitter = *AddPlayer(GameType::Racing1, 2, true, file).app;
    ASSERT_TRUE(bed.PumpUntil([&] { return State(quitter) >= GameManager::StatusGame::SearchingForPlayer; }, 5000));
    if (c.state != GameManager::StatusGame::SearchingForPlayer) {
        // The other player races too only when the match is to be played out.
        Client& other = AddPlayer(GameType::Racing1, 2, c.state == GameManager::StatusGame::End);
        ASSERT_TRUE(bed.PumpUntil([&] { return State(quitter) >= c.state && State(*other.app) >= c.state; }, 40000));
        if (c.state == GameManager::StatusGame::End) bed.PumpUntil([&] { return false; }, 60);
    }
    // A match played out is rated by the quitter's place; quitting afterwards costs nothing.
    const int result = c.state == GameManager::StatusGame::End ? RatingChange(2, OwnGun(quitter).positionGoal) : 0;
    if (c.connectionEnded) {
        quitter.Service<NetService>().client().Disconnect();
        ASSERT_TRUE(bed.PumpUntil([&] { return !quitter.Service<NetService>().client().InRoom(); }, 600));
        ASSERT_EQ(State(quitter), c.state);
    }
    quitter.Quit();
    quitter.Quit();
    EXPECT_FALSE(quitter.Service<NetService>().client().InRoom());
    auto stored = ProfileStore::Open(file);
    EXPECT_EQ(stored->GetInt(Keys::Elo), c.elo + result);
    EXPECT_EQ(stored->GetInt(Keys::ResultElo), result);
    stored.reset();
    clients.clear();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Online, QuitDuring,
                         ::testing::Values(QuitCase{"Searching", GameManager::StatusGame::SearchingForPlayer, 1000},
                                           QuitCase{"Start", GameManager::StatusGame::Start, 985},
                                           QuitCase{"Playing", GameManager::StatusGame::Playing, 985},
                                           QuitCase{"PlayingDisconnected", GameManager::StatusGame::Playing, 1000, true},
                                           QuitCase{"End", GameManager::StatusGame::End, 1000}),
                         [](const auto& info) { return std::string(info.param.when); });

// The parts of an object that are components of type T, as receivers of remote calls.
template <class T>
std::vector<RpcReceiver*> PartsOf(GameObject& object) {
    std::vector<RpcReceiver*> out;
    for (T* part : object.GetComponentsInChildren<T>(true)) out.push_back(part);
    return out;
}

struct CallCase {
    const char* name;
    GameType type;
    const char* templateName;
    const char* message;                               // a call each of the parts below handles
    std::vector<RpcReceiver*> (*parts)(GameObject&);  // the object's parts that take it
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class NetworkedCopy : public OnlineMatchTest, public ::testing::WithParamInterface<CallCase> {};

// Calls reach an object through its networked views. Every client's copy of a networked spawn,
// the spawner's own and the others', can take them: each of its parts has the handler.
TEST_P(NetworkedCopy, TakesItsRemoteCallsOnEveryClient) {
    const CallCase& c = GetParam();
    FillRoom(c.type, 2, false);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << Story();
    App& spawner = *clients[0].app;
    App& other = *clients[1].app;
    spawner.MakeCurrent();
    const Ref<GameObject> spawned =
        spawner.Service<NetService>().Spawn(c.templateName, {0, 500, 0}, Quaternion::Identity());
    ASSERT_TRUE(spawned);
    const int id = spawned->GetComponent<NetworkView>()->viewId();
    Ref<GameObject> copy;
    ASSERT_TRUE(bed.PumpUntil([&] {
        other.MakeCurrent();
        if (NetworkView* view = other.Service<NetService>().FindView(id)) copy = &view->gameObject();
        return copy.IsSet();
    }, 60));
    for (const Ref<GameObject>& object : {spawned, copy}) {
        ASSERT_TRUE(object);
        std::vector<RpcReceiver*> parts = c.parts(*object);
        EXPECT_FALSE(parts.empty());
        for (RpcReceiver* part : parts) EXPECT_NE(part->Signatures(c.message), "") << c.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Online, NetworkedCopy,
    ::testing::Values(CallCase{"Bullet", GameType::Shoot, "bullet", "SetOwner", PartsOf<Bullet>},
                      CallCase{"Target", GameType::Shoot, "Gameplay1/Target2", "SetScale", PartsOf<Enemy>},
                      CallCase{"PickupGroup", GameType::Racing2, "Gameplay4/BulletGroup1", "SetDestroy",
                               PartsOf<ParentBullet>},
                      CallCase{"Pickup", GameType::Racing2, "Gameplay4/BulletGroup1", "SetDestroy",
                               PartsOf<BulletGameplay4>}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh::test

