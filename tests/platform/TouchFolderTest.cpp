// The touch folding rules, driven frame by frame: what goes in, what the game sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/TouchFolder.hpp"

namespace platform {
namespace {

using engine::TouchPhase;
using engine::Vector2;

const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the listed phases. The switch has no default, so a compiler
    // can warn when an enumerator is left out.
    return "?";
}

// One touch as text, so a failing frame prints whole and readable.
std::string Describe(int id, TouchPhase phase, Vector2 pos, Vector2 delta) {
    // Frames are compared through this text, at the stream's default six significant digits, so a
    // smaller difference in a coordinate would go unnoticed.
    std::ostringstream s;
    s << id << ' ' << PhaseName(phase) << " (" << pos.x << ',' << pos.y << ") d(" << delta.x << ',' << delta.y
      << ')';
    return s.str();
}

// Runs one frame against a fresh InputState, so the result holds just what the folder reported
// this time. Touches keep the order in which InputState lists them, which makes the comparison
// sensitive to order as well as content.
std::vector<std::string> Emit(TouchFolder& folder) {
    engine::InputState input;
    input.BeginFrame();
    folder.EmitFrame(input);
    std::vector<std::string> out;
    for (const auto& t : input.touches())
        out.push_back(Describe(t.fingerId, t.phase, t.position, t.deltaPosition));
    return out;
}

enum class Op { Down, Move, Up, Cancel, CancelAll };
// One call to make on the folder. Cancel ignores p, and CancelAll ignores both id and p.
struct Event {
    Op op;
    int id = 0;
    Vector2 p{};
};
// One expected touch. The delta defaults to zero, so table rows leave it out for Began, Stationary
// and lifts that happen at the last reported position.
struct Want {
    int id;
    TouchPhase phase;
    Vector2 pos;
    Vector2 delta{};
};
// The events are all fed in before the frame is emitted, then the report must equal want. Empty
// events stand for a frame without input, and an empty want means that no touch may be reported.
struct Frame {
    std::vector<Event> events;
    std::vector<Want> want;
};
struct Case {
    const char* name;
    std::vector<Frame> frames;
};

// These one-letter builders keep the table rows below short enough to read as a timeline.
Event D(int id, Vector2 p) {
    return {Op::Down, id, p};
}
Event M(int id, Vector2 p) {
    return {Op::Move, id, p};
}
Event U(int id, Vector2 p) {
    return {Op::Up, id, p};
}
Event C(int id) {
    return {Op::Cancel, id, {}};
}
Event CancelAll() {
    return {Op::CancelAll, 0, {}};
}

// The points are all different, so a wrong position or a delta taken from the wrong point shows
// up. For example, B - A is (2, 4), while Cp - A is (20, -15).
constexpr Vector2 A{10, 20}, B{12, 24}, Cp{30, 5}, Dp{31, 7}, E{50, 60};
constexpr auto Began = TouchPhase::Began, Moved = TouchPhase::Moved, Still = TouchPhase::Stationary,
               Ended = TouchPhase::Ended, Canceled = TouchPhase::Canceled;

// Each row is a name followed by its frames. Deltas run from the last reported position, not from
// the last event: in "drag", moves to Cp and Dp in one frame give a single Moved with Dp - B,
// which is (19, -17). When one frame's events need several phases for an id, the rest wait: down,
// up, down, up yields Began, Ended, Began, Ended over four frames. A Canceled report uses the
// latest moved position, so M(3, B) then C(3) ends at B.
const std::vector<Case> kCases = {
    {"tap within one frame", {{{D(0, A), U(0, B)}, {{0, Began, A}}}, {{}, {{0, Ended, B, B - A}}}, {{}, {}}}},
    {"down, move and up within one frame",
     {{{D(0, A), M(0, Cp), U(0, B)}, {{0, Began, A}}}, {{}, {{0, Ended, B, B - A}}}, {{}, {}}}},
    {"drag",
     {{{D(0, A)}, {{0, Began, A}}},
      {{M(0, B)}, {{0, Moved, B, B - A}}},
      {{}, {{0, Still, B}}},
      {{M(0, Cp), M(0, Dp)}, {{0, Moved, Dp, Dp - B}}},
      {{U(0, Dp)}, {{0, Ended, Dp}}},
      {{}, {}}}},
    {"a move in the down frame shows on the next",
     {{{D(1, A), M(1, B)}, {{1, Began, A}}}, {{}, {{1, Moved, B, B - A}}}, {{}, {{1, Still, B}}}}},
    {"two fingers, the first lifted: the second becomes index 0",
     {{{D(0, A), D(1, B)}, {{0, Began, A}, {1, Began, B}}},
      {{U(0, A)}, {{0, Ended, A}, {1, Still, B}}},
      {{M(1, Cp)}, {{1, Moved, Cp, Cp - B}}}}},
    {"order follows the downs, not the ids",
     {{{D(2, A)}, {{2, Began, A}}}, {{D(1, B)}, {{2, Still, A}, {1, Began, B}}}}},
    {"cancel", {{{D(3, A)}, {{3, Began, A}}}, {{M(3, B), C(3)}, {{3, Canceled, B, B - A}}}, {{}, {}}}},
    {"cancel in the down frame still reports the press",
     {{{D(3, A), C(3)}, {{3, Began, A}}}, {{}, {{3, Canceled, A}}}, {{}, {}}}},
    {"re-press within one frame",
     {{{D(0, A)}, {{0, Began, A}}},
      {{U(0, B), D(0, Cp)}, {{0, Ended, B, B - A}}},
      {{}, {{0, Began, Cp}}},
      {{}, {{0, Still, Cp}}}}},
    {"a move after the re-press belongs to the new press",
     {{{D(0, A)}, {{0, Began, A}}},
      {{U(0, B), D(0, Cp), M(0, E)}, {{0, Ended, B, B - A}}},
      {{}, {{0, Began, Cp}}},
      {{}, {{0, Moved, E, E - Cp}}}}},
    {"two taps within one frame take four frames",
     {{{D(0, A), U(0, B), D(0, Cp), U(0, Dp)}, {{0, Began, A}}},
      {{}, {{0, Ended, B, B - A}}},
      {{}, {{0, Began, Cp}}},
      {{}, {{0, Ended, Dp, Dp - Cp}}},
      {{}, {}}}},
    {"a waiting re-press does not hold back other fingers",
     {{{D(0, A)}, {{0, Began, A}}},
      {{U(0, A), D(0, B), D(1, E)}, {{0, Ended, A}, {1, Began, E}}},
      {{}, {{0, Began, B}, {1, Still, E}}}}},
    {"moves after up are ignored",
     {{{D(0, A)}, {{0, Began, A}}}, {{U(0, B), M(0, Cp)}, {{0, Ended, B, B - A}}}, {{M(0, Dp)}, {}}}},
    {"move, up and cancel of an id never pressed are ignored", {{{M(4, A), U(4, B), C(4)}, {}}, {{}, {}}}},
    {"a second down without an up cancels the first press",
     {{{D(0, A)}, {{0, Began, A}}}, {{D(0, B)}, {{0, Canceled, A}}}, {{}, {{0, Began, B}}}}},
    {"cancel all",
     {{{D(0, A), D(1, B)}, {{0, Began, A}, {1, Began, B}}},
      {{CancelAll(), M(1, Cp)}, {{0, Canceled, A}, {1, Canceled, B}}},
      {{}, {}}}},
    {"moving away and back within a frame is stationary",
     {{{D(0, A)}, {{0, Began, A}}}, {{M(0, B), M(0, A)}, {{0, Still, A}}}}},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The fixture holds no state; the test body builds its own folder for each table row.
class TouchFolderCases : public ::testing::TestWithParam<Case> {};

TEST_P(TouchFolderCases, ReportsOnePhasePerFrame) {
    // One folder lives through all frames of the case, because presses and waiting reports must
    // carry over from one frame to the next.
    TouchFolder folder;
    const Case& c = GetParam();
    for (size_t f = 0; f < c.frames.size(); ++f) {
        for (const Event& e : c.frames[f].events) {
            switch (e.op) {
                case Op::Down:
                    folder.Down(e.id, e.p);
                    break;
                case Op::Move:
                    folder.Move(e.id, e.p);
                    break;
                case Op::Up:
                    folder.Up(e.id, e.p);
                    break;
                case Op::Cancel:
                    folder.Cancel(e.id);
                    break;
                case Op::CancelAll:
                    folder.CancelAll();
                    break;
            }
        }
        // Expected touches go through the same Describe as the reported ones, so both sides share
        // formatting and a mismatch prints as readable lines.
        std::vector<std::string> want;
        for (const Want& w : c.frames[f].want) want.push_back(Describe(w.id, w.phase, w.pos, w.delta));
        // EXPECT rather than ASSERT lets later frames run after a mismatch, showing how it carries
        // on. Frames are numbered from 1 in the message.
        EXPECT_EQ(Emit(folder), want) << "frame " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TouchFolderCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores in test
                             // names, so spaces and punctuation are dropped: "cancel all" becomes
                             // "cancelall". Table names must therefore stay non-empty and distinct
                             // after stripping. The cast to unsigned char is needed because
                             // isalnum is undefined for negative values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Empty speaks of reports still to be made, not of fingers on the screen. A tap finished before
// the first frame still needs two frames, Began and then Ended, before the folder is empty.
TEST(TouchFolder, EndsEmptyAfterAllFingersLift) {
    TouchFolder folder;
    EXPECT_TRUE(folder.Empty());
    folder.Down(0, A);
    folder.Up(0, B);
    EXPECT_FALSE(folder.Empty());
    Emit(folder);
    EXPECT_FALSE(folder.Empty()) << "the Ended report is still owed";
    Emit(folder);
    EXPECT_TRUE(folder.Empty());
}

// A flood of taps on one id in a single frame: bounded, and still one report per frame.
TEST(TouchFolder, FloodOfTapsStaysBoundedAndOrderly) {
    TouchFolder folder;
    // All 1000 presses arrive before the first frame is emitted, so none can be reported in
    // between and they pile up in the folder.
    for (int i = 0; i < 1000; ++i) {
        folder.Down(0, {static_cast<float>(i), 0});
        folder.Up(0, {static_cast<float>(i), 1});
    }
    int frames = 0, began = 0, ended = 0;
    // The limit of 10000 frames ends the test even if the folder were never to become empty; 1000
    // full taps would need just 2000.
    while (!folder.Empty() && frames < 10000) {
        engine::InputState input;
        folder.EmitFrame(input);
        // ASSERT stops here on a wrong count, since reading touch 0 below needs one to exist. It
        // also checks that the waiting taps of one id come out one at a time.
        ASSERT_EQ(input.touchCount(), 1);
        const auto& t = input.GetTouch(0);
        (t.phase == TouchPhase::Began ? began : ended) += 1;
        ++frames;
    }
    // Exactly kMaxContacts of the 1000 presses are reported. Which of them survive is not checked.
    EXPECT_EQ(began, static_cast<int>(TouchFolder::kMaxContacts));
    // Anything other than Began was counted as an end, so equal counts mean two reports per press
    // and no extra Moved or Stationary frames.
    EXPECT_EQ(ended, began);
}

// Random presses, moves, lifts and cancels on a few ids: every frame and every press keeps the rules.
TEST(TouchFolder, RandomStreamsKeepTheRules) {
    // The fixed seed repeats the same streams on each run. Values come straight from the generator
    // with %, because the standard distributions may give different results on different
    // libraries.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        TouchFolder folder;
        std::map<int, TouchPhase> lastPhase;  // per id, the phase reported most recently
        // Holds the position last reported for an id, not the last one fed in, since deltas are
        // measured between reports.
        std::map<int, Vector2> lastPos;
        for (int frame = 0; frame < 60; ++frame) {
            // Between 0 and 4 events per frame, so quiet frames occur as well as frames where
            // several events hit the same id.
            const int events = static_cast<int>(rng() % 5);
            for (int i = 0; i < events; ++i) {
                // Just three ids are used, which makes re-presses, doubled downs and events for
                // ids that are not pressed frequent.
                const int id = static_cast<int>(rng() % 3);
                // Braces fix the evaluation order, so x is drawn before y on every compiler and
                // the stream stays reproducible.
                const Vector2 p{static_cast<float>(rng() % 100), static_cast<float>(rng() % 100)};
                // Moves take two of the five outcomes; down, up and cancel take one each.
                switch (rng() % 5) {
                    case 0:
                        folder.Down(id, p);
                        break;
                    case 1:
                    case 2:
                        folder.Move(id, p);
                        break;
                    case 3:
                        folder.Up(id, p);
                        break;
                    default:
                        folder.Cancel(id);
                        break;
                }
            }
            engine::InputState input;
            folder.EmitFrame(input);
            std::vector<int> ids;
            for (const auto& t : input.touches()) {
                SCOPED_TRACE(::testing::Message()
                             << "round " << round << " frame " << frame << " id " << t.fingerId);
                // The per-id maps below assume one report per id and frame, so a duplicate ends
                // the test at once.
                ASSERT_EQ(std::count(ids.begin(), ids.end(), t.fingerId), 0) << "an id twice in one frame";
                ids.push_back(t.fingerId);
                auto last = lastPhase.find(t.fingerId);
                // An id counts as live if its last report was neither Ended nor Canceled. An id
                // not reported yet in this round is not live.
                const bool wasLive = last != lastPhase.end() && last->second != TouchPhase::Ended &&
                                     last->second != TouchPhase::Canceled;
                if (t.phase == TouchPhase::Began) {
                    EXPECT_FALSE(wasLive) << "Began while the previous press was still live";
                    EXPECT_EQ(t.deltaPosition, Vector2{});
                } else {
                    // This must stop the test, because without an earlier Began lastPos holds no
                    // meaningful position to compare with.
                    ASSERT_TRUE(wasLive) << "a phase after Began without a Began";
                    // Stepping back by the delta must land on the previous report: after (10, 20),
                    // a report at (12, 24) needs a delta of (2, 4). Exact comparison works because
                    // the coordinates are small whole numbers.
                    EXPECT_EQ(t.position - t.deltaPosition, lastPos[t.fingerId]);
                }
                // Together with the check above, a zero delta means a Stationary touch sits
                // exactly where it was last reported.
                if (t.phase == TouchPhase::Stationary) {
                    EXPECT_EQ(t.deltaPosition, Vector2{});
                }
                // Updated after the checks, which need the values of the previous report.
                lastPhase[t.fingerId] = t.phase;
                lastPos[t.fingerId] = t.position;
            }
            // A live press not reported this frame would be a lost frame.
            for (const auto& [id, phase] : lastPhase) {
                // A finished id may be silent. If a new press for it is waiting, it becomes live
                // here once its Began is reported.
                if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) continue;
                EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << "live id " << id << " went silent";
            }
        }
    }
}

TEST(TouchFingerIds, HandsOutSmallIdsAndReusesTheSmallestFreed) {
    FingerIds ids;
    using K = FingerIds::Key;
    // otherDevice shares its second number with a and differs in the first, so the table can show
    // that both parts of a key count.
    const K a{7, 100}, b{7, 200}, c{7, 300}, d{7, 400}, e{7, 500}, otherDevice{8, 100};
    // want is the value the call returns: the finger id for the key, or -1 when Release or Find
    // does not know it.
    struct Step {
        enum { Acquire, Release, Find } op;
        K key;
        int want;
    };
    // The steps share one FingerIds, so order matters. Acquiring a twice gives 1 both times.
    // Releasing b frees 2, which d takes, while e gets 4 because 1 to 3 are in use. Once a and c
    // are released, 1 and 3 are free: otherDevice takes 1 as the smallest, then c gets 3. Finding
    // a afterwards gives -1, although otherDevice now holds its old number.
    const std::vector<Step> steps = {
        {Step::Acquire, a, 1}, {Step::Acquire, b, 2}, {Step::Acquire, c, 3},  {Step::Acquire, a, 1},
        {Step::Release, b, 2}, {Step::Find, b, -1},   {Step::Release, b, -1}, {Step::Acquire, d, 2},
        {Step::Acquire, e, 4}, {Step::Release, a, 1}, {Step::Release, c, 3},  {Step::Acquire, otherDevice, 1},
        {Step::Acquire, c, 3}, {Step::Find, e, 4},    {Step::Find, a, -1},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        int got = s.op == Step::Acquire   ? ids.Acquire(s.key)
                  : s.op == Step::Release ? ids.Release(s.key)
                                          : ids.Find(s.key);
        EXPECT_EQ(got, s.want) << "step " << i;
    }
    // Before this, e held 4. Getting 1 now shows that Clear forgets the keys and also starts the
    // numbering again.
    ids.Clear();
    EXPECT_EQ(ids.Acquire(e), 1);
}

}  // namespace
}  // namespace platform
