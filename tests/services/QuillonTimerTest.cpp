// The play-time clock, driven by ticking the runtime and moving the fake clock.
#include "services/QuillonTimer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/TestServices.hpp"

namespace {

using namespace std::chrono;

// Counts flushes, which the memory store cannot show.
class FlushCountingStore final : public platform::IPreferenceStore {
public:
    // Takes over the wrapped store, which lives exactly as long as this wrapper.
    explicit FlushCountingStore(std::unique_ptr<platform::IPreferenceStore> inner)
        : m_inner(std::move(inner)) {}
    int flushes = 0;

    using IPreferenceStore::GetInt;
    using IPreferenceStore::GetString;
    std::optional<std::string> GetString(std::string_view key) override { return m_inner->GetString(key); }
    std::optional<int32_t> GetInt(std::string_view key) override { return m_inner->GetInt(key); }
    bool SetString(std::string_view key, std::string_view value) override {
        return m_inner->SetString(key, value);
    }
    bool SetInt(std::string_view key, int32_t value) override { return m_inner->SetInt(key, value); }
    bool HasKey(std::string_view key) override { return m_inner->HasKey(key); }
    bool DeleteKey(std::string_view key) override { return m_inner->DeleteKey(key); }
    bool DeleteAll() override { return m_inner->DeleteAll(); }
    // Counts the call before passing it on, so a flush that fails is counted too. A flush the
    // inner store makes on its own account is not.
    bool Flush() override {
        ++flushes;
        return m_inner->Flush();
    }
    void BeginBatch() override { m_inner->BeginBatch(); }
    bool CommitBatch() override { return m_inner->CommitBatch(); }
    bool IsPersistent() const override { return false; }

private:
    std::unique_ptr<platform::IPreferenceStore> m_inner;
};

struct QuillonTimerTest : ::testing::Test {
    testbed::Services services;
    // Points into the store owned by services.prefs, so it is valid only while that store stays in
    // place.
    FlushCountingStore* store = nullptr;
    engine::Runtime runtime;
    QuillonTimer* timer = nullptr;

    QuillonTimerTest() {
        // The order matters: the original store moves into the wrapper, the raw pointer is taken
        // while this function still owns the wrapper, and Install and the timer come after the
        // swap so that they meet the counting store.
        auto counting = std::make_unique<FlushCountingStore>(std::move(services.prefs));
        store = counting.get();
        services.prefs = std::move(counting);
        services.Install();
        timer = engine::GameObject::Create("GameServices")->AddComponent<QuillonTimer>();
    }

    // Quarter-second frames add up exactly.
    void Seconds(double s, double frame = 0.25) {
        // Adding 0.5 rounds to the nearest whole number of frames, so a quotient just under an
        // integer does not lose one: 1.5 seconds at 0.25 gives 6 ticks.
        for (int i = 0; i < static_cast<int>(s / frame + 0.5); ++i) runtime.Tick(frame);
    }

    // No frames run during the stay, so the clock is the only thing that can tell the timer how
    // long it lasted.
    void StayInBackground(seconds stay) {
        runtime.SetApplicationPaused(true);
        services.clock.Advance(stay);
        runtime.SetApplicationPaused(false);
    }
};

TEST_F(QuillonTimerTest, CountsOnlyOnceLoadedAndContinuesTheStoredTotal) {
    services.prefs->SetInt("QuillonGameTime", 100);
    Seconds(2);
    EXPECT_EQ(timer->GetGameTimeTotal(), 0);

    timer->Load();
    services.prefs->SetInt("QuillonGameTime", 5);
    timer->Load();  // a second load reads nothing
    EXPECT_EQ(timer->GetGameTimeTotal(), 100);

    runtime.time().timeScale = 0.5f;
    Seconds(1.5);
    // Six frames add 1.5 real seconds to the total and the game time, while half speed gives the
    // scaled time 0.75. The stored whole number is cut, so 101.5 is kept as 101.
    EXPECT_DOUBLE_EQ(timer->GetGameTimeTotal(), 101.5);
    EXPECT_DOUBLE_EQ(timer->GetGameTime(), 1.5);
    EXPECT_DOUBLE_EQ(timer->GetScaledGameTime(), 0.75);
    EXPECT_EQ(services.prefs->GetInt("QuillonGameTime"), 101);
}

TEST_F(QuillonTimerTest, StoresEachWholeSecondAndFlushesEverySeventhWrite) {
    timer->Load();
    Seconds(6.75);
    EXPECT_EQ(services.prefs->GetInt("QuillonGameTime"), 6);
    // Seconds 1 to 6 have made six writes; the seventh, at 7.00, brings the first flush, and the
    // fourteenth the second.
    EXPECT_EQ(store->flushes, 0);
    Seconds(0.25);
    EXPECT_EQ(services.prefs->GetInt("QuillonGameTime"), 7);
    EXPECT_EQ(store->flushes, 1);
    Seconds(7);
    EXPECT_EQ(services.prefs->GetInt("QuillonGameTime"), 14);
    EXPECT_EQ(store->flushes, 2);
}

TEST_F(QuillonTimerTest, TenMinutesAwayStartANewPlayingPeriod) {
    struct Case {
        seconds stay;
        double gameTimeAfter;
    };
    // The limit itself counts as a new period: 599 seconds keep the 4 seconds played, 600 reset
    // them.
    const Case cases[] = {{seconds{599}, 4.0}, {seconds{600}, 0.0}};
    for (const auto& c : cases) {
        timer->gameTime = timer->scaledGameTime = timer->gameTimeTotal = 0;
        // On the second pass this reads nothing, so the 4 seconds stored by the first pass do not
        // come back and the total starts from 0 again.
        timer->Load();
        Seconds(4);
        StayInBackground(c.stay);
        EXPECT_EQ(timer->GetPausedTime(), c.stay.count());
        EXPECT_DOUBLE_EQ(timer->GetGameTime(), c.gameTimeAfter) << c.stay.count();
        EXPECT_DOUBLE_EQ(timer->GetScaledGameTime(), c.gameTimeAfter) << c.stay.count();

        runtime.Tick(0.25);  // the frame that spans the stay counts nothing
        // The total survives the stay in both cases; only the game time and the scaled time start
        // over.
        EXPECT_DOUBLE_EQ(timer->GetGameTimeTotal(), 4.0) << c.stay.count();
        runtime.Tick(0.25);
        EXPECT_DOUBLE_EQ(timer->GetGameTimeTotal(), 4.25) << c.stay.count();
        EXPECT_DOUBLE_EQ(timer->GetGameTime(), c.gameTimeAfter + 0.25) << c.stay.count();
    }
}

TEST_F(QuillonTimerTest, ALongInstallationStillCountsEveryFrame) {
    services.prefs->SetInt("QuillonGameTime", 300000);  // about 83 hours of play
    timer->Load();
    for (int i = 0; i < 600; ++i) runtime.Tick(1.0 / 60);
    // Needs a total in double precision. Near 300000 a float moves in steps of 1/32, so each 1/60
    // frame would round up to 0.03125 and 600 frames would add 18.75 seconds instead of 10.
    EXPECT_NEAR(timer->GetGameTimeTotal(), 300010.0, 1e-3);
}

TEST_F(QuillonTimerTest, CurrentTimeIsLocalSecondsSince2022) {
    // 2024-03-05 12:00 UTC is 21:00 at UTC+9: 794 days and 21 hours after 2022-01-01 00:00.
    services.clock.Set(platform::UtcTime{sys_days{year{2024} / 3 / 5} + hours{12}}, 9 * 3600);
    // The years 2022 and 2023 give 730 days, and 31 + 29 + 4 days of 2024 bring it to 794.
    EXPECT_EQ(QuillonTimer::GetCurrentTime(), 794 * 86400 + 21 * 3600);
    services.clock.SetOffset(-5 * 3600);
    EXPECT_EQ(QuillonTimer::GetCurrentTime(), 794 * 86400 + 7 * 3600);
}

}  // namespace
