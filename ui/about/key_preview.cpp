// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/key_preview.h"

#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace About {

namespace {

// The modifier that a modifier key itself stands for; a key event of it may or may not count it yet.
Qt::KeyboardModifiers ModifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

KeyPreview::KeyPreview(KeyDownHandler onKeyDown, QObject* parent)
    : QObject(parent), onKeyDown_(std::move(onKeyDown)) {}

void KeyPreview::Watch(QWindow* window) {
    if (window == window_) {
        return;
    }
    if (window_) {
        window_->removeEventFilter(this);
    }
    window_ = window;
    if (window_) {
        window_->installEventFilter(this);
    }
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        held_ = key->modifiers() | ModifierOfKey(key->key());
        onKeyDown_(*key);
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        held_ = key->modifiers() & ~ModifierOfKey(key->key());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        held_ = static_cast<QMouseEvent*>(event)->modifiers();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A modifier let go while another window was active is never reported here.
        Forget();
        break;
    default:
        break;
    }
    return false;
}

} // namespace About
