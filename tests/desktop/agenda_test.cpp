// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/agenda.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using desktop::Agenda;

// An agenda on a clock the test moves, and a log of what ran.
struct Stepped {
    // The clock reads now through this, so a Stepped must stay where it was built: a copy's agenda
    // would go on following the original's time.
    Stepped() {
        agenda.SetClockForTests([this] { return now; });
    }

    // The log holds the time of the step that ran the entry, not the time it was due, hence
    // "early@400" for an entry due at 100.
    Agenda::Entry Logging(const std::string& name, Agenda::Kind kind = Agenda::Kind::Work) {
        return agenda.Add([this, name] { ran.push_back(name + "@" + std::to_string(now)); }, kind);
    }

    void RunAt(std::int64_t when) {
        now = when;
        agenda.RunDueForTests();
    }

    std::int64_t now = 0;
    Agenda agenda;
    std::vector<std::string> ran;
};

TEST(AgendaTest, entriesRunOnceEachWhenDueEarliestFirst) {
    Stepped s;
    const Agenda::Entry late = s.Logging("late");
    const Agenda::Entry early = s.Logging("early");
    const Agenda::Entry stopped = s.Logging("stopped");
    const Agenda::Entry putOff = s.Logging("putOff");
    // Started in a different order from their due times, so running in order of starting or adding
    // would fail.
    s.agenda.Start(late, 300ms);
    s.agenda.Start(early, 100ms);
    s.agenda.Start(stopped, 50ms);
    s.agenda.Start(putOff, 10ms);
    s.agenda.Stop(stopped);
    // Started again before it came due: it runs at the new time only.
    s.now = 5;
    // Due at 5 + 395 = 400, in place of the earlier 10.
    s.agenda.Start(putOff, 395ms);

    // One millisecond before the first due time; the stopped entry (50) and the replaced start
    // (10) would show up here.
    s.RunAt(99);
    EXPECT_TRUE(s.ran.empty());
    EXPECT_EQ(s.agenda.NextDueForTests(), 100);
    // Both come due in one step: the earlier first.
    s.RunAt(400);
    EXPECT_EQ(s.ran, (std::vector<std::string>{"early@400", "late@400", "putOff@400"}));
    EXPECT_FALSE(s.agenda.Scheduled(late));
    EXPECT_EQ(s.agenda.NextDueForTests(), std::nullopt);
    s.RunAt(1000);
    EXPECT_EQ(s.ran.size(), 3u);
}

TEST(AgendaTest, anEntryThatStartsItselfAgainAtOnceRunsOncePerStep) {
    Stepped s;
    int runs = 0;
    Agenda::Entry again = 0;
    again = s.agenda.Add([&] {
        ++runs;
        // Due again at the very time being run. It has to wait for the next step, or this one
        // would never end.
        s.agenda.Start(again, 0ms);
    });
    s.agenda.Start(again, 0ms);
    s.RunAt(0);
    EXPECT_EQ(runs, 1);
    s.RunAt(0);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(s.agenda.Scheduled(again));
}

TEST(AgendaTest, workKeepsItBusyWhileWatchesAndEmptinessLeaveItSettled) {
    Stepped s;
    QSignalSpy told(&s.agenda, &Agenda::SettledChanged);
    const Agenda::Entry watch = s.Logging("watch", Agenda::Kind::Watch);
    // Declared ahead of the callback that captures it by reference; its real value is assigned
    // before anything runs.
    Agenda::Entry second = 0;
    const Agenda::Entry first = s.agenda.Add([&] { s.agenda.Start(second, 10ms); });
    second = s.Logging("second");

    s.agenda.Start(watch, 5ms);
    EXPECT_TRUE(s.agenda.Settled());
    EXPECT_EQ(told.count(), 0);

    s.agenda.Start(first, 10ms);
    EXPECT_FALSE(s.agenda.Settled());
    ASSERT_EQ(told.count(), 1);
    // Taking the signal out empties the spy, so later counts cover only what follows.
    EXPECT_EQ(told.takeFirst().at(0).toBool(), false);

    // The first hands over to the second: busy all along, and nothing said in between.
    s.RunAt(10);
    EXPECT_FALSE(s.agenda.Settled());
    EXPECT_EQ(told.count(), 0);

    s.RunAt(20);
    EXPECT_TRUE(s.agenda.Settled());
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.takeFirst().at(0).toBool(), true);
    // The watch was due at 5 but is logged at 10, the first step to reach it. The first entry logs
    // nothing.
    EXPECT_EQ(s.ran, (std::vector<std::string>{"watch@10", "second@20"}));
}

TEST(AgendaTest, aCallPutOffRunsAfterTheEventAtHandAndKeepsItBusyUntilThen) {
    Agenda agenda;
    bool called = false;
    agenda.Later([&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(agenda.Settled());
    // No test clock is set here, so the call arrives only once the wait lets the event loop run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }));
    EXPECT_TRUE(agenda.Settled());
}

TEST(AgendaTest, onTheSystemClockEntriesComeDueByThemselves) {
    Agenda agenda;
    std::vector<int> order;
    const Agenda::Entry second = agenda.Add([&] { order.push_back(2); });
    const Agenda::Entry first = agenda.Add([&] { order.push_back(1); });
    agenda.Start(second, 30ms);
    // Added and started last but due first, so the order must come from the delays.
    agenda.Start(first, 0ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return agenda.Settled(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
