// The game's sounds, synthesised at start-up: nothing is downloaded or shipped as recordings.
#pragma once

#include <vector>

namespace soundsynth {

// Mono samples at 44.1 kHz, -1..1.
std::vector<float> Drop();   // a soft, short plop
std::vector<float> Merge();  // a bright rising bloop
std::vector<float> Music();  // a calm loop of a few bars, seamless end to start

}  // namespace soundsynth
