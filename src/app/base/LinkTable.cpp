/*
 * Keeps each table's reset function once, however often it is registered, and lets ResetAll run
 * them in order of first registration.
 */
#include "app/base/LinkTable.hpp"

#include <algorithm>

namespace links {
namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void RegisterReset(void (*reset)()) {
    auto& resets = Resets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void ResetAll() {
    for (auto* reset : Resets()) reset();
}

}  // namespace links
