// Screen roots: one full screen each (loading, lobby, in-game, game end), plus the popup manager,
// which is a root that stays on.
//
// UIManager initialises every root at start-up (Initialize), calls OnLoad once while the managers
// load, then keeps exactly one of the four step screens entered (OnExit of the previous, OnEnter of
// the next). Entering shows the root's object and so its whole subtree; leaving hides it. Subclasses
// extend each operation and call the base first. The controllers of a root are initialised by its
// OnLoad and entered and left inside its OnEnter and OnExit, in the order the root lists them.
#pragma once

#include <optional>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"

class IUIRoot {
public:
    virtual ~IUIRoot() = default;
    virtual void OnLoad() {}
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    // The game step whose screen this root is; none for roots that are not step screens.
    virtual std::optional<GameStep> ScreenStep() const { return std::nullopt; }
};

template <class T>
class UIRoot : public SingletonObject<T>, public IUIRoot {
public:
    void OnEnter() override { this->gameObject().SetActive(true); }
    void OnExit() override { this->gameObject().SetActive(false); }
};

// The loading screen's switch from the brand image to the animated "loading" text, which the start-up
// asks for when the managers begin to load.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void SetLoading() = 0;
};

// The game-end screen as the game flow sees it: told the final score when it is about to be shown.
class IGameEndScreen {
public:
    virtual ~IGameEndScreen() = default;
    virtual void SetScore(int32_t score) = 0;
};
