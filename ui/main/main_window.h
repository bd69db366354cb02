// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"
#include "board/params.h"

#include <cstdint>
#include <memory>

#include <QWidget>

namespace platform {
class PaintBox;
class Panel;
class Rule;
class Timer;
class ToolBar;
class WorkAreaWindow;
class ToolButton;
} // namespace platform

namespace Main {

// The main window: a borderless window over the desktop work area with the toolbar on top and the board
// below it. Its run state lives in its controls: Timer1 enabled, ToolButton2's caption, ToolButton1 and
// ToolButton5 enabled, ToolBar1 visible.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Drives the animation; created disabled.
    platform::Timer* Timer1 = nullptr;
    // The paint area the board is drawn on.
    platform::PaintBox* im = nullptr;
    // The board parameters; the settings dialog reads and writes them.
    board::BoardParams Board;

    // Paints the whole board on `im` and puts it on the screen.
    void DrawPole(board::Color first, board::Color second, std::int32_t cellWidth, std::int32_t cellHeight);

    // Event handlers.
    void FormCreate(QObject* sender);
    void ToolButton3Click(QObject* sender);
    void FormShow(QObject* sender);
    void FormKeyDown(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers shift);
    void Timer1Timer(QObject* sender);
    void ToolButton2Click(QObject* sender);
    void ToolButton5Click(QObject* sender);
    void ToolButton1Click(QObject* sender);
    void imPaint(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Start();
    void Stop();
    void BuildLayout();

    platform::ToolBar* ToolBar1 = nullptr;
    platform::ToolButton* ToolButton1 = nullptr;
    platform::ToolButton* ToolButton2 = nullptr;
    platform::ToolButton* ToolButton3 = nullptr;
    platform::Rule* ToolButton4 = nullptr;
    platform::ToolButton* ToolButton5 = nullptr;
    platform::Rule* ToolButton6 = nullptr;
    platform::Panel* Panel1 = nullptr;
    // Keeps the window over the desktop's work area.
    std::unique_ptr<platform::WorkAreaWindow> workArea_;
};

// The one main window, created first at start-up.
extern TForm1* Form1;

} // namespace Main
