// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/design.h"

#include <QDialog>

class QKeyEvent;
class QString;

namespace platform {

// A modal dialog of the program: a dialog frame with caption, system menu and close button but no minimise or
// maximise button, fixed at its designed size, in the designed face, at the scale of its screen now. Escape
// closes nothing, and no push button is a default one: Enter presses the focused push button when no modifier
// key is held (the keypad's Enter too), and nothing else.
class ModalDialog : public QDialog {
    Q_OBJECT

public:
    // `designedSize` is the client area in designed pixels; `position` is where the dialog first stands on
    // the desktop, a point of the desktop and so not scaled.
    ModalDialog(QWidget* parent, const QString& caption, QSize designedSize, QPoint position);
    ~ModalDialog() override;

    // Shows the dialog modally over its owner and returns when it has closed, whichever way.
    int ShowModal();

protected:
    // The scale of the dialog's screen, for placing its controls; the dialog keeps what is placed through
    // it, and builds it again at a new scale.
    const Design& Designed() const { return design_; }

    // Takes the default role from every push button the dialog holds, so that Enter reaches keyPressEvent;
    // called once the controls exist.
    void ClearDefaultButtons();

    void keyPressEvent(QKeyEvent* event) override;

private:
    Design design_;
};

} // namespace platform
