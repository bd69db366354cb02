// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/main/main_window.h"

#include "board/draw_pole.h"
#include "board/oscillation.h"
#include "fields/fields.h"
#include "platform/application.h"
#include "platform/keys.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "platform/window_manager.h"
#include "resources/images.h"
#include "ui/about/about_dialog.h"
#include "ui/settings/settings_dialog.h"
#include "ui_main_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QString>
#include <QToolButton>

namespace Main {

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

namespace {

const QString kStartCaption = u"Начало - пробел"_s;
const QString kStopCaption = u"Завершить - пробел"_s;

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setBackgroundRole(QPalette::Button);
    // "MS Sans Serif" where it exists, else a sans-serif face with Cyrillic, 11 pixels high.
    QFont font(QStringList{u"MS Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setPixelSize(11);
    setFont(font);
    // No child takes the keyboard focus, so every key of the active window reaches FormKeyDown.
    setFocus();
    setWindowIcon(resources::MainIcon());
    // The button's image from the image list, by its index there.
    ui->ToolButton1->setIcon(resources::ToolbarImage(0));
    ui->ToolButton2->setIcon(resources::ToolbarImage(1));
    ui->ToolButton3->setIcon(resources::ToolbarImage(2));
    ui->ToolButton5->setIcon(resources::ToolbarImage(3));

    im = ui->im;
    Timer1 = new platform::Timer(this);
    Timer1->setObjectName(u"Timer1"_s);

    // Every handler runs through RunHandler: an error it raises is shown before it reaches Qt's frames.
    using platform::ConnectHandler;
    // The toolbar's handlers are queued: a press through the accessibility interface is answered before the
    // handler opens its modal dialog.
    ConnectHandler(
        ui->ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(ui->ToolButton1); },
        Qt::QueuedConnection);
    ConnectHandler(
        ui->ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(ui->ToolButton2); },
        Qt::QueuedConnection);
    ConnectHandler(
        ui->ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(ui->ToolButton3); },
        Qt::QueuedConnection);
    ConnectHandler(
        ui->ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(ui->ToolButton5); },
        Qt::QueuedConnection);
    ConnectHandler(im, &platform::PaintBox::Paint, this, [this] { imPaint(im); });
    ConnectHandler(Timer1, &platform::Timer::Tick, this, [this] { Timer1Timer(Timer1); });

    platform::AskWindowManager(this, platform::WindowKind::Fixed);
    FollowWorkArea();

    platform::RunHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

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
    Timer1->SetInterval(board::DefaultTimerInterval);
    Board.Color1 = board::clBlue;
    Board.Color2 = board::clYellow;
    Board.MinCellSize = 30;
    Board.MaxCellSize = 170;
}

void TForm1::ToolButton3Click(QObject*) {
    close();
}

void TForm1::FormShow(QObject*) {
    DrawPole(Board.Color1, Board.Color2, board::ShowCellSize, board::ShowCellSize);
}

void TForm1::FormKeyDown(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers) {
    if (Key != platform::VK_SPACE) {
        return;
    }
    if (!Timer1->Enabled()) {
        ToolButton2Click(Sender);
    } else {
        Stop();
    }
}

void TForm1::Timer1Timer(QObject*) {
    board::AdvanceCellSize(Board);
    DrawPole(Board.Color1, Board.Color2, Board.CellSize, Board.CellSize);
}

void TForm1::ToolButton2Click(QObject*) {
    if (ui->ToolButton2->text() == kStartCaption) {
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
    AlignToWorkArea();
    // Without a window manager nothing else activates the window, and keys would reach it only under the
    // pointer.
    activateWindow();
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A window manager that moves or resizes the window all the same (or a screen change that does) is
    // answered by putting it back on the work area.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && event->spontaneous() &&
        !platform::CompositorPlacesWindows() && geometry() != platform::WorkArea()) {
        AlignToWorkArea();
    }
    return handled;
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    std::uint16_t key = platform::VirtualKeyOf(*event);
    platform::RunHandler([&] { FormKeyDown(this, key, event->modifiers()); });
    QWidget::keyPressEvent(event);
}

// Stopped to Running. If the timer cannot be had, the error leaves here and the remaining steps are skipped.
void TForm1::Start() {
    ui->ToolButton2->setText(kStopCaption);
    Timer1->SetEnabled(true);
    ui->ToolButton1->setEnabled(false);
    ui->ToolButton5->setEnabled(false);
    ui->ToolBar1->hide();
}

// Running to Stopped.
void TForm1::Stop() {
    ui->ToolButton2->setText(kStartCaption);
    Timer1->SetEnabled(false);
    ui->ToolButton1->setEnabled(true);
    ui->ToolButton5->setEnabled(true);
    im->SetBounds(QRect(0, 0, width(), height()));
    ui->ToolBar1->show();
}

void TForm1::AlignToWorkArea() {
    if (!isVisible() || isMinimized()) {
        return;
    }
    if (platform::CompositorPlacesWindows()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(platform::WorkArea());
}

void TForm1::FollowWorkArea() {
    auto* watcher = new platform::WorkAreaWatcher(this);
    connect(watcher, &platform::WorkAreaWatcher::Changed, this, &TForm1::AlignToWorkArea);
}

} // namespace Main
