#pragma once

#include <chrono>
#include <cstdint>

// How long an animation frame stays, from its delay in hundredths of a second.
// Delays of 0 to 4 are read as "as fast as possible" by many encoders and
// would spin the animation, so they stay 100 ms; from 5 on the delay is taken
// as it is. A frame without a control extension (delay -1) also stays 100 ms
// rather than being read as an unsigned number of almost 50 days.
inline std::chrono::milliseconds FrameWait(std::int32_t delay) {
    if (delay < 5)
        return std::chrono::milliseconds(100);
    return std::chrono::milliseconds(std::int64_t{delay} * 10);
}
