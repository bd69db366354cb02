// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/window_keeper.h"

#include "desktop/platform_kind.h"
#include "desktop/wayland.h"
#include "desktop/x11.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace desktop {

namespace {

// Sets the hints before each mapping and undoes a minimising.
class WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* window, WindowKind kind) : QObject(window), window_(window), kind_(kind) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // The native window exists by now and is not yet mapped, so the window manager reads the hints
            // when it takes the window on.
            if (CurrentPlatform() == PlatformKind::X11) {
                x11::SetMotifHints(window_, kind_);
            }
        } else if (event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
            // Some window managers offer minimising whatever the hints say; a window of this program that
            // goes is brought back, so that the screen never ends up empty with nothing to bring it back by.
            QMetaObject::invokeMethod(
                this, [this] { BringBack(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void BringBack() {
        if (window_ == nullptr || !window_->isVisible() || !window_->isMinimized()) {
            return;
        }
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->raise();
        // A modal dialog that is open keeps the focus.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == window_) {
            window_->activateWindow();
        }
    }

    QPointer<QWidget> window_;
    WindowKind kind_;
};

} // namespace

void KeepWindow(QWidget* window, WindowKind kind) {
    new WindowKeeper(window, kind);
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::KeepWindow(window, kind);
    }
}

void PlaceOverOwner(QWidget* dialog, const QWidget* owner) {
    if (owner == nullptr) {
        return;
    }
    QScreen* target = QGuiApplication::screenAt(owner->geometry().center());
    QScreen* current = QGuiApplication::screenAt(dialog->frameGeometry().center());
    if (target == nullptr || current == target) {
        return;
    }
    const QPoint origin = current != nullptr ? current->geometry().topLeft() : QPoint();
    dialog->move(dialog->pos() - origin + target->geometry().topLeft());
}

} // namespace desktop
