// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>

class QScreen;
class QWidget;

namespace platform {

// The desktop work area of the primary screen: the screen less the bars that reserve its edges. Read afresh
// from the window manager at every call, in the coordinates that widgets use.
QRect WorkArea();

// Tells whenever the work area may have changed: the window manager announced a new one, a screen changed
// size, came, went, or another became the primary one. Each screen is watched once, however often it
// becomes the primary one.
class WorkAreaWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit WorkAreaWatcher(QObject* parent = nullptr);
    ~WorkAreaWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void Changed();

private:
    void Watch(QScreen* screen);
    void Notify();

    unsigned int workAreaAtom_ = 0;
};

// What a window lets the user do with it through the window manager.
enum class WindowKind {
    // Covers the work area: no frame, and the window manager offers neither to move, resize, minimise,
    // maximise nor decorate it.
    Fixed,
    // A modal dialog: a caption with the system menu and a close button; it can be moved, nothing more.
    Dialog,
    // A modal dialog that can also be resized, such as the colour dialog.
    ResizableDialog,
};

// Asks the window manager, each time `window` is shown, to offer only what its kind allows, and brings the
// window back at once should a window manager minimise it all the same.
void AskWindowManager(QWidget* window, WindowKind kind);

// Moves `window` onto the screen that `owner` lies on, when it would open on another one, keeping its place
// relative to the top left corner of the screen: a dialog opens over the main window whichever monitor is
// the primary one.
void PlaceOnScreenOf(QWidget* window, const QWidget* owner);

} // namespace platform
