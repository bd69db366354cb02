#pragma once

#include "board/params.h"

#include <QDialog>

namespace Make {

// The settings dialog "Настройки".
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // `board` is the main window's board parameters, read when the dialog is shown and written by "Ok".
    explicit TForm2(board::BoardParams& board, QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the dialog modally and returns when it has closed, whichever way.
    int ShowModal();

    // The delay in seconds, handed over by the main window before every showing and read back after it.
    double DelaySeconds = 0.0;

private:
    board::BoardParams& board_;
};

// The one instance, created at start-up after the main window.
extern TForm2* Form2;

} // namespace Make
