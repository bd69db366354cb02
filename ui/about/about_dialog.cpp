// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/about_dialog.h"

#include "platform/application.h"
#include "platform/window_manager.h"
#include "ui/about/key_preview.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace About {

bool AllowClose = false;

TForm3* Form3 = nullptr;

namespace {

// The layout is drawn in pixels at 96 dpi; a screen that Qt does not scale by itself is scaled here.
constexpr double designDpi = 96.0;

int scaled(int pixels, int dpi) {
    return qRound(pixels * dpi / designDpi);
}

// F4 "with Alt alone" as the desktop this dialog was designed for counts it: Meta is not looked at.
bool isAltAlone(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::AltModifier;
}

QFont pixelFont(const QStringList& families, QFont::StyleHint hint, int pixelSize) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent), Panel1(new QFrame(this)), Panel2(new QFrame(this)), Button1(new QPushButton(Panel2)),
      StaticText1(new QLabel(Panel1)), Label1(new QLabel(Panel1)),
      keyPreview_(new KeyPreview(
          [this](int key, Qt::KeyboardModifiers modifiers) { FormKeyDown(key, modifiers); }, this)) {
    const int dpi = logicalDpiY();
    const auto px = [dpi](int pixels) { return scaled(pixels, dpi); };

    // A dialog frame: caption, system menu and close button, no minimise or maximise, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(px(251), px(114));
    move(px(307), px(218));
    // No minimising or maximising, whatever the window manager would offer a dialog.
    platform::AskWindowManager(this, platform::WindowKind::Dialog);
    setFont(pixelFont(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
        QFont::SansSerif, px(11)));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, px(251), px(114) - px(41));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Виталон"));
    QFont titleFont = pixelFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                 QStringLiteral("DejaVu Serif")},
                                QFont::Serif, px(29));
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->move(px(40), px(8));
    Label1->adjustSize();

    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setText(QStringLiteral("Varnox"));
    // The soft bevel: an etched groove, dark outside and light inside, with the text right against it.
    StaticText1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    StaticText1->setLineWidth(1);
    StaticText1->setMidLineWidth(0);
    StaticText1->setIndent(0);
    StaticText1->move(px(128), px(48));
    StaticText1->adjustSize();

    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, px(114) - px(41), px(251), px(41));
    // Raised outside, lowered inside: Qt draws that pair of 1-pixel bevels as a raised box.
    Panel2->setFrameStyle(QFrame::Box | QFrame::Raised);
    Panel2->setLineWidth(1);
    Panel2->setMidLineWidth(0);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("Молодцы!!!"));
    Button1->setGeometry(px(16), px(8), px(217), px(25));
    // Neither default nor cancel button: Enter is taken by the button only while it has the focus.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    Button1->setFocus();

    platform::ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TForm3::~TForm3() = default;

int TForm3::ShowModal() {
    platform::PlaceOnScreenOf(this, parentWidget());
    return exec();
}

void TForm3::Button1Click() {
    AllowClose = true;
    close();
}

void TForm3::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F4 && isAltAlone(modifiers)) {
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
    keyPreview_->watch(windowHandle());
    keyPreview_->forget();
    FormShow();
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Under a window manager Alt+F4 comes as a close request of its own and the F4 key-down never arrives:
    // Alt held alone at that moment stands for it. The server is asked, and the keys the window saw are
    // looked at too, because a quick typist or a script may have let go of Alt before this runs.
    if (event->spontaneous() &&
        (isAltAlone(QGuiApplication::queryKeyboardModifiers()) || isAltAlone(keyPreview_->heldModifiers()))) {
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
