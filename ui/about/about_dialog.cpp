// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/about_dialog.h"

#include "platform/application.h"
#include "platform/bevel.h"
#include "platform/design.h"
#include "platform/keys.h"
#include "platform/panel.h"
#include "ui/about/key_preview.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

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

TForm3::TForm3(QWidget* parent) : ModalDialog(parent, u"О программе"_s, QSize(251, 114), QPoint(307, 218)) {
    const platform::Design& d = Designed();

    // Panel2 is docked at the bottom and Panel1 fills the rest, as in the settings dialog.
    Panel1 = d.Place(new platform::Panel(this, platform::Panel::Bevels::Raised), "Panel1", {0, 0, 251, 73});
    Panel2 = d.Place(new platform::Panel(this), "Panel2", {0, 73, 251, 41}, platform::Fit::FixedHeight);
    platform::Dock(this, {Panel1, Panel2});

    Button1 = d.Place(new QPushButton(u"Молодцы!!!"_s, Panel2), "Button1", {16, 8, 217, 25});

    // The labels size themselves to their texts from their designed top left corners.
    auto* staticText = new platform::FramedLabel(platform::BevelKind::Etched, Panel1);
    staticText->setText(u"Varnox"_s);
    StaticText1 = d.Place(staticText, "StaticText1", {128, 48, 86, 17}, platform::Fit::Text);

    Label1 = d.Place(new QLabel(u"Виталон"_s, Panel1), "Label1", {40, 8, 173, 32}, platform::Fit::Text);
    d.SetFont(Label1, 29, platform::Face::Serif, true);

    keyPreview_ = new KeyPreview(
        [this](const QKeyEvent& event) {
            std::uint16_t key = platform::VirtualKeyOf(event);
            FormKeyDown(key, event.modifiers());
        },
        this);

    // Neither default nor cancel button: Enter is taken by the button only while it has the focus.
    ClearDefaultButtons();
    Button1->setFocus();

    platform::ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TForm3::~TForm3() = default;

void TForm3::Button1Click() {
    AllowClose = true;
    CloseByProgram();
}

void TForm3::FormKeyDown(std::uint16_t& key, Qt::KeyboardModifiers shift) {
    if (key == platform::VK_F4 && IsAltAlone(shift)) {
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
    CloseByProgram();
}

void TForm3::CloseByProgram() {
    const QScopedValueRollback<bool> byProgram(closingByProgram_, true);
    close();
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    keyPreview_->Watch(windowHandle());
    keyPreview_->Forget();
    FormShow();
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Under a window manager or a compositor Alt+F4 comes as a close request of its own and the F4 key-down
    // never arrives: Alt held alone at that moment stands for it. Such a request may come as a spontaneous
    // event (X11) or through QWindow::close() (a Wayland compositor's), so every request but the program's
    // own is looked at. The server is asked, and the keys the window saw are looked at too, because a quick
    // typist or a script may have let go of Alt before this runs.
    if (!closingByProgram_ &&
        (IsAltAlone(QGuiApplication::queryKeyboardModifiers()) || IsAltAlone(keyPreview_->HeldModifiers()))) {
        std::uint16_t key = platform::VK_F4;
        FormKeyDown(key, Qt::AltModifier);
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

} // namespace About
