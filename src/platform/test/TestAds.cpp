/*
 * Plays the ad kit's side: the game's calls update the per-format maps, and the listener's
 * callbacks run synchronously inside those calls. A successful load makes a format ready, showing
 * a full-screen advert uses that up, and Close ends the showing. Scripted answers and a test
 * driving by hand go through the same FinishLoad, Reward and Close, so the listener hears the same
 * either way.
 */
#include "platform/test/TestAds.hpp"

#include <stdexcept>

namespace platform {

void TestAds::Start(const std::string&, std::function<void(bool)> finish) {
    // Checked before startHolds, so throwing wins when both are set, and `finish` is not called.
    if (startThrows) throw std::runtime_error("the kit would not start");
    if (startHolds) {
        heldStart = std::move(finish);
        return;
    }
    if (finish) finish(startResult);
}

bool TestAds::IsReady(AdFormat format, const std::string&) const {
    auto it = m_ready.find(format);
    return it != m_ready.end() && it->second;
}

AdInfo TestAds::Info(AdFormat format) const {
    auto it = m_units.find(format);
    return {it == m_units.end() ? "" : it->second, "TestNetwork", "test-placement", revenue};
}

void TestAds::Load(AdFormat format, const std::string& adUnitId) {
    m_units[format] = adUnitId;
    ++loads[format];
    // For a format the test never set, operator[] adds an empty optional, which leaves the load
    // waiting. The unit id is stored first because FinishLoad reports it through Info.
    if (const auto& answer = loadResult[format]) FinishLoad(format, *answer);
}

void TestAds::FinishLoad(AdFormat format, bool ok) {
    if (ok) {
        m_ready[format] = true;
        if (m_listener.loaded) m_listener.loaded(format, Info(format));
    } else {
        m_ready[format] = false;
        if (m_listener.loadFailed) m_listener.loadFailed(format, Info(format).adUnitId, "no fill");
    }
}

void TestAds::Show(AdFormat format, const std::string&) {
    ++shows[format];
    // Views return early: they keep their ready flag and do not enter m_showing, so Close does
    // nothing for them.
    if (format == AdFormat::Banner || format == AdFormat::MRec) {
        visible[format] = true;
        if (onView) onView(format, true);
        return;
    }
    const AdInfo info = Info(format);
    // Cleared before any callback runs, so a listener that loads again from inside one, and is
    // answered at once, keeps its new ready flag.
    m_ready[format] = false;
    if (failDisplay[format]) {
        if (m_listener.displayFailed) m_listener.displayFailed(format, info, "display failed");
        return;
    }
    m_showing[format] = true;
    if (m_listener.shown) m_listener.shown(format, info);
    if (format != AdFormat::Rewarded) {
        if (closeInterstitials) Close(format);
        return;
    }
    if (m_listener.revenue) m_listener.revenue(format, info);
    if (playOut == PlayOut::RewardThenClose) Reward();
    // RewardThenClose sends reward then closed, CloseBeforeReward sends closed alone, and Hold
    // sends neither.
    if (playOut != PlayOut::Hold) Close(format);
}

void TestAds::Hide(AdFormat format, const std::string&) {
    ++hides[format];
    visible[format] = false;
    if (onView && (format == AdFormat::Banner || format == AdFormat::MRec)) onView(format, false);
}

AdLayout TestAds::GetLayout(AdFormat format, const std::string&) const {
    if (format == AdFormat::MRec) return {0, 0, 300, 250};
    return {0, 0, 320, 50};
}

void TestAds::ShowConsentDialog(std::function<void()> done) {
    ++consentDialogs;
    if (done) done();
}

void TestAds::Reward() {
    if (m_listener.reward) m_listener.reward(Info(AdFormat::Rewarded));
}

void TestAds::Close(AdFormat format) {
    if (!m_showing[format]) return;
    // Dropped before the callback, so a nested or repeated Close is ignored and each showing
    // reports closed once.
    m_showing[format] = false;
    if (m_listener.closed) m_listener.closed(format, Info(format));
}

void TestAds::Click(AdFormat format) {
    if (m_listener.clicked) m_listener.clicked(format, Info(format));
}

bool TestAds::IsShowing(AdFormat format) const {
    auto it = m_showing.find(format);
    return it != m_showing.end() && it->second;
}

}  // namespace platform
