// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/about_dialog.h"

#include "desktop/window_keeper.h"
#include "platform/application.h"
#include "platform/design.h"
#include "platform/panel.h"
#include "ui/about/key_preview.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace About {

using namespace Qt::StringLiterals;

bool AllowClose = false;

TForm3* Form3 = nullptr;

namespace {

// F4 "with Alt alone" as the desktop this dialog was designed for counts it: Meta is not looked at.
bool IsAltAlone(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::AltModifier;
}

} // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent), Panel1(new platform::Panel(this, platform::Panel::Bevels::Raised)),
      Panel2(new platform::Panel(this)), Button1(new QPushButton(Panel2)), StaticText1(new QLabel(Panel1)),
      Label1(new QLabel(Panel1)),
      keyPreview_(new KeyPreview(
          [this](int key, Qt::KeyboardModifiers modifiers) { FormKeyDown(key, modifiers); }, this)) {
    const platform::Design d(*this);

    // A dialog frame: caption, system menu and close button, no minimise or maximise, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"О программе"_s);
    setFont(d.Font(11));
    setFixedSize(d.Scaled(QSize(251, 114)));
    // A place on the desktop, not a length of the layout: not scaled.
    move(307, 218);
    // No minimising or maximising, whatever the window manager would offer a dialog.
    desktop::KeepWindow(this, desktop::WindowKind::Dialog);

    // Panel2 is docked at the bottom and Panel1 fills the rest, as in the settings dialog.
    d.Place(Panel1, "Panel1", {0, 0, 251, 73});
    d.Place(Panel2, "Panel2", {0, 73, 251, 41});
    Panel2->setFixedHeight(d.Scaled(41));
    platform::Dock(this, {Panel1, Panel2});

    // The labels size themselves to their texts from their designed top left corners.
    d.Place(Label1, "Label1", {40, 8, 173, 32});
    Label1->setText(u"Виталон"_s);
    QFont titleFont = d.Font(29, platform::Face::Serif);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->adjustSize();

    d.Place(StaticText1, "StaticText1", {128, 48, 86, 17});
    StaticText1->setText(u"Varnox"_s);
    // The soft bevel: an etched groove, dark outside and light inside, with the text right against it.
    StaticText1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    StaticText1->setLineWidth(1);
    StaticText1->setMidLineWidth(0);
    StaticText1->setIndent(0);
    StaticText1->adjustSize();

    d.Place(Button1, "Button1", {16, 8, 217, 25});
    Button1->setText(u"Молодцы!!!"_s);
    // Neither default nor cancel button: Enter is taken by the button only while it has the focus.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    Button1->setFocus();

    platform::ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TForm3::~TForm3() = default;

int TForm3::ShowModal() {
    desktop::PlaceOverOwner(this, parentWidget());
    return exec();
}

void TForm3::Button1Click() {
    AllowClose = true;
    close();
}

void TForm3::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F4 && IsAltAlone(modifiers)) {
        AllowClose = false;
    }
}

void TForm3::FormCloseQuery(bool& canClose) {
    canClose = AllowClose;
}

void TForm3::FormShow() {}

void TForm3::FormClose() {}

void TForm3::done(int result) {
    setResult(result);
    close();
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    keyPreview_->Watch(windowHandle());
    keyPreview_->Forget();
    FormShow();
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Under a window manager Alt+F4 comes as a close request of its own and the F4 key-down never arrives:
    // Alt held alone at that moment stands for it. The server is asked, and the keys the window saw are
    // looked at too, because a quick typist or a script may have let go of Alt before this runs.
    if (event->spontaneous() &&
        (IsAltAlone(QGuiApplication::queryKeyboardModifiers()) || IsAltAlone(keyPreview_->HeldModifiers()))) {
        FormKeyDown(Qt::Key_F4, Qt::AltModifier);
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    // The query has been answered, so the base class only hides the dialog and ends ShowModal.
    QDialog::done(result());
    event->accept();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // There is no cancel button: Escape must not reach QDialog, which would reject().
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused push button takes a plain Enter, though it is not the default button.
        const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (held == Qt::NoModifier && focusWidget() == Button1) {
            Button1->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace About
