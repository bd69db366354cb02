// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/timer.h"

#include "platform/application.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <QDeadlineTimer>

namespace platform {

namespace {

// The longest piece one QTimer run counts; any value up to INT_MAX would do.
constexpr std::int64_t kMaxChunkMs = 1 << 30;

bool& TimersExhausted() {
    static bool exhausted = false;
    return exhausted;
}

} // namespace

Timer::Timer(QObject* parent) : QObject(parent), chunk_(this) {
    chunk_.setSingleShot(true);
    chunk_.setTimerType(Qt::PreciseTimer);
    // The countdown's slot is a handler like any other: an error of re-arming it is shown there and goes no
    // further into Qt's timer delivery.
    ConnectHandler(&chunk_, &QTimer::timeout, this, [this] { ChunkElapsed(); });
}

Timer::~Timer() = default;

void Timer::SetInterval(std::uint32_t milliseconds) {
    if (milliseconds == interval_) {
        return;
    }
    interval_ = milliseconds;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Restart();
}

std::int64_t Timer::RemainingTime() const {
    if (!chunk_.isActive()) {
        return -1;
    }
    return std::max<std::int64_t>(deadline_ - Now(), 0);
}

void Timer::SetClockForTests(Clock clock) {
    clock_ = std::move(clock);
}

void Timer::SetTimersExhaustedForTests(bool exhausted) {
    TimersExhausted() = exhausted;
}

std::int64_t Timer::Now() const {
    return clock_ ? clock_() : QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

void Timer::Restart() {
    chunk_.stop();
    if (!enabled_ || interval_ == 0) {
        return;
    }
    deadline_ = Now() + std::int64_t{interval_};
    ArmNextChunk();
}

void Timer::ArmNextChunk() {
    const std::int64_t remaining = std::clamp<std::int64_t>(deadline_ - Now(), 0, kMaxChunkMs);
    if (!TimersExhausted()) {
        chunk_.start(static_cast<int>(remaining));
    }
    if (!chunk_.isActive()) {
        throw EOutOfResources();
    }
}

void Timer::ChunkElapsed() {
    const std::int64_t now = Now();
    if (now < deadline_) {
        ArmNextChunk();
        return;
    }
    // The next tick keeps the beat of the interval; a tick that fell due while the program was busy is merged
    // into this one instead of being made up.
    deadline_ += std::int64_t{interval_};
    if (deadline_ <= now) {
        deadline_ = now + std::int64_t{interval_};
    }
    ArmNextChunk();
    Q_EMIT Tick();
}

} // namespace platform
