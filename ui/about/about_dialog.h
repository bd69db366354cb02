// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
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
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the dialog modally and returns when it has closed.
    int ShowModal();

    // accept(), reject() and done() are close requests like any other and are answered by FormCloseQuery.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::Panel* Panel1;
    platform::Panel* Panel2;
    QPushButton* Button1;
    QLabel* StaticText1;
    QLabel* Label1;

    // The button closes: click, Enter or Space.
    void Button1Click();
    // Sees every key-down of the dialog before the focused control does.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Answers every close request.
    void FormCloseQuery(bool& canClose);
    void FormShow();
    void FormClose();

    KeyPreview* keyPreview_;
};

// The one instance, created at start-up after the settings dialog.
extern TForm3* Form3;

} // namespace About
