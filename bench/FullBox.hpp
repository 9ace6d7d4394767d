// What the frame benchmarks call a full box: the top of the pile within 2 units of the danger line
// (4.25 above the box's centre, in the box's own frame), read from the fruits in play.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "dev/AutoPlay.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"

namespace bench {

constexpr float kFullTop = 2.25f;

inline float PileTop() {
    auto* drop = StageController_Drop::Instance();
    auto* input = StageController_Input::Instance();
    float top = -100;
    if (!drop || !input || !input->m_boxTransform) return top;
    for (ObjectStep* f : drop->DropList())
        if (f->IsDrop)
            top = std::max(top, input->m_boxTransform->InverseTransformPoint(f->transform().position()).y +
                                    f->Width() / 2);
    return top;
}

inline bool BoxIsFull() {
    return PileTop() >= kFullTop;
}

// Plays bot games until one is in play with a full box, a frame of `frame` seconds at a time. A game
// that is over is replaced by a new one from `make` (a unique_ptr to a game with Start(), rt and bot)
// with the next seed; `beforeFrame(game)` runs before each frame played on the way. False when a new
// game does not get through start-up.
template <class G, class Make, class BeforeFrame>
bool PlayUntilFullBox(std::unique_ptr<G>& game, std::unique_ptr<AutoPlay>& bot, uint32_t& seed, double frame,
                      Make make, BeforeFrame beforeFrame) {
    for (;;) {
        if (!game || (!bot->Playing() && bot->Finished())) {
            bot.reset();
            game.reset();
            game = make();
            if (!game->Start()) return false;
            AutoPlay::Options o;
            o.seed = seed++;
            bot = std::make_unique<AutoPlay>(o);
            game->bot = bot.get();
        }
        if (bot->Playing() && BoxIsFull()) return true;
        beforeFrame(*game);
        game->rt->Tick(frame);
    }
}

}  // namespace bench
