// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QTimer>

namespace desktop {

// What a window's keeper means to do later: entries, each due at a time of its own and run from one timer set
// to the earliest, and calls put off until after the event at hand. It says when nothing is left to do.
class Agenda : public QObject {
    Q_OBJECT

public:
    // Work is a correction or a look that a change asked for, and keeps the agenda busy until it has run. A
    // watch only looks out for what the desktop does without saying, and leaves the agenda settled.
    enum class Kind { Work, Watch };
    using Entry = std::size_t;
    using Clock = std::function<std::int64_t()>;

    explicit Agenda(QObject* parent = nullptr);

    Entry Add(std::function<void()> run, Kind kind = Kind::Work);
    // Runs `entry` once `delay` has passed; one that is due already is put off to the new time.
    void Start(Entry entry, std::chrono::milliseconds delay);
    void Stop(Entry entry);
    bool Scheduled(Entry entry) const;

    // Calls `call` once the event at hand has been handled by Qt and every filter.
    void Later(std::function<void()> call);

    // Nothing to do but watch.
    bool Settled() const;
    // Milliseconds on the agenda's monotonic clock.
    std::int64_t Now() const;

    // Test seams: `clock` in place of the system's; from then on nothing comes due by itself, and
    // RunDueForTests runs what is due by `clock`. NextDueForTests is when the next entry comes due.
    void SetClockForTests(Clock clock);
    void RunDueForTests();
    std::optional<std::int64_t> NextDueForTests() const;

Q_SIGNALS:
    // The agenda became settled or busy; said once the change is over, never in the middle of an entry.
    void SettledChanged(bool settled);

private:
    struct Item {
        std::function<void()> run;
        Kind kind;
        std::optional<std::int64_t> due;
    };

    void RunDue();
    std::optional<std::int64_t> NextDue() const;
    void Arm();
    // Says a change of Settled() once the outermost entry or call has returned.
    void Tell();

    std::vector<Item> items_;
    int queued_ = 0;
    // Entries and calls running now, nested.
    int running_ = 0;
    bool toldSettled_ = true;
    QTimer timer_;
    Clock clock_;
};

} // namespace desktop
