// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/wayland.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QtGlobal>

namespace desktop::wayland {

namespace {

// Whether the modal window `modal` keeps input from `window`.
bool Blocks(const QWindow& modal, const QWindow* window) {
    if (modal.modality() == Qt::ApplicationModal) {
        return true;
    }
    for (const QWindow* parent = modal.transientParent(); parent != nullptr;
         parent = parent->transientParent()) {
        if (parent == window) {
            return true;
        }
    }
    return false;
}

// A compositor may hide a modal dialog (its minimise button, Qt's own one on the frame Qt draws, a
// scratchpad) without the client being told, and the window under it then takes no click or key: the program
// would look frozen. What the program does see is its blocked window taking the focus, from a click on it or
// from the compositor handing the focus on. The dialog is then asked to be activated; a compositor may only
// mark it (sway by default, or mutter, since Qt's request carries no input serial), and the focus stays on
// the blocked window. The dialog is then mapped afresh: a new toplevel, which every compositor shows. Only a
// new arrival of the focus leads to that, and mapping a dialog that lacks the focus brings none, so it
// happens once for each. Only a dialog that has had the focus is looked after so: while a new one is still
// being mapped, the compositor's hand-over of the focus can reach its owner late, and is no sign that the
// dialog went away.
class ModalDialogReturner : public QObject {
public:
    explicit ModalDialogReturner(QObject* parent) : QObject(parent) {
        check_.setSingleShot(true);
        check_.setInterval(kActivationTime);
        connect(&check_, &QTimer::timeout, this, &ModalDialogReturner::MapAgainIfStillAway);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ModalDialogReturner::FocusChanged);
    }

private:
    // The modal dialog that blocks `window`, or null.
    static QWindow* BlockingDialog(const QWindow* window) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (window == nullptr || modal == nullptr || modal == window || !Blocks(*modal, window)) {
            return nullptr;
        }
        return modal;
    }

    void FocusChanged(QWindow* focus) {
        if (focus != nullptr && focus == QGuiApplication::modalWindow()) {
            focused_ = focus;
            connect(focus, &QWindow::visibleChanged, this, &ModalDialogReturner::VisibilityChanged,
                    Qt::UniqueConnection);
            return;
        }
        QWindow* modal = BlockingDialog(focus);
        if (modal == nullptr || modal != focused_) {
            return;
        }
        dialog_ = modal;
        // After Qt has taken the focus change in: the activation is asked for on the focused window's behalf.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (dialog_ != nullptr && dialog_->isVisible()) {
                    dialog_->raise();
                    dialog_->requestActivate();
                }
            },
            Qt::QueuedConnection);
        check_.start();
    }

    void VisibilityChanged(bool visible) {
        if (!visible && sender() == focused_) {
            focused_ = nullptr;
        }
    }

    void MapAgainIfStillAway() {
        if (dialog_ == nullptr || !dialog_->isVisible() ||
            BlockingDialog(QGuiApplication::focusWindow()) != dialog_) {
            return;
        }
        // Through the native window, which hides and shows the widget without ending the dialog's loop.
        dialog_->setVisible(false);
        dialog_->setVisible(true);
        dialog_->requestActivate();
    }

    // Time enough for a compositor to answer an activation request with the focus.
    static constexpr std::chrono::milliseconds kActivationTime{250};
    QPointer<QWindow> dialog_;
    // The modal dialog that has had the focus since it was last shown.
    QPointer<QWindow> focused_;
    QTimer check_;
};

void ReturnModalDialogs() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    new ModalDialogReturner(qGuiApp);
}

// QWidget's own making and dropping of a top-level widget's native window, which take the widget's backing
// store along; Qt offers them to subclasses only.
class NativeWindow : public QWidget {
public:
    static void Remake(QWidget& widget) {
        (widget.*(&NativeWindow::destroy))(true, true);
        (widget.*(&NativeWindow::create))(0, true, true);
    }
};

class Keeper : public QObject {
public:
    Keeper(QWidget* window, WindowKind kind) : QObject(window), window_(window), kind_(kind) {
        window->installEventFilter(this);
        for (QScreen* screen : QGuiApplication::screens()) {
            Watch(screen);
        }
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &Keeper::Watch);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            WatchHandle();
        } else if (watched == handle_ && event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            // A configure of the compositor: the states it had before are the event's old ones.
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            if (kind_ == WindowKind::Fixed && change->oldState().testFlag(Qt::WindowMaximized) &&
                !handle_->windowStates().testFlag(Qt::WindowMaximized)) {
                QMetaObject::invokeMethod(this, &Keeper::MaximiseAgain, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void Watch(QScreen* screen) {
        // Qt announces a new scale of an output only through the screen's geometry and resolution.
        connect(screen, &QScreen::geometryChanged, this, &Keeper::FollowScaleSoon, Qt::UniqueConnection);
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, &Keeper::FollowScaleSoon,
                Qt::UniqueConnection);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &Keeper::FollowScaleSoon,
                Qt::UniqueConnection);
    }

    void WatchHandle() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle == handle_) {
            return;
        }
        handle_ = handle;
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, &Keeper::FollowScaleSoon);
        // Qt's own frame offers minimising and maximising whatever the window's flags say: a dialog drops
        // either state at once.
        connect(handle, &QWindow::windowStateChanged, this, &Keeper::AnswerStateRequest);
    }

    void AnswerStateRequest(Qt::WindowState state) {
        if (kind_ == WindowKind::Fixed || (state != Qt::WindowMinimized && state != Qt::WindowMaximized)) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (handle_ == nullptr || !handle_->isVisible()) {
                    return;
                }
                handle_->setWindowStates(handle_->windowStates() &
                                         ~(Qt::WindowMinimized | Qt::WindowMaximized));
                // A compositor that hid the dialog shows it again when it is activated.
                handle_->raise();
                handle_->requestActivate();
            },
            Qt::QueuedConnection);
    }

    void MaximiseAgain() {
        if (window_ != nullptr && window_->isVisible()) {
            AskToBeMaximised(window_);
        }
    }

    void FollowScaleSoon() {
        if (!scalePending_) {
            scalePending_ = true;
            QMetaObject::invokeMethod(this, &Keeper::FollowScale, Qt::QueuedConnection);
        }
    }

    // Qt 6.4 reads an output's scale only when it makes a window's surface or when the surface enters
    // another output: at a new scale of the output it is on, the window would go on drawing at the old one
    // and the compositor would stretch it. A surface made afresh takes the new scale.
    void FollowScale() {
        scalePending_ = false;
        QWindow* handle = window_ != nullptr ? window_->windowHandle() : nullptr;
        if (handle == nullptr || handle->handle() == nullptr || handle->screen() == nullptr ||
            qFuzzyCompare(handle->devicePixelRatio(), handle->screen()->devicePixelRatio())) {
            return;
        }
        const bool visible = window_->isVisible();
        const bool active = handle->isActive();
        // Through the native window, which hides and shows the widget without ending a dialog's loop.
        handle->setVisible(false);
        // Qt 6.4 draws into any free buffer of the right number of pixels, whatever scale it was made for: a
        // window that the compositor gives half its size at twice the scale would be painted at the old scale
        // into a buffer of the old one. The widget's backing store goes with its native window, and no buffer
        // of the old scale is left.
        NativeWindow::Remake(*window_);
        QWindow* fresh = window_->windowHandle();
        if (fresh == nullptr) {
            return;
        }
        // The new native window starts with none of the widget's states: the main window's maximised one
        // with it.
        fresh->setWindowStates(window_->windowState());
        if (visible) {
            fresh->setVisible(true);
            if (active) {
                fresh->requestActivate();
            }
        }
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    WindowKind kind_;
    bool scalePending_ = false;
};

} // namespace

void AskToBeMaximised(QWidget* window) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void KeepWindow(QWidget* window, WindowKind kind) {
    ReturnModalDialogs();
    new Keeper(window, kind);
}

void EndProcess(int exitCode) {
    // Qt 6.4's Wayland plugin can deadlock while it stops its event threads (a read that this thread
    // prepared is never taken), so the process ends before that; the compositor frees what it held on the
    // disconnect.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace desktop::wayland
