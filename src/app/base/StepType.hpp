// The fruit sizes, smallest to the watermelon. The number indexes fruit templates, sprites, the HUD
// and the saved stage, so it is stored as is.
#pragma once

#include <cstdint>

#include "engine/Template.hpp"

enum class StepType : int32_t {
    Step_0001 = 0,
    Step_0002 = 1,
    Step_0004 = 2,
    Step_0008 = 3,
    Step_0016 = 4,
    Step_0032 = 5,
    Step_0064 = 6,
    Step_0128 = 7,
    Step_0256 = 8,
    Step_0512 = 9,
    Step_1024 = 10,
};

VDD_ENUM_NAMES(StepType, {{"Step_0001", StepType::Step_0001},
                          {"Step_0002", StepType::Step_0002},
                          {"Step_0004", StepType::Step_0004},
                          {"Step_0008", StepType::Step_0008},
                          {"Step_0016", StepType::Step_0016},
                          {"Step_0032", StepType::Step_0032},
                          {"Step_0064", StepType::Step_0064},
                          {"Step_0128", StepType::Step_0128},
                          {"Step_0256", StepType::Step_0256},
                          {"Step_0512", StepType::Step_0512},
                          {"Step_1024", StepType::Step_1024}});
