// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/main/start_up.h"

#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_dialog.h"

#include <QApplication>

namespace Main {

void FormsDeleter::operator()(TForm1* form1) const {
    // Cleared first, so that nothing reaches a window through its global while the windows are destroyed.
    Form1 = nullptr;
    Make::Form2 = nullptr;
    About::Form3 = nullptr;
    delete form1;
}

Forms CreateForms() {
    Forms forms(new TForm1());
    Form1 = forms.get();
    Make::Form2 = new Make::TForm2(Form1->Board, Form1);
    About::Form3 = new About::TForm3(Form1);
    return forms;
}

int Run() {
    const Forms forms = CreateForms();
    Form1->show();
    return QApplication::exec();
}

} // namespace Main
