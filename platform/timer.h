// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/error.h"

#include <cstdint>
#include <functional>

#include <QObject>
#include <QTimer>

namespace platform {

// The platform could not give the program a timer.
class EOutOfResources : public errors::Error {
public:
    EOutOfResources() : errors::Error("Not enough timers available") {}
};

// A timer with an unsigned 32-bit interval in milliseconds. Interval 0 never fires. Enabling starts a full
// interval; writing the interval it already has does nothing, a different one restarts a running countdown.
// Ticks never overlap, and ticks missed while the program was busy are merged into one.
class Timer : public QObject {
    Q_OBJECT

public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t milliseconds);

    bool Enabled() const { return enabled_; }
    // Throws EOutOfResources when the platform has no timer to give; the timer then counts as enabled all the
    // same but does not tick until it is disabled and enabled again. Should the platform run out while the
    // timer runs, the error is shown as the default error handler shows it and the timer is left in that same
    // state.
    void SetEnabled(bool enabled);

    // Test seams: a monotonic clock in milliseconds in place of the system's, and a platform that has no
    // timer to give.
    using Clock = std::function<std::int64_t()>;
    void SetClockForTests(Clock clock);
    static void SetTimersExhaustedForTests(bool exhausted);
    // Milliseconds until the next tick as the timer counts them, or -1 when no tick is due. The program
    // only listens for Tick; tests read this to see where a countdown stands without running it.
    std::int64_t RemainingTime() const;

Q_SIGNALS:
    void Tick();

private:
    std::int64_t Now() const;
    void Restart();
    void ArmNextChunk();
    void ChunkElapsed();

    std::uint32_t interval_ = 1000;
    bool enabled_ = false;
    // Deadline of the next tick on Now()'s scale; the countdown runs only while `chunk_` is active.
    std::int64_t deadline_ = 0;
    // Qt timers take int milliseconds only, so long intervals are counted down in pieces.
    QTimer chunk_;
    Clock clock_;
};

} // namespace platform
