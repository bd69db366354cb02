// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/main/main_window.h"

#include "board/draw_pole.h"
#include "board/oscillation.h"
#include "fields/fields.h"
#include "platform/application.h"
#include "platform/bevel.h"
#include "platform/design.h"
#include "platform/desktop_window.h"
#include "platform/keys.h"
#include "platform/paint_box.h"
#include "platform/panel.h"
#include "platform/timer.h"
#include "platform/tool_bar.h"
#include "platform/tool_button.h"
#include "resources/images.h"
#include "ui/about/about_dialog.h"
#include "ui/settings/settings_dialog.h"

#include <initializer_list>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QString>
#include <QToolButton>
#include <QVBoxLayout>

namespace Main {

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

namespace {

const QString kStartCaption = u"Начало - пробел"_s;
const QString kStopCaption = u"Завершить - пробел"_s;

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    BuildLayout();
    setWindowIcon(resources::MainIcon());
    // No child takes the keyboard focus, so every key of the active window reaches FormKeyDown.
    setFocus();

    Timer1 = new platform::Timer(this);
    Timer1->setObjectName(u"Timer1"_s);

    // Every handler runs through RunHandler: an error it raises is shown before it reaches Qt's frames.
    using platform::ConnectHandler;
    // The toolbar's handlers are queued: a press through the accessibility interface is answered before the
    // handler opens its modal dialog.
    ConnectHandler(
        ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(ToolButton1); },
        Qt::QueuedConnection);
    ConnectHandler(
        ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(ToolButton2); },
        Qt::QueuedConnection);
    ConnectHandler(
        ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(ToolButton3); },
        Qt::QueuedConnection);
    ConnectHandler(
        ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(ToolButton5); },
        Qt::QueuedConnection);
    ConnectHandler(im, &platform::PaintBox::Paint, this, [this] { imPaint(im); });
    ConnectHandler(Timer1, &platform::Timer::Tick, this, [this] { Timer1Timer(Timer1); });

    workArea_ = std::make_unique<platform::WorkAreaWindow>(this);

    platform::RunHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

// The toolbar along the top, the framed paint area filling the rest; in designed pixels, scaled to the
// screen. The window takes no minimum size from the toolbar: it is always the work area, and on a screen
// narrower than the toolbar the toolbar is cut off at the right.
void TForm1::BuildLayout() {
    const platform::Design design = platform::Design::Kept(*this);
    setObjectName(u"TForm1"_s);
    setWindowTitle(u"Клетник"_s);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Button);
    design.SetFont(this, 11);

    // The toolbar and the panel are laid out by box layouts, which keep them docked as the window changes.
    ToolBar1 = design.Place(new platform::ToolBar(this), "ToolBar1");
    ToolButton2 =
        design.Place(new platform::ToolButton(ToolBar1), "ToolButton2", {0, 1, 89, 36}, platform::Fit::Fixed);
    ToolButton1 = design.Place(new platform::ToolButton(ToolBar1), "ToolButton1", {89, 1, 89, 36},
                               platform::Fit::Fixed);
    ToolButton6 = design.Place(new platform::Rule(Qt::Vertical, ToolBar1), "ToolButton6", {178, 1, 8, 36},
                               platform::Fit::Fixed);
    ToolButton5 = design.Place(new platform::ToolButton(ToolBar1), "ToolButton5", {186, 1, 89, 36},
                               platform::Fit::Fixed);
    ToolButton4 = design.Place(new platform::Rule(Qt::Vertical, ToolBar1), "ToolButton4", {275, 1, 8, 36},
                               platform::Fit::Fixed);
    ToolButton3 = design.Place(new platform::ToolButton(ToolBar1), "ToolButton3", {283, 1, 89, 36},
                               platform::Fit::Fixed);

    struct Face {
        platform::ToolButton* button;
        QString caption;
        int image; // the button's image in the image list, by its index there
    };
    const Face faces[] = {{ToolButton2, kStartCaption, 1},
                          {ToolButton1, u"Настройки"_s, 0},
                          {ToolButton5, u"О программе"_s, 3},
                          {ToolButton3, u"Выход"_s, 2}};
    for (const Face& face : faces) {
        face.button->setText(face.caption);
        face.button->setIcon(resources::ToolbarImage(face.image));
    }

    auto* toolRow = new QHBoxLayout(ToolBar1);
    toolRow->setSizeConstraint(QLayout::SetMinimumSize);
    toolRow->setSpacing(0);
    toolRow->setContentsMargins(0, 0, 0, 0);
    const std::initializer_list<QWidget*> leftToRight{ToolButton2, ToolButton1, ToolButton6,
                                                      ToolButton5, ToolButton4, ToolButton3};
    // Each item is fixed at its designed size, which the row keeps.
    for (QWidget* item : leftToRight) {
        toolRow->addWidget(item);
    }
    toolRow->addStretch();

    Panel1 = design.Place(new platform::Panel(this), "Panel1");
    im = design.Place(new platform::PaintBox(Panel1), "im");
    auto* panelFill = new QVBoxLayout(Panel1);
    panelFill->setContentsMargins(0, 0, 0, 0);
    panelFill->addWidget(im);

    platform::Dock(this, {ToolBar1, Panel1});
}

void TForm1::DrawPole(board::Color first, board::Color second, std::int32_t cellWidth,
                      std::int32_t cellHeight) {
    board::DrawPole(im->Canvas(), first, second, cellWidth, cellHeight);
    im->Flush();
}

void TForm1::FormCreate(QObject*) {
    // Room for a task bar along the bottom; once shown, the window covers the actual work area.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    setGeometry(0, 0, screen.width(), screen.height() - 30);
    Board.Step = 2;
    Board.CellSize = 32;
    Timer1->SetInterval(board::kDefaultTimerInterval);
    Board.Color1 = board::clBlue;
    Board.Color2 = board::clYellow;
    Board.MinCellSize = 30;
    Board.MaxCellSize = 170;
}

void TForm1::ToolButton3Click(QObject*) {
    close();
}

void TForm1::FormShow(QObject*) {
    DrawPole(Board.Color1, Board.Color2, board::kShowCellSize, board::kShowCellSize);
}

// `key` comes by reference, as the platform hands a key-down to a form, which may change it before the
// platform acts on the key; this handler never does.
void TForm1::FormKeyDown(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers) {
    if (key != platform::VK_SPACE) {
        return;
    }
    if (!Timer1->Enabled()) {
        ToolButton2Click(sender);
    } else {
        Stop();
    }
}

void TForm1::Timer1Timer(QObject*) {
    board::AdvanceCellSize(Board);
    DrawPole(Board.Color1, Board.Color2, Board.CellSize, Board.CellSize);
}

void TForm1::ToolButton2Click(QObject*) {
    if (ToolButton2->text() == kStartCaption) {
        Start();
    } else {
        Stop();
    }
}

void TForm1::ToolButton5Click(QObject*) {
    About::Form3->ShowModal();
    activateWindow();
}

void TForm1::ToolButton1Click(QObject*) {
    Make::Form2->DelaySeconds = fields::DelaySecondsFromInterval(Timer1->Interval());
    Make::Form2->ShowModal();
    activateWindow();
    const bool wasEnabled = Timer1->Enabled();
    Timer1->SetEnabled(false);
    Timer1->SetInterval(fields::IntervalFromDelaySeconds(Make::Form2->DelaySeconds));
    Timer1->SetEnabled(wasEnabled);
    DrawPole(Board.Color1, Board.Color2, Board.CellSize, Board.CellSize);
}

void TForm1::imPaint(QObject*) {
    DrawPole(Board.Color1, Board.Color2, Board.MinCellSize, Board.MinCellSize);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    platform::RunHandler([this] { FormShow(this); });
    workArea_->Cover();
    // Without a window manager nothing else activates the window, and keys would reach it only under the
    // pointer.
    activateWindow();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    std::uint16_t key = platform::VirtualKeyOf(*event);
    platform::RunHandler([&] { FormKeyDown(this, key, event->modifiers()); });
    QWidget::keyPressEvent(event);
}

// Stopped to Running. If the timer cannot be had, the error leaves here and the remaining steps are skipped.
void TForm1::Start() {
    ToolButton2->setText(kStopCaption);
    Timer1->SetEnabled(true);
    ToolButton1->setEnabled(false);
    ToolButton5->setEnabled(false);
    ToolBar1->hide();
}

// Running to Stopped.
void TForm1::Stop() {
    ToolButton2->setText(kStartCaption);
    Timer1->SetEnabled(false);
    ToolButton1->setEnabled(true);
    ToolButton5->setEnabled(true);
    im->SetBounds(QRect(0, 0, width(), height()));
    ToolBar1->show();
}

} // namespace Main
