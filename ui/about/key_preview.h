// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWindow;

namespace About {

// Sees the input of one top-level window before any of its widgets does: hands every key-down to a handler
// and remembers the modifiers that the window's latest input reported as held.
class KeyPreview : public QObject {
    Q_OBJECT

public:
    using KeyDownHandler = std::function<void(const QKeyEvent& event)>;

    explicit KeyPreview(KeyDownHandler onKeyDown, QObject* parent = nullptr);

    // Starts watching `window`; the window of a widget can be created anew, so this may be called again.
    void Watch(QWindow* window);

    // Held modifiers as the latest key or mouse event of the window left them; none after forget().
    Qt::KeyboardModifiers HeldModifiers() const { return held_; }
    void Forget() { held_ = Qt::NoModifier; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyDownHandler onKeyDown_;
    QPointer<QWindow> window_;
    Qt::KeyboardModifiers held_ = Qt::NoModifier;
};

} // namespace About
