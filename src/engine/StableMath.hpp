// StableMath: the float functions whose results the game's simulation depends on, computed the same
// way on every x86-64 CPU.
//
// glibc picks an implementation of sinf, cosf, sincosf, expf and powf by CPU when the program starts
// (FMA and AVX2 variants beside the plain SSE2 one), and the variants round a few inputs differently:
// the same binary would play a game differently on two machines. Box2D and Bullet call these from
// their own libraries, so the game defines the five symbols itself (StableMath.cpp): the process's
// calls, the physics libraries' included, resolve to these. They work in double precision on SSE2
// alone (no fused multiply-add, -ffp-contract=off), round once to float, and are within one ulp of
// the exact result; special values follow C99 Annex F.
//
// Other libm functions the game reaches (atan2f, asinf, acosf, atanf, fmodf, sqrtf, exp2f, log2f)
// have a single implementation in glibc and need nothing.
#pragma once

namespace engine::stable {

float Sin(float x);
float Cos(float x);
void SinCos(float x, float* s, float* c);
float Exp(float x);
float Pow(float x, float y);

}  // namespace engine::stable
