#pragma once

#include <cstdint>

#include "core/String.h"

// Measures the wall-clock time of one run in whole seconds.
class RunTimer {
public:
    void reset();
    void start();
    // Takes the reading and splits the elapsed time, rounded to the nearest
    // second (halves up), into hours, minutes and seconds.
    void stop();
    // The elapsed time as H:MM:SS.
    String elapsedText() const;

    // For tests: computes the parts as stop does for a given number of milliseconds.
    void setElapsedMilliseconds(std::int64_t milliseconds);

private:
    static std::int32_t clock();
    std::int32_t startTicks_ = 0;
    std::int32_t stopTicks_ = 0;
    double hours_ = 0;
    double minutes_ = 0;
    double seconds_ = 0;
};
