#include "engine/StableMath.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace engine::stable {

namespace {

constexpr double kInvPio2 = 6.36619772367581382433e-01;
// pi/2 as its first 25 bits and the rest: k * kPio2Hi is exact for the k a float can give.
constexpr double kPio2Hi = 1.57079631090164184570e+00;
constexpr double kPio2Lo = 1.58932547735281966916e-08;
constexpr double kPio2A = 1.57079632673412561417e+00;
constexpr double kPio2B = 6.07710050630396597660e-11;
constexpr double kPio2BTail = 2.02226624879595063154e-21;
constexpr double kTwoPi = 6.28318530717958647693;
constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kLog2e = 1.44269504088896338700e+00;

uint32_t Bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

double RoundToInteger(double x) {
    return (x + kRoundShift) - kRoundShift;
}

// 2^k for the k a double holds as a normal number.
double Pow2(int k) {
    return FromBits(static_cast<uint64_t>(k + 1023) << 52);
}

// Taylor series to the 15th and 16th power: below 1e-16 for |r| <= pi/4.
double SinPoly(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 + z * (1.0 / 362880 +
                                                 z * (-1.0 / 39916800 + z * (1.0 / 6227020800 +
                                                                             z * (-1.0 / 1307674368000)))))));
}
double CosPoly(double r) {
    const double z = r * r;
    return 1.0 + z * (-0.5 + z * (1.0 / 24 +
                                  z * (-1.0 / 720 +
                                       z * (1.0 / 40320 +
                                            z * (-1.0 / 3628800 + z * (1.0 / 479001600 +
                                                                       z * (-1.0 / 87178291200 +
                                                                            z * (1.0 / 20922789888000))))))));
}

// x = n * pi/2 + r, |r| <= about pi/4; answers n mod 4.
int Reduce(double x, double* r) {
    // Beyond 2^28 the angle means nothing to a game; folding by 2 pi (exactly) keeps the answer the
    // same everywhere.
    if (x > 268435456.0 || x < -268435456.0) x = std::fmod(x, kTwoPi);
    const double k = RoundToInteger(x * kInvPio2);
    if (k < 1048576.0 && k > -1048576.0) {
        // pi/2 in three parts of 33, 33 and 53 bits: each k * part is exact below 2^20.
        *r = ((x - k * kPio2A) - k * kPio2B) - k * kPio2BTail;
    } else {
        *r = (x - k * kPio2Hi) - k * kPio2Lo;
    }
    return static_cast<int>(static_cast<int64_t>(k) & 3);
}

float ToFloat(double v) {
    // Past the largest float by half an ulp or more: infinity (the conversion itself would be undefined).
    constexpr double kOverflow = 3.40282356779733661637539395458142568448e38;  // (2 - 2^-24) * 2^127
    if (v >= kOverflow) return std::numeric_limits<float>::infinity();
    if (v <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// 2^t for a t whose float result is finite and not zero (-151 < t < 129).
double Exp2(double t) {
    const double k = RoundToInteger(t);
    const double f = (t - k) * kLn2;  // |f| <= 0.35
    // Taylor series to the 13th power: below 2e-17 for |f| <= 0.35.
    double p = 1.0 / 6227020800;
    for (double d : {1.0 / 479001600, 1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880, 1.0 / 40320, 1.0 / 5040,
                     1.0 / 720, 1.0 / 120, 1.0 / 24, 1.0 / 6, 0.5, 1.0, 1.0})
        p = p * f + d;
    return p * Pow2(static_cast<int>(k));
}

// log2 of a positive, finite, normal or subnormal float.
double Log2(float x) {
    double m = static_cast<double>(x);
    int e = 0;
    uint64_t b = Bits(m);
    e = static_cast<int>((b >> 52) & 0x7ff) - 1023;
    m = FromBits((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);  // [1, 2)
    if (m > 1.41421356237309504880) {
        m *= 0.5;
        ++e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172: the series to s^21 is below 1e-18.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 21;
    for (double d :
         {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0})
        p = p * z + d;
    return static_cast<double>(e) + 2.0 * s * p * kLog2e;
}

bool IsNan(float x) {
    return (Bits(x) & 0x7fffffffu) > 0x7f800000u;
}
bool IsInf(float x) {
    return (Bits(x) & 0x7fffffffu) == 0x7f800000u;
}
// 0: not an integer, 1: an odd integer, 2: an even integer.
int IntegerKind(float y) {
    const uint32_t b = Bits(y) & 0x7fffffffu;
    const int e = static_cast<int>(b >> 23) - 127;
    if (e < 0) return b == 0 ? 2 : 0;
    if (e >= 24) return 2;
    const uint32_t mantissa = (b & 0x7fffffu) | 0x800000u;
    if (mantissa & ((1u << (23 - e)) - 1)) return 0;
    return (mantissa >> (23 - e)) & 1u ? 1 : 2;
}

}  // namespace

float Sin(float x) {
    if (IsNan(x) || IsInf(x)) return x - x;
    if ((Bits(x) & 0x7fffffffu) < 0x39800000u) return x;  // |x| < 2^-12: sin x rounds to x
    double r;
    switch (Reduce(x, &r)) {
        case 0:
            return static_cast<float>(SinPoly(r));
        case 1:
            return static_cast<float>(CosPoly(r));
        case 2:
            return static_cast<float>(-SinPoly(r));
        default:
            return static_cast<float>(-CosPoly(r));
    }
}

float Cos(float x) {
    if (IsNan(x) || IsInf(x)) return x - x;
    double r;
    switch (Reduce(x, &r)) {
        case 0:
            return static_cast<float>(CosPoly(r));
        case 1:
            return static_cast<float>(-SinPoly(r));
        case 2:
            return static_cast<float>(-CosPoly(r));
        default:
            return static_cast<float>(SinPoly(r));
    }
}

void SinCos(float x, float* s, float* c) {
    *s = Sin(x);
    *c = Cos(x);
}

float Exp(float x) {
    if (IsNan(x)) return x + x;
    if (x > 88.8f) return std::numeric_limits<float>::infinity();
    if (x < -104.0f) return 0.0f;
    if ((Bits(x) & 0x7fffffffu) < 0x33000000u) return 1.0f + x;  // |x| < 2^-25
    return ToFloat(Exp2(static_cast<double>(x) * kLog2e));
}

float Pow(float x, float y) {
    const float inf = std::numeric_limits<float>::infinity();
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (IsNan(x) || IsNan(y)) return x + y;
    const int kind = IntegerKind(y);
    const bool negative = Bits(x) >> 31;
    if (x == 0.0f) {
        if (y < 0) return kind == 1 && negative ? -inf : inf;
        return kind == 1 ? x : 0.0f;
    }
    if (IsInf(y)) {
        const float ax = negative ? -x : x;
        if (ax == 1.0f) return 1.0f;
        return (ax > 1.0f) == (y > 0) ? inf : 0.0f;
    }
    if (IsInf(x)) {
        const bool odd = kind == 1 && negative;
        if (y < 0) return odd ? -0.0f : 0.0f;
        return odd ? -inf : inf;
    }
    if (negative && kind == 0) return std::numeric_limits<float>::quiet_NaN();
    const double t = static_cast<double>(y) * Log2(negative ? -x : x);
    float result;
    if (t >= 129.0)
        result = inf;
    else if (t <= -151.0)
        result = 0.0f;
    else
        result = ToFloat(Exp2(t));
    return negative && kind == 1 ? -result : result;
}

}  // namespace engine::stable

// The process's own: every call, the physics libraries' included, binds to these (see the header).
extern "C" {
float sinf(float x) {
    return engine::stable::Sin(x);
}
float cosf(float x) {
    return engine::stable::Cos(x);
}
void sincosf(float x, float* s, float* c) {
    engine::stable::SinCos(x, s, c);
}
float expf(float x) {
    return engine::stable::Exp(x);
}
float powf(float x, float y) {
    return engine::stable::Pow(x, y);
}
}
