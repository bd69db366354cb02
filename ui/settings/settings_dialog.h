// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/params.h"
#include "platform/modal_dialog.h"

#include <array>
#include <cstdint>
#include <optional>

class QColorDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fields {
enum class SpinDirection;
}

namespace platform {
class Panel;
class Rule;
} // namespace platform

namespace Make {

// The background of the colour swatches until the dialog is first shown: 65408.
inline constexpr board::Color kSwatchGreen = 0x0000FF80;

class ArrowButton;
class FieldEdit;
class Swatch;

// The settings dialog "Настройки": delay, step, cell size limits and the two colours of the board.
class TForm2 : public platform::ModalDialog {
    Q_OBJECT

public:
    // `board` is the main window's board parameters, read when the dialog is shown and written by "Ok".
    explicit TForm2(board::BoardParams& board, QWidget* parent = nullptr);
    ~TForm2() override;

    // The delay in seconds, handed over by the main window before every showing and read back after it.
    double DelaySeconds = 0.0;

    // The decimal separator of the delay field: the system locale's unless set otherwise.
    char DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

    // Event handlers.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Image1Click();
    void Image2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Edit1Exit();
    void Edit2Exit(QLineEdit* sender);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What an arrow button does: steps its field's text up or down, an integer field's down step never
    // going below `lowest` where one is given.
    struct SpinRule {
        const ArrowButton* arrow;
        FieldEdit* field;
        fields::SpinDirection direction;
        std::optional<std::int32_t> lowest;
    };
    void Spin(const ArrowButton* arrow);

    void RejectField(QLineEdit* field);
    std::optional<board::Color> RunColorDialog();

    board::BoardParams& board_;
    char decimalSeparator_;

    platform::Panel* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
    platform::Panel* Panel2;
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label2;
    Swatch* Label3;
    Swatch* Label5;
    QLabel* Label6;
    platform::Rule* Bevel1;
    QLabel* Label7;
    QLabel* Label8;
    FieldEdit* Edit1;
    ArrowButton* Button3;
    ArrowButton* Button4;
    FieldEdit* Edit2;
    ArrowButton* Button5;
    ArrowButton* Button6;
    FieldEdit* Edit3;
    ArrowButton* Button7;
    ArrowButton* Button8;
    FieldEdit* Edit4;
    ArrowButton* Button9;
    ArrowButton* Button10;
    QColorDialog* ColorDialog1;

    std::array<SpinRule, 8> spinRules_{};
};

// The one instance, created at start-up after the main window.
extern TForm2* Form2;

} // namespace Make
