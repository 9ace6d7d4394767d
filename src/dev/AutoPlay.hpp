// AutoPlay: a bot that plays whole games through the same touches a player makes, for tests, tools
// and benchmarks.
//
// Rules:
// - It runs as a frame-start hook after the platform's input: each frame it adds at most one touch
//   (Began, Moved, Ended: the down, press and up of a tap) at a point of the game view, so the game
//   sees nothing it would not see from a finger.
// - Where to drop: straight above the highest fruit of the held fruit's size (so the two meet),
//   else the column whose highest fruit is lowest. Ties are broken by the seeded generator, so a
//   seed replays the same choices on the same machine.
// - Everything else a player does is a tap too, at the middle of the element's rectangle on screen:
//   the refill break's button, the revive offer's Revive / No thanks, the item bar's buttons, the item
//   offer's use or close button, the Change picker's cells. A tap is a Began and, the next frame, an
//   Ended at the same point. Within a game nothing reaches it by a direct call (but a game the bot
//   ends at kMaxGameSeconds), so a recorded bot game replays from its touches.
// - With items on, now and then it taps Rotate (then drags the tilted box one way and back until the
//   countdown ends), Burst (then taps the highest fruit) or Change (then a cell). Each game starts with
//   itemStock of each item owned, so games do not depend on the ones before; once spent, a tap opens
//   the offer, which the bot takes (a rewarded advert) when its use button can be pressed, else closes.
// - Games are started from the lobby the way its start button does (clear the saved game, start);
//   a game that is still running after kMaxGameSeconds of game time is ended by the bot and counted
//   as not ended by the end check. Hearts are refilled before each game when refillHearts is on.
// - Every frame it checks that each fruit in play is inside the container (in the box's own frame,
//   so a tilted box is handled); a fruit found outside is counted once.
// - Every object it reads may vanish between frames (merges, the stage being replaced); each is
//   looked up again every frame.
// - With watchAdverts on it takes the first three revive offers of a game by watching their rewarded
//   advert, and declines later ones (the advert network closes its adverts by itself for the bot);
//   it closes the fruit-refill break after a short pause, as a player taps Continue.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Runtime.hpp"

class AutoPlay {
public:
    struct Options {
        uint32_t seed = 1;
        bool useItems = false;
        int games = 1;             // games to play; 0: keep playing
        bool refillHearts = true;  // the bot plays on a store of its own
        int dropsBeforeItem = 8;   // with items: drops between two items, then itemChance % a gesture
        int itemChance = 6;
        bool watchAdverts = false;
        int itemStock = 1;  // with items: of each item owned at the start of every game
    };
    struct GameStats {
        int32_t score = 0;
        int64_t merges = 0;
        int drops = 0;
        int itemsUsed = 0;
        int itemsByKind[3] = {0, 0, 0};  // Rotate, Burst, Change
        int reviveOffers = 0;            // revive offers seen
        int revives = 0;                 // offers that ended with the game going on
        int refillBreaks = 0;
        double gameSeconds = 0;  // game time from start to the end of play
        int64_t frames = 0;
        bool endedByCheck = false;
        int fruitsOutside = 0;
    };

    static constexpr double kMaxGameSeconds = 3600;

    explicit AutoPlay(Options options);
    // Registers the bot's input as a frame-start hook of `runtime` (after the platform's).
    void Attach(engine::Runtime& runtime);
    // One frame of the bot; Attach calls it from the frame-start hook.
    void OnFrameStart(engine::Runtime& runtime);

    bool Finished() const {
        return !m_refused.empty() ||
               (m_options.games > 0 && static_cast<int>(m_games.size()) >= m_options.games);
    }
    // Why the game refused to start (broken content), or "" while it has not: the bot stops then.
    const std::string& Refused() const { return m_refused; }
    const std::vector<GameStats>& Games() const { return m_games; }
    // True while a game the bot started is being played.
    bool Playing() const { return m_state == State::Playing; }

private:
    enum class State { WaitLobby, Playing, WaitEnd };
    enum class Gesture { None, Drop, Rotate, Burst };
    enum class Item { None = -1, Rotate = 0, Burst = 1, Change = 2 };  // the item bar's order

    void StartGame();
    void Play(engine::Runtime& runtime);
    // Counts what is up (offers, breaks, revives); nothing is pressed here.
    void Observe();
    // Answers the popup that is up by a tap; true while one is up (nothing else is played then).
    bool HandlePopups(engine::Runtime& runtime);
    void Tap(engine::Runtime& runtime, engine::Vector2 position);
    void FinishGame(bool endedByCheck);
    void CheckContainment();
    bool ChooseItem(engine::Runtime& runtime);
    float ChooseDropX();
    void Touch(engine::Runtime& runtime, engine::Vector2 position, int phase);
    engine::Vector2 ToScreen(engine::Vector3 world) const;

    Options m_options;
    std::mt19937 m_random;
    State m_state = State::WaitLobby;
    Gesture m_gesture = Gesture::None;
    int m_gestureFrame = 0;
    engine::Vector2 m_touchPos;
    engine::Vector2 m_lastTouch;
    bool m_touchDown = false;
    int m_idleFrames = 0;
    bool m_offerOpen = false;  // a revive offer was up last frame
    int m_breakFrames = 0;     // frames the fruit-refill break has been up
    int m_dropsSinceItem = 0;
    bool m_tapPending = false;        // a tap went down last frame; it is lifted this frame
    int m_settleFrames = 0;           // after a tap on the interface: frames left for it to react
    int m_popupFrames = 0;            // frames the popup being answered has been up
    Item m_pendingItem = Item::None;  // tapped, its effect not started yet
    int m_pendingFrames = 0;
    int m_changeTo = 0;  // the Change picker's cell to tap

    GameStats m_current;
    uint64_t m_mergesAtStart = 0;
    double m_startTime = 0;
    const char* m_lastItem = "none";
    double m_lastItemTime = 0;
    std::vector<int32_t> m_outsideIds;  // fruits already counted outside this game
    std::vector<GameStats> m_games;
    std::string m_refused;
};
