// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/modal_dialog.h"

#include <cstdint>

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace platform {
class Panel;
}

namespace About {

class KeyPreview;

// Whether the About dialog grants a request to close it. One value for the whole run: false at start,
// set by the dialog's button, cleared by Alt+F4, never reset in between, so it carries over between showings.
extern bool AllowClose;

// The About dialog "О программе", which decides itself whether it may close.
class TForm3 : public platform::ModalDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // accept(), reject() and done() are close requests like any other and are answered by FormCloseQuery.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    platform::Panel* Panel1;
    platform::Panel* Panel2;
    QPushButton* Button1;
    QLabel* StaticText1;
    QLabel* Label1;

    // The button closes: click, Enter or Space.
    void Button1Click();
    // Sees every key-down of the dialog before the focused control does. `key` is the virtual-key code, by
    // reference as the platform hands it to a form, which may change it before the platform acts on the key;
    // this handler never does, so Alt+F4 goes on to make its close request.
    void FormKeyDown(std::uint16_t& key, Qt::KeyboardModifiers shift);
    // Answers every close request.
    void FormCloseQuery(bool& canClose);
    void FormShow();
    void FormClose();

    // Closes as the program itself asks to, which is not the platform's close request: the button's close()
    // and done(). Every other close request is looked at for Alt+F4.
    void CloseByProgram();

    KeyPreview* keyPreview_;
    bool closingByProgram_ = false;
};

// The one instance, created at start-up after the settings dialog.
extern TForm3* Form3;

} // namespace About
