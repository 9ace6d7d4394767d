// The game's own sinf, cosf, sincosf, expf and powf: within one ulp of a long double reference over
// every input range the game meets and far beyond it, C99's special values, and the process's calls
// (the physics libraries' too) really reach them.
#include "engine/StableMath.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using engine::stable::Cos;
using engine::stable::Exp;
using engine::stable::Pow;
using engine::stable::Sin;

// Distance in ulps between two floats of the same sign (both NaN: 0).
int64_t Ulps(float a, float b) {
    // Two NaNs count as equal whatever their bits. A NaN against a number gives the largest
    // distance, so it fails any bound.
    if (std::isnan(a) && std::isnan(b)) return 0;
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<int64_t>::max();
    int32_t ia, ib;
    // memcpy reads the bits without breaking the aliasing rules.
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Negative floats grow in size as their bits grow. Subtracting from the minimum turns them
    // round, so the integers follow the order of the floats: -0 becomes 0, the same as +0, and the
    // smallest negative float becomes -1.
    if (ia < 0) ia = std::numeric_limits<int32_t>::min() - ia;
    if (ib < 0) ib = std::numeric_limits<int32_t>::min() - ib;
    // The difference is taken in 64 bits, since two far-apart values would overflow 32.
    return std::llabs(static_cast<int64_t>(ia) - ib);
}

// Every `step`-th float between lo and hi, by bit pattern.
template <class F>
void Sweep(float lo, float hi, uint32_t step, F check) {
    // x moves on inside the body, by bit pattern. Equal bit steps give each power of two about the
    // same number of samples: with a step of 997, some 8400.
    for (float x = lo; x < hi;) {
        check(x);
        uint32_t b;
        std::memcpy(&b, &x, 4);
        // Going up means smaller bits for a negative x and larger bits for a positive one. The
        // comparison catches a subtraction that wraps below zero.
        b = x < 0 ? (b - step > b ? 0 : b - step) : b + step;
        // Reaching or passing the bits of -0 restarts the walk at +0. Without this, 0x80000100
        // less 997 would give 0x7FFFFD1B, a NaN, and the loop would end before the positive half.
        if (x < 0 && b <= 0x80000000u) b = 0;
        std::memcpy(&x, &b, 4);
    }
}

TEST(StableMath, WithinOneUlpOfTheExactResult) {
    struct Range {
        const char* what;
        float lo, hi;
    };
    const Range angles[] = {{"small", -1e-3f, 1e-3f},
                            {"a turn", -7.0f, 7.0f},
                            {"many turns", -2e4f, 2e4f},
                            {"far out", 1e6f, 2.6e8f}};
    for (const Range& r : angles) {
        int64_t worst = 0;
        Sweep(r.lo, r.hi, 997, [&](float x) {
            worst = std::max(worst, Ulps(Sin(x), static_cast<float>(std::sin(static_cast<long double>(x)))));
            worst = std::max(worst, Ulps(Cos(x), static_cast<float>(std::cos(static_cast<long double>(x)))));
        });
        EXPECT_LE(worst, 1) << "sin and cos, " << r.what;
    }
    int64_t worst = 0;
    // The bounds stay just inside what a float can hold: e^88.7 is a little below the largest
    // float, and e^-103 is near the smallest subnormal.
    Sweep(-103.0f, 88.7f, 331, [&](float x) {
        worst = std::max(worst, Ulps(Exp(x), static_cast<float>(std::exp(static_cast<long double>(x)))));
    });
    EXPECT_LE(worst, 1) << "exp";
    // Bases lie on both sides of 1, some very close to it, where a small error in the logarithm is
    // multiplied by y.
    const float bases[] = {1e-30f, 0.015f, 0.5f, 0.98f, 0.9999f, 1.0001f, 2.0f, 3.7f, 1e6f, 3e30f};
    worst = 0;
    for (float x : bases)
        Sweep(-40.0f, 40.0f, 4099, [&](float y) {
            const long double exact = std::pow(static_cast<long double>(x), static_cast<long double>(y));
            // Results that overflow or fall below the smallest normal float are left out of the
            // measurement. The return skips this one sample, not the sweep.
            if (exact > std::numeric_limits<float>::max() || exact < std::numeric_limits<float>::min())
                return;
            worst = std::max(worst, Ulps(Pow(x, y), static_cast<float>(exact)));
        });
    EXPECT_LE(worst, 1) << "pow";
}

TEST(StableMath, SpecialValuesFollowC99) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float got, want;
        const char* what;
    };
    // Some cases sit on an edge: 2^-149 is the smallest subnormal while 2^-151 rounds to 0, and
    // 1e10 is an even whole number, so a negative base gives plus infinity.
    const Case cases[] = {
        {Sin(0.0f), 0.0f, "sin 0"},
        {Sin(-0.0f), -0.0f, "sin -0"},
        {Sin(inf), nan, "sin inf"},
        {Sin(nan), nan, "sin nan"},
        {Cos(0.0f), 1.0f, "cos 0"},
        {Cos(-inf), nan, "cos -inf"},
        {Exp(0.0f), 1.0f, "exp 0"},
        {Exp(-inf), 0.0f, "exp -inf"},
        {Exp(inf), inf, "exp inf"},
        {Exp(89.0f), inf, "exp overflow"},
        {Exp(-110.0f), 0.0f, "exp underflow"},
        {Exp(nan), nan, "exp nan"},
        {Pow(nan, 0.0f), 1.0f, "pow(nan, 0)"},
        {Pow(1.0f, nan), 1.0f, "pow(1, nan)"},
        {Pow(-1.0f, inf), 1.0f, "pow(-1, inf)"},
        {Pow(-0.0f, -3.0f), -inf, "pow(-0, -3)"},
        {Pow(0.0f, -3.0f), inf, "pow(0, -3)"},
        {Pow(-0.0f, -2.0f), inf, "pow(-0, -2)"},
        {Pow(-0.0f, 3.0f), -0.0f, "pow(-0, 3)"},
        {Pow(-0.0f, 2.5f), 0.0f, "pow(-0, 2.5)"},
        {Pow(0.5f, inf), 0.0f, "pow(0.5, inf)"},
        {Pow(2.0f, inf), inf, "pow(2, inf)"},
        {Pow(0.5f, -inf), inf, "pow(0.5, -inf)"},
        {Pow(-inf, -3.0f), -0.0f, "pow(-inf, -3)"},
        {Pow(-inf, 3.0f), -inf, "pow(-inf, 3)"},
        {Pow(-inf, 2.0f), inf, "pow(-inf, 2)"},
        {Pow(inf, -1.0f), 0.0f, "pow(inf, -1)"},
        {Pow(-2.0f, 0.5f), nan, "pow(-2, 0.5)"},
        {Pow(-2.0f, 3.0f), -8.0f, "pow(-2, 3)"},
        {Pow(-2.0f, 1e10f), inf, "pow(-2, 1e10)"},
        {Pow(2.0f, 128.0f), inf, "pow(2, 128)"},
        {Pow(2.0f, -149.0f), std::ldexp(1.0f, -149), "pow(2, -149)"},
        {Pow(2.0f, -151.0f), 0.0f, "pow(2, -151)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ulps(c.got, c.want), 0) << c.what << ": " << c.got;
        // Ulps treats -0 and +0 as the same value, so the sign of a zero needs a check of its own.
        if (c.want == 0) EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what;
    }
}

TEST(StableMath, TheProcessCallsReachTheGamesOwn) {
    // Through the dynamic linker, as Box2D's and Bullet's calls go.
    for (const char* name : {"sinf", "cosf", "sincosf", "expf", "powf"}) {
        // RTLD_DEFAULT searches in the dynamic linker's usual order, so this finds the definition
        // that other libraries' calls would bind to.
        void* found = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(found, nullptr) << name;
        Dl_info info{};
        // dladdr names the loaded file that contains the address, which tells the system's maths
        // library from the game's own code.
        ASSERT_NE(dladdr(found, &info), 0) << name;
        EXPECT_EQ(std::string(info.dli_fname).find("libm.so"), std::string::npos)
            << name << " resolves to " << info.dli_fname;
    }
    using Unary = float (*)(float);
    const auto sinf = reinterpret_cast<Unary>(dlsym(RTLD_DEFAULT, "sinf"));
    // Exact equality is right here, because both sides should be the same computation. The local
    // sinf hides the library name, so the call goes through the address just looked up.
    EXPECT_EQ(sinf(1.2345f), Sin(1.2345f));
}

}  // namespace
