// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/settings/settings_dialog.h"

#include "fields/fields.h"
#include "platform/application.h"
#include "platform/bevel.h"
#include "platform/design.h"
#include "platform/desktop_window.h"
#include "platform/panel.h"
#include "ui/settings/controls.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <QApplication>
#include <QColorDialog>
#include <QLocale>
#include <QShowEvent>

namespace Make {

using namespace Qt::StringLiterals;

TForm2* Form2 = nullptr;

namespace {

// A caption label in the label font. It sizes itself to its caption, so the designed size is a minimum that a
// wider face may exceed.
QLabel* Label(const platform::Design& design, QWidget* parent, const char* name, const QRect& designed,
              const QString& caption) {
    auto* label = design.Place(new QLabel(caption, parent), name, designed, platform::Fit::AtLeastText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    design.SetFont(label, 13);
    return label;
}

// An edit field in the large font; `label` is the caption beside it, which names it for assistive technology
// too.
FieldEdit* Edit(const platform::Design& design, QWidget* parent, const char* name, QPoint designed,
                const QLabel* label) {
    auto* edit = design.Place(new FieldEdit(parent), name, QRect(designed, QSize(161, 32)));
    design.SetFont(edit, 21);
    edit->setText(u"0"_s);
    edit->setAccessibleName(label->text());
    return edit;
}

ArrowButton* Arrow(const platform::Design& design, QWidget* parent, const char* name, QPoint designed,
                   Qt::ArrowType direction, const QString& accessibleName) {
    auto* arrow = design.Place(new ArrowButton(direction, parent), name, QRect(designed, QSize(15, 16)));
    arrow->setAccessibleName(accessibleName);
    return arrow;
}

char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // The conversions take a one-byte separator; a locale with another mark falls back to the point.
    if (point.size() == 1 && point.at(0).unicode() < 0x80) {
        return point.at(0).toLatin1();
    }
    return '.';
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

TForm2::TForm2(board::BoardParams& board, QWidget* parent)
    : ModalDialog(parent, u"Настройки"_s, QSize(467, 261), QPoint(170, 130)), board_(board),
      decimalSeparator_(SystemDecimalSeparator()) {
    const platform::Design& d = Designed();
    setObjectName(u"Form2"_s);

    // Panel1 is docked at the bottom and Panel2 fills the rest, as the main window's panel fills what its
    // toolbar leaves.
    Panel1 = d.Place(new platform::Panel(this), "Panel1", {0, 216, 467, 45}, platform::Fit::FixedHeight);
    Button1 = d.Place(new QPushButton(u"Ok"_s, Panel1), "Button1", {8, 8, 105, 25});
    Button2 = d.Place(new QPushButton(u"Отмена"_s, Panel1), "Button2", {352, 8, 105, 25});
    Panel2 = d.Place(new platform::Panel(this), "Panel2", {0, 0, 467, 216});
    platform::Dock(this, {Panel2, Panel1});

    Label1 = Label(d, Panel2, "Label1", {433, 15, 25, 16}, u"сек."_s);
    Label4 = Label(d, Panel2, "Label4", {17, 15, 218, 16}, u"Время задержки доски на экране"_s);
    Label2 = Label(d, Panel2, "Label2", {17, 56, 25, 16}, u"Шаг"_s);
    Label3 = d.Place(new Swatch(Panel2), "Label3", {256, 180, 80, 25});
    Label3->setAccessibleName(u"Выбрать первый цвет"_s);
    Label5 = d.Place(new Swatch(Panel2), "Label5", {352, 180, 80, 25});
    Label5->setAccessibleName(u"Выбрать второй цвет"_s);
    Label6 = Label(d, Panel2, "Label6", {17, 184, 155, 16}, u"Цвета шахматной доски"_s);
    // A lowered box two pixels high: a horizontal rule.
    Bevel1 = d.Place(new platform::Rule(Qt::Horizontal, Panel2), "Bevel1", {11, 170, 441, 2});
    Label7 = Label(d, Panel2, "Label7", {17, 94, 178, 16}, u"Минимальный размер поля"_s);
    Label8 = Label(d, Panel2, "Label8", {17, 134, 184, 16}, u"Максимальный размер поля"_s);
    Edit1 = Edit(d, Panel2, "Edit1", {248, 8}, Label4);
    Button3 = Arrow(d, Panel2, "Button3", {409, 8}, Qt::UpArrow, u"Увеличить задержку"_s);
    Button4 = Arrow(d, Panel2, "Button4", {409, 25}, Qt::DownArrow, u"Уменьшить задержку"_s);
    // The rest are children of the window itself, drawn over Panel2, which starts at the top left corner.
    Edit2 = Edit(d, this, "Edit2", {248, 48}, Label2);
    Button5 = Arrow(d, this, "Button5", {409, 65}, Qt::DownArrow, u"Уменьшить шаг"_s);
    Button6 = Arrow(d, this, "Button6", {409, 48}, Qt::UpArrow, u"Увеличить шаг"_s);
    Edit3 = Edit(d, this, "Edit3", {248, 88}, Label7);
    Button7 = Arrow(d, this, "Button7", {409, 88}, Qt::UpArrow, u"Увеличить минимальный размер поля"_s);
    Button8 = Arrow(d, this, "Button8", {409, 105}, Qt::DownArrow, u"Уменьшить минимальный размер поля"_s);
    Edit4 = Edit(d, this, "Edit4", {248, 128}, Label8);
    Button9 = Arrow(d, this, "Button9", {409, 128}, Qt::UpArrow, u"Увеличить максимальный размер поля"_s);
    Button10 = Arrow(d, this, "Button10", {409, 145}, Qt::DownArrow, u"Уменьшить максимальный размер поля"_s);

    // Not placed: a window of its own.
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(u"ColorDialog1"_s);
    // Qt's own dialog, the same on every desktop.
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    platform::KeepResizableDialog(ColorDialog1);
    ColorDialog1->setCurrentColor(ToQColor(board::clBlack));

    Label3->SetColor(kSwatchGreen);
    Label5->SetColor(kSwatchGreen);

    QWidget* const focusCycle[] = {Button1, Button2, Edit1,   Button3, Button4, Edit2,   Button5,
                                   Button6, Edit3,   Button7, Button8, Edit4,   Button9, Button10};
    for (std::size_t i = 1; i < std::size(focusCycle); ++i) {
        QWidget::setTabOrder(focusCycle[i - 1], focusCycle[i]);
    }

    using fields::SpinDirection;
    spinRules_ = {{
        {Button3, Edit1, SpinDirection::Up, std::nullopt},
        {Button4, Edit1, SpinDirection::Down, std::nullopt},
        {Button5, Edit2, SpinDirection::Down, std::nullopt},
        {Button6, Edit2, SpinDirection::Up, std::nullopt},
        {Button7, Edit3, SpinDirection::Up, std::nullopt},
        {Button8, Edit3, SpinDirection::Down, 1},
        {Button9, Edit4, SpinDirection::Up, std::nullopt},
        {Button10, Edit4, SpinDirection::Down, 1},
    }};

    // Neither Enter nor Escape may press a button the focus is not on.
    ClearDefaultButtons();
    for (QPushButton* button : std::initializer_list<QPushButton*>{
             Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10}) {
        // A press that a field check has taken the focus back from is dropped (eventFilter).
        button->installEventFilter(this);
    }

    // Every handler runs through RunHandler: an error it raises (Ok's conversions) is shown before it
    // reaches Qt's frames.
    using platform::ConnectHandler;
    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectHandler(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectHandler(Label3, &Swatch::Clicked, this, [this] { Image1Click(); });
    ConnectHandler(Label5, &Swatch::Clicked, this, [this] { Image2Click(); });
    ConnectHandler(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ConnectHandler(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    ConnectHandler(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ConnectHandler(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    ConnectHandler(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    ConnectHandler(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    ConnectHandler(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    ConnectHandler(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    ConnectHandler(Edit1, &FieldEdit::Exit, this, [this] { Edit1Exit(); });
    ConnectHandler(Edit2, &FieldEdit::Exit, this, [this] { Edit2Exit(Edit2); });
    ConnectHandler(Edit3, &FieldEdit::Exit, this, [this] { Edit2Exit(Edit3); });
    ConnectHandler(Edit4, &FieldEdit::Exit, this, [this] { Edit2Exit(Edit4); });
}

TForm2::~TForm2() = default;

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
        // No control is named to take the focus first, so the first one of the cycle does.
        Button1->setFocus(Qt::OtherFocusReason);
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // A press on a button moves the focus to it before the button sees the press. If the focus is back in
    // a field, that field's exit check rejected its text, and the press must not become a click.
    if (event->type() == QEvent::MouseButtonPress) {
        const QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<const FieldEdit*>(focus) != nullptr && focus->window() == this) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::FormShow() {
    Edit1->setText(
        ToQString(fields::NumberToText(fields::Extended::FromDouble(DelaySeconds), decimalSeparator_)));
    Edit2->setText(ToQString(fields::IntegerToText(board_.Step)));
    Edit3->setText(ToQString(fields::IntegerToText(board_.MinCellSize)));
    Edit4->setText(ToQString(fields::IntegerToText(board_.MaxCellSize)));
    Label3->SetColor(board_.Color1);
    Label5->SetColor(board_.Color2);
}

void TForm2::Button1Click() {
    // Every field is checked before anything is written, so Ok takes all the values or none; a value that
    // cannot be used is refused at its field, as leaving the field refuses it.
    const std::optional<double> delay = fields::UsableDelaySeconds(TextOf(Edit1), decimalSeparator_);
    if (!delay) {
        RejectField(Edit1);
        return;
    }
    for (QLineEdit* field : {Edit2, Edit3, Edit4}) {
        if (!fields::CheckIntegerText(TextOf(field))) {
            RejectField(field);
            return;
        }
    }

    DelaySeconds = *delay;
    board_.Color1 = Label3->Color();
    board_.Color2 = Label5->Color();
    board_.Step = fields::TextToInteger(TextOf(Edit2));
    board_.MinCellSize = fields::TextToInteger(TextOf(Edit3));
    board_.MaxCellSize = fields::TextToInteger(TextOf(Edit4));
    // The animation starts again from the smallest cells.
    board_.CellSize = board_.MinCellSize;
    close();
}

void TForm2::Button2Click() {
    close();
}

void TForm2::Image1Click() {
    if (const auto chosen = RunColorDialog()) {
        Label3->SetColor(*chosen);
    }
}

void TForm2::Image2Click() {
    if (const auto chosen = RunColorDialog()) {
        Label5->SetColor(*chosen);
    }
}

std::optional<board::Color> TForm2::RunColorDialog() {
    // The dialog opens at the colour last confirmed in it, for either swatch; a cancel keeps that colour.
    const QColor confirmed = ColorDialog1->currentColor();
    const int result = ColorDialog1->exec();
    // Without a window manager nothing activates this dialog again after the colour dialog has closed.
    activateWindow();
    if (result != QDialog::Accepted) {
        ColorDialog1->setCurrentColor(confirmed);
        return std::nullopt;
    }
    return FromQColor(ColorDialog1->selectedColor());
}

void TForm2::Button3Click() {
    Spin(Button3);
}

void TForm2::Button4Click() {
    Spin(Button4);
}

void TForm2::Button5Click() {
    Spin(Button5);
}

void TForm2::Button6Click() {
    Spin(Button6);
}

void TForm2::Button7Click() {
    Spin(Button7);
}

void TForm2::Button8Click() {
    Spin(Button8);
}

void TForm2::Button9Click() {
    Spin(Button9);
}

void TForm2::Button10Click() {
    Spin(Button10);
}

void TForm2::Spin(const ArrowButton* arrow) {
    const auto* rule = std::find_if(spinRules_.begin(), spinRules_.end(),
                                    [arrow](const SpinRule& row) { return row.arrow == arrow; });
    Q_ASSERT(rule != spinRules_.end());
    const std::string text = TextOf(rule->field);
    // The delay field holds a number with the locale's separator, the others integers.
    rule->field->setText(ToQString(rule->field == Edit1
                                       ? fields::SpinDelayText(text, rule->direction, decimalSeparator_)
                                       : fields::SpinIntegerText(text, rule->direction, rule->lowest)));
}

void TForm2::Edit1Exit() {
    Edit1->setText(ToQString(fields::NormalizeDelayText(TextOf(Edit1), decimalSeparator_)));
    if (!fields::CheckDelayText(TextOf(Edit1), decimalSeparator_)) {
        RejectField(Edit1);
    }
}

void TForm2::Edit2Exit(QLineEdit* sender) {
    if (!fields::CheckIntegerText(TextOf(sender))) {
        RejectField(sender);
    }
}

void TForm2::RejectField(QLineEdit* field) {
    platform::ShowMessage(this, u"Некорректный ввод!"_s);
    // Without a window manager nothing activates the dialog again after the box has closed.
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace Make
