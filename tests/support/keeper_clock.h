// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_keeper.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <QCoreApplication>
#include <QWidget>

namespace keeper_test {

// A clock of the test's own for the keeper of a window: time moves only when the test steps it, straight to
// the next thing the keeper has scheduled, so that a test sees in no time what takes the program seconds.
class KeeperClock {
public:
    explicit KeeperClock(QWidget& window) : window_(window) {
        desktop::SetKeeperClockForTests(window, [this] { return now_; });
    }

    std::int64_t Now() const { return now_; }

    // Handles the events at hand and runs what the keeper has scheduled, stepping the clock from one entry to
    // the next, until it has settled; false when it has not after `most` steps.
    bool RunUntilSettled(int most = 200) {
        for (int step = 0; step < most; ++step) {
            QCoreApplication::processEvents();
            const std::optional<std::int64_t> next = desktop::RunKeeperForTests(window_);
            QCoreApplication::processEvents();
            if (desktop::Settled(window_)) {
                return true;
            }
            if (next) {
                now_ = std::max(now_, *next);
            }
        }
        return false;
    }

private:
    QWidget& window_;
    std::int64_t now_ = 0;
};

} // namespace keeper_test
