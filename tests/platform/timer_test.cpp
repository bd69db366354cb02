// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"
#include "platform/timer.h"

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// A timer on a clock that only the test moves; the test fires the timer's event itself.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        timer.SetClockForTests([this] { return now; });
        QObject::connect(&timer, &platform::Timer::Tick, &timer, [this] { ++ticks; });
    }
    void TearDown() override { platform::Timer::SetTimersExhaustedForTests(false); }

    QTimer* Countdown() { return timer.findChild<QTimer*>(); }

    // Delivers the event of the Qt timer that counts the current piece of the interval.
    void FireCountdown() {
        QTimer* countdown = Countdown();
        ASSERT_TRUE(countdown->isActive());
        QTimerEvent event(countdown->timerId());
        QCoreApplication::sendEvent(countdown, &event);
    }

    std::int64_t now = 5'000'000;
    platform::Timer timer;
    int ticks = 0;
};

TEST_F(TimerTest, enablingStartsAFullIntervalAndAnEarlyEventDoesNotTick) {
    timer.SetInterval(250);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), 250);

    now += 249;
    FireCountdown();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(timer.RemainingTime(), 1);
    EXPECT_EQ(Countdown()->interval(), 1);

    now += 1;
    FireCountdown();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer.RemainingTime(), 250);
}

TEST_F(TimerTest, intervalZeroNeverFiresButCountsAsEnabled) {
    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(Countdown()->isActive());
    EXPECT_EQ(timer.RemainingTime(), -1);

    // A real interval later starts counting at once.
    timer.SetInterval(30);
    EXPECT_EQ(timer.RemainingTime(), 30);
}

TEST_F(TimerTest, sameIntervalKeepsTheCountdownAndAnotherRestartsIt) {
    timer.SetInterval(100);
    timer.SetEnabled(true);
    now += 60;
    timer.SetInterval(100);
    EXPECT_EQ(timer.RemainingTime(), 40);
    timer.SetInterval(200);
    EXPECT_EQ(timer.RemainingTime(), 200);

    // Enabling an enabled timer does not restart it either.
    now += 50;
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), 150);
}

TEST_F(TimerTest, disabledTimerDoesNotCountAndEnablingAgainStartsAfresh) {
    timer.SetInterval(100);
    timer.SetEnabled(true);
    now += 70;
    timer.SetEnabled(false);
    EXPECT_FALSE(Countdown()->isActive());
    timer.SetInterval(120);
    EXPECT_FALSE(Countdown()->isActive());

    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), 120);
}

TEST_F(TimerTest, lateEventGivesOneTickAndKeepsNoBacklog) {
    timer.SetInterval(10);
    timer.SetEnabled(true);

    // 3 ms late: one tick, and the next one keeps the beat of the interval.
    now += 13;
    FireCountdown();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer.RemainingTime(), 7);

    // Busy for five and a half intervals: still one tick, and the next one a full interval later.
    now += 7 + 55;
    FireCountdown();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(timer.RemainingTime(), 10);
}

struct LongInterval {
    const char* name;
    std::uint32_t milliseconds;
};

class LongIntervalTest : public TimerTest, public ::testing::WithParamInterface<LongInterval> {};

TEST_P(LongIntervalTest, ticksExactlyOnceAtTheEndOfTheWholeInterval) {
    const std::uint32_t interval = GetParam().milliseconds;
    const std::int64_t start = now;
    timer.SetInterval(interval);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), std::int64_t{interval});

    // Qt counts int milliseconds only: the interval runs as pieces that each fit, until its very end.
    while (ticks == 0) {
        const int piece = Countdown()->interval();
        ASSERT_GT(piece, 0);
        ASSERT_LE(piece, INT_MAX);
        now += piece;
        FireCountdown();
    }
    EXPECT_EQ(now - start, std::int64_t{interval});
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer.RemainingTime(), std::int64_t{interval});
}

INSTANTIATE_TEST_SUITE_P(AroundQtsIntLimit, LongIntervalTest,
                         ::testing::Values(LongInterval{"LargestInt", 2147483647u},
                                           LongInterval{"TwoToThe31", 2147483648u},
                                           LongInterval{"MinusOneSecondLow32Bits", 4294966296u},
                                           LongInterval{"Largest", 4294967295u}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TimerTest, noTimerLeftFailsTheEnablingWhichStillCountsAsEnabled) {
    timer.SetInterval(10);
    platform::Timer::SetTimersExhaustedForTests(true);
    try {
        timer.SetEnabled(true);
        ADD_FAILURE() << "enabling did not fail";
    } catch (const platform::EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.RemainingTime(), -1);

    // Disabling cannot fail; once timers are to be had again, enabling counts as usual.
    EXPECT_NO_THROW(timer.SetEnabled(false));
    platform::Timer::SetTimersExhaustedForTests(false);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), 10);
}

// How far the clock has moved when the countdown's event comes: short of the deadline, so that the rest of
// the interval is to be counted, or up to it, so that the next interval is.
struct Rearm {
    const char* name;
    std::int64_t elapsed;

    friend void PrintTo(const Rearm& row, std::ostream* out) { *out << row.name; }
};

class RearmTest : public TimerTest, public ::testing::WithParamInterface<Rearm> {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        platform::SetMessageHook([this](QWidget*, const QString& text) { shown.append(text); });
    }
    void TearDown() override {
        platform::SetMessageHook({});
        TimerTest::TearDown();
    }

    QStringList shown;
};

TEST_P(RearmTest, noTimerLeftWhileRunningIsShownByTheErrorHandlerInsideTheTimersEvent) {
    timer.SetInterval(100);
    timer.SetEnabled(true);
    platform::Timer::SetTimersExhaustedForTests(true);

    // Qt's own delivery of the countdown's event, without the program's last-resort catch in notify(): no
    // error may come out of it.
    now += GetParam().elapsed;
    QTimer* countdown = Countdown();
    QTimerEvent event(countdown->timerId());
    EXPECT_NO_THROW(qApp->QApplication::notify(countdown, &event));

    EXPECT_EQ(shown, QStringList{u"Not enough timers available"_s});
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.RemainingTime(), -1);

    // As after a failed enabling: once timers are to be had again, disabling and enabling counts afresh.
    platform::Timer::SetTimersExhaustedForTests(false);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingTime(), 100);
}

INSTANTIATE_TEST_SUITE_P(ChunkOrTick, RearmTest,
                         ::testing::Values(Rearm{"RestOfTheInterval", 60}, Rearm{"NextInterval", 100}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
