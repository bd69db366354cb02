// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/settings/settings_dialog.h"

#include "fields/fields.h"
#include "platform/application.h"
#include "platform/window_manager.h"
#include "ui/settings/controls.h"

#include <initializer_list>
#include <optional>

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QSettings>

namespace Make {

TForm2* Form2 = nullptr;

namespace {

// Positions, sizes and font heights are designed at 96 pixels per inch and scaled to the screen's.
constexpr double DesignedDpi = 96.0;

class Designer {
public:
    explicit Designer(double scale) : scale_(scale) {}

    int Scaled(int designed) const { return qRound(designed * scale_); }

    QFont Font(int pixelHeight) const {
        QFont font;
        // The designed face where it is installed, else sans-serif faces of about its width.
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(Scaled(pixelHeight));
        return font;
    }

    template <typename Widget>
    Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) const {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
        return widget;
    }

    // A label sizes itself to its caption, so the designed size is a minimum that a wider face may exceed.
    QLabel* Label(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const QString& caption) const {
        auto* label = new QLabel(caption, parent);
        label->setFont(Font(13));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Place(label, name, left, top, width, height);
        label->resize(label->size().expandedTo(label->sizeHint()));
        return label;
    }

    // `label` is the caption beside the field, which names it for assistive technology too.
    FieldEdit* Edit(QWidget* parent, const char* name, int left, int top, QLabel* label) const {
        auto* edit = Place(new FieldEdit(parent), name, left, top, 161, 32);
        edit->setFont(Font(21));
        edit->setText(QStringLiteral("0"));
        edit->setAccessibleName(label->text());
        return edit;
    }

    ArrowButton* Arrow(QWidget* parent, const char* name, int left, int top, Qt::ArrowType direction,
                       const QString& accessibleName) const {
        auto* arrow = Place(new ArrowButton(direction, parent), name, left, top, 15, 16);
        arrow->setAccessibleName(accessibleName);
        return arrow;
    }

private:
    double scale_;
};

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
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      board_(board), decimalSeparator_(SystemDecimalSeparator()) {
    const Designer d(logicalDpiY() / DesignedDpi);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Настройки"));
    setFont(d.Font(11));
    setFixedSize(d.Scaled(467), d.Scaled(261));
    move(170, 130);
    // No minimising or maximising, whatever the window manager would offer a dialog.
    platform::AskWindowManager(this, platform::WindowKind::Dialog);

    Panel1 = d.Place(new BevelPanel(this), "Panel1", 0, 216, 467, 45);
    Button1 = d.Place(new QPushButton(QStringLiteral("Ok"), Panel1), "Button1", 8, 8, 105, 25);
    Button2 = d.Place(new QPushButton(QStringLiteral("Отмена"), Panel1), "Button2", 352, 8, 105, 25);
    Panel2 = d.Place(new BevelPanel(this), "Panel2", 0, 0, 467, 216);
    Label1 = d.Label(Panel2, "Label1", 433, 15, 25, 16, QStringLiteral("сек."));
    Label4 = d.Label(Panel2, "Label4", 17, 15, 218, 16, QStringLiteral("Время задержки доски на экране"));
    Label2 = d.Label(Panel2, "Label2", 17, 56, 25, 16, QStringLiteral("Шаг"));
    Label3 = d.Place(new Swatch(Panel2), "Label3", 256, 180, 80, 25);
    Label3->setAccessibleName(QStringLiteral("Выбрать первый цвет"));
    Label5 = d.Place(new Swatch(Panel2), "Label5", 352, 180, 80, 25);
    Label5->setAccessibleName(QStringLiteral("Выбрать второй цвет"));
    Label6 = d.Label(Panel2, "Label6", 17, 184, 155, 16, QStringLiteral("Цвета шахматной доски"));
    Bevel1 = d.Place(new Bevel(Panel2), "Bevel1", 11, 170, 441, 2);
    Label7 = d.Label(Panel2, "Label7", 17, 94, 178, 16, QStringLiteral("Минимальный размер поля"));
    Label8 = d.Label(Panel2, "Label8", 17, 134, 184, 16, QStringLiteral("Максимальный размер поля"));
    Edit1 = d.Edit(Panel2, "Edit1", 248, 8, Label4);
    Button3 = d.Arrow(Panel2, "Button3", 409, 8, Qt::UpArrow, QStringLiteral("Увеличить задержку"));
    Button4 = d.Arrow(Panel2, "Button4", 409, 25, Qt::DownArrow, QStringLiteral("Уменьшить задержку"));
    // The rest are children of the window itself, drawn over Panel2, which starts at the top left corner.
    Edit2 = d.Edit(this, "Edit2", 248, 48, Label2);
    Button5 = d.Arrow(this, "Button5", 409, 65, Qt::DownArrow, QStringLiteral("Уменьшить шаг"));
    Button6 = d.Arrow(this, "Button6", 409, 48, Qt::UpArrow, QStringLiteral("Увеличить шаг"));
    Edit3 = d.Edit(this, "Edit3", 248, 88, Label7);
    Button7 =
        d.Arrow(this, "Button7", 409, 88, Qt::UpArrow, QStringLiteral("Увеличить минимальный размер поля"));
    Button8 = d.Arrow(this, "Button8", 409, 105, Qt::DownArrow,
                      QStringLiteral("Уменьшить минимальный размер поля"));
    Edit4 = d.Edit(this, "Edit4", 248, 128, Label8);
    Button9 =
        d.Arrow(this, "Button9", 409, 128, Qt::UpArrow, QStringLiteral("Увеличить максимальный размер поля"));
    Button10 = d.Arrow(this, "Button10", 409, 145, Qt::DownArrow,
                       QStringLiteral("Уменьшить максимальный размер поля"));

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    // Qt's own dialog, the same on every desktop.
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    platform::AskWindowManager(ColorDialog1, platform::WindowKind::ResizableDialog);
    ColorDialog1->setCurrentColor(ToQColor(board::clBlack));

    Label3->setColor(board::clSwatchGreen);
    Label5->setColor(board::clSwatchGreen);

    QWidget* const focusCycle[] = {Button1, Button2, Edit1,   Button3, Button4, Edit2,   Button5,
                                   Button6, Edit3,   Button7, Button8, Edit4,   Button9, Button10};
    for (std::size_t i = 1; i < std::size(focusCycle); ++i) {
        QWidget::setTabOrder(focusCycle[i - 1], focusCycle[i]);
    }

    const std::initializer_list<QPushButton*> buttons{Button1, Button2, Button3, Button4, Button5,
                                                      Button6, Button7, Button8, Button9, Button10};
    for (QPushButton* button : buttons) {
        // Neither Enter nor Escape may press a button the focus is not on, and a press that a field check
        // has taken the focus back from is dropped (eventFilter).
        button->setAutoDefault(false);
        button->setDefault(false);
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

int TForm2::ShowModal() {
    platform::PlaceOnScreenOf(this, parentWidget());
    return exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
        // No control is named to take the focus first, so the first one of the cycle does.
        Button1->setFocus(Qt::OtherFocusReason);
    }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape closes nothing here, unlike in other dialogs.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter reaches the window when the focused control did not use it: it presses a focused push
        // button, and nothing else.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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
    Label3->setColor(board_.Color1);
    Label5->setColor(board_.Color2);
}

void TForm2::Button1Click() {
    // Every field is converted before anything is written: a rejected one leaves all settings as they were.
    const double delay =
        fields::DelaySecondsFromNumber(fields::TextToNumber(TextOf(Edit1), decimalSeparator_));
    const std::int32_t step = fields::TextToInteger(TextOf(Edit2));
    const std::int32_t minCellSize = fields::TextToInteger(TextOf(Edit3));
    const std::int32_t maxCellSize = fields::TextToInteger(TextOf(Edit4));

    DelaySeconds = delay;
    board_.Color1 = Label3->color();
    board_.Color2 = Label5->color();
    board_.Step = step;
    board_.MinCellSize = minCellSize;
    board_.MaxCellSize = maxCellSize;
    // The animation starts again from the smallest cells.
    board_.CellSize = board_.MinCellSize;
    close();
}

void TForm2::Button2Click() {
    close();
}

void TForm2::Image1Click() {
    if (const auto chosen = RunColorDialog()) {
        Label3->setColor(*chosen);
    }
}

void TForm2::Image2Click() {
    if (const auto chosen = RunColorDialog()) {
        Label5->setColor(*chosen);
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
    Edit1->setText(
        ToQString(fields::SpinDelayText(TextOf(Edit1), fields::SpinDirection::Up, decimalSeparator_)));
}

void TForm2::Button4Click() {
    Edit1->setText(
        ToQString(fields::SpinDelayText(TextOf(Edit1), fields::SpinDirection::Down, decimalSeparator_)));
}

void TForm2::Button5Click() {
    Edit2->setText(
        ToQString(fields::SpinIntegerText(TextOf(Edit2), fields::SpinDirection::Down, std::nullopt)));
}

void TForm2::Button6Click() {
    Edit2->setText(
        ToQString(fields::SpinIntegerText(TextOf(Edit2), fields::SpinDirection::Up, std::nullopt)));
}

void TForm2::Button7Click() {
    Edit3->setText(
        ToQString(fields::SpinIntegerText(TextOf(Edit3), fields::SpinDirection::Up, std::nullopt)));
}

void TForm2::Button8Click() {
    Edit3->setText(ToQString(fields::SpinIntegerText(TextOf(Edit3), fields::SpinDirection::Down, 1)));
}

void TForm2::Button9Click() {
    Edit4->setText(
        ToQString(fields::SpinIntegerText(TextOf(Edit4), fields::SpinDirection::Up, std::nullopt)));
}

void TForm2::Button10Click() {
    Edit4->setText(ToQString(fields::SpinIntegerText(TextOf(Edit4), fields::SpinDirection::Down, 1)));
}

void TForm2::Edit1Exit() {
    Edit1->setText(ToQString(fields::NormalizeDelayText(TextOf(Edit1), decimalSeparator_)));
    if (!fields::CheckDelayText(TextOf(Edit1), decimalSeparator_)) {
        RejectField(Edit1);
    }
}

void TForm2::Edit2Exit(QLineEdit* Sender) {
    if (!fields::CheckIntegerText(TextOf(Sender))) {
        RejectField(Sender);
    }
}

void TForm2::RejectField(QLineEdit* field) {
    platform::ShowMessage(this, QStringLiteral("Некорректный ввод!"));
    // Without a window manager nothing activates the dialog again after the box has closed.
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

void KeepColorDialogInMemory() {
    // No folder can be made below the null device, so settings are neither found nor saved there.
    const QString nowhere = QStringLiteral("/dev/null/settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, nowhere);
        }
    }
}

} // namespace Make
