// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/modal_dialog.h"

#include "desktop/window_keeper.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QString>

namespace platform {

namespace {

// Caption, system menu and close button; no minimise or maximise button; no resizing.
constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// The keypad's own flag and a layout's group switch say where a key is, not that another key is held.
bool NoModifierKeyHeld(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           Qt::NoModifier;
}

} // namespace

ModalDialog::ModalDialog(QWidget* parent, const QString& caption, QSize designedSize, QPoint position)
    : QDialog(parent, kDialogFrame), design_(Design::Kept(*this)) {
    setWindowTitle(caption);
    design_.SetFont(this, 11);
    design_.FixSize(this, designedSize);
    move(position);
    // No minimising or maximising, whatever the window manager would offer a dialog; where the work area has
    // no room for it at its scale, it is built smaller.
    desktop::KeepWindow(this, desktop::WindowKind::Dialog, [this](QSize room) { design_.FitInto(room); });
}

ModalDialog::~ModalDialog() = default;

int ModalDialog::ShowModal() {
    desktop::PlaceOverOwner(this, parentWidget());
    return exec();
}

void ModalDialog::ClearDefaultButtons() {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // The buttons of a dialog the dialog owns, such as a colour dialog, are that dialog's.
        if (button->window() != this) {
            continue;
        }
        // A default button would take Enter wherever the focus is, and a focused auto-default one would take
        // it with any modifier held.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // No cancel button: Escape must not reach QDialog, which would reject().
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter reaches the dialog when the focused control did not use it: it presses a focused push
        // button, and nothing else.
        if (NoModifierKeyHeld(event->modifiers())) {
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button != nullptr) {
                button->click();
            }
        }
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace platform
