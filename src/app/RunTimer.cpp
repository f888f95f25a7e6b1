/*
 * Takes a clock reading at each end of a run and keeps the difference as hours, minutes and
 * seconds. Call start, then stop, then elapsedText, which only formats what stop left.
 */
#include "app/RunTimer.h"

#include <chrono>
#include <cmath>

std::int32_t RunTimer::clock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Keeps the low 32 bits, so readings wrap after about 49.7 days.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void RunTimer::reset() {
    startTicks_ = stopTicks_ = 0;
    hours_ = minutes_ = seconds_ = 0;
}

void RunTimer::start() {
    reset();
    startTicks_ = clock();
}

void RunTimer::stop() {
    stopTicks_ = clock();
    // The difference of two wrapping 32-bit readings is taken modulo 2^32.
    const auto elapsed = static_cast<std::uint32_t>(stopTicks_) - static_cast<std::uint32_t>(startTicks_);
    setElapsedMilliseconds(elapsed);
}

void RunTimer::setElapsedMilliseconds(std::int64_t milliseconds) {
    // 3725500 ms rounds to 3726 seconds: 1 hour, then 126 left, which is 2 minutes and 6 seconds,
    // shown as 1:02:06.
    const double total = std::round(static_cast<double>(milliseconds) / 1000.0);
    hours_ = std::floor(total / 3600);
    const double rest = total - hours_ * 60 * 60;
    minutes_ = std::floor(rest / 60);
    seconds_ = rest - minutes_ * 60;
}

String RunTimer::elapsedText() const {
    String text = String(hours_) + ":";
    const String minutes(minutes_);
    if (minutes.length() == 1) text = text + "0";
    text = text + minutes + ":";
    const String seconds(seconds_);
    if (seconds.length() == 1) text = text + "0";
    return text + seconds;
}
