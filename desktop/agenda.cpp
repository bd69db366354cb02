// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/agenda.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QDeadlineTimer>
#include <QMetaObject>

namespace desktop {

// Drives a list of callbacks with optional due times from one single-shot timer. Start and Stop
// change a due time, set the timer anew and report a changed settled state; a timeout enters
// RunDue, which runs what is due and then does the same. Later bypasses the timer for Qt's event
// queue and shares only the counters behind Tell.
Agenda::Agenda(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Agenda::RunDue);
}

Agenda::Entry Agenda::Add(std::function<void()> run, Kind kind) {
    items_.push_back({std::move(run), kind, std::nullopt});
    // Entries are never removed, so the index stays valid as a handle.
    return items_.size() - 1;
}

void Agenda::Start(Entry entry, std::chrono::milliseconds delay) {
    items_.at(entry).due = Now() + std::max<std::int64_t>(delay.count(), 0);
    Arm();
    Tell();
}

void Agenda::Stop(Entry entry) {
    items_.at(entry).due.reset();
    Arm();
    Tell();
}

bool Agenda::Scheduled(Entry entry) const {
    return items_.at(entry).due.has_value();
}

void Agenda::Later(std::function<void()> call) {
    ++queued_;
    Tell();
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // No longer queued while it runs, but the raised running_ keeps Tell silent, so work
            // the call starts causes no brief settled signal.
            --queued_;
            ++running_;
            call();
            --running_;
            Tell();
        },
        Qt::QueuedConnection);
}

bool Agenda::Settled() const {
    return queued_ == 0 && std::none_of(items_.begin(), items_.end(), [](const Item& item) {
               return item.kind == Kind::Work && item.due.has_value();
           });
}

std::int64_t Agenda::Now() const {
    return clock_ ? clock_() : QDeadlineTimer::current().deadline();
}

void Agenda::SetClockForTests(Clock clock) {
    clock_ = std::move(clock);
    Arm();
}

void Agenda::RunDueForTests() {
    RunDue();
}

std::optional<std::int64_t> Agenda::NextDueForTests() const {
    return NextDue();
}

std::optional<std::int64_t> Agenda::NextDue() const {
    std::optional<std::int64_t> next;
    for (const Item& item : items_) {
        if (item.due && (!next || *item.due < *next)) {
            next = item.due;
        }
    }
    return next;
}

void Agenda::RunDue() {
    const std::int64_t now = Now();
    // Those due now, earliest first, each once: an entry that starts itself again with no delay runs at the
    // next turn of the event loop, not in a loop here.
    std::vector<std::pair<std::int64_t, Entry>> due;
    for (Entry entry = 0; entry < items_.size(); ++entry) {
        if (items_[entry].due && *items_[entry].due <= now) {
            due.emplace_back(*items_[entry].due, entry);
        }
    }
    // Equal times fall back to the index: of (500, 2) and (500, 0), entry 0 runs first.
    std::sort(due.begin(), due.end());
    ++running_;
    for (const auto& [when, entry] : due) {
        // An earlier entry may have stopped it, or put it off.
        if (items_[entry].due == when) {
            // Cleared before the run, so that a new due time set by the callback survives.
            items_[entry].due.reset();
            items_[entry].run();
        }
    }
    --running_;
    Arm();
    Tell();
}

void Agenda::Arm() {
    const std::optional<std::int64_t> next = NextDue();
    if (!next || clock_) {
        timer_.stop();
        return;
    }
    // Due at 1200 with the clock at 1000 waits 200; an overdue entry waits 0. A wait cut to the
    // int limit ends with nothing due, and RunDue arms again.
    const std::int64_t wait = std::clamp<std::int64_t>(*next - Now(), 0, std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(wait));
}

void Agenda::Tell() {
    if (running_ > 0 || Settled() == toldSettled_) {
        return;
    }
    // Flipped before the signal, so that a slot re-entering Tell compares with the state being
    // announced.
    toldSettled_ = !toldSettled_;
    Q_EMIT SettledChanged(toldSettled_);
}

} // namespace desktop
