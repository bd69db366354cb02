// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <initializer_list>

#include <QFont>
#include <QRect>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace platform {

// Every window is designed in pixels at 96 dots per inch, its fonts by pixel height.
inline constexpr double kDesignedDpi = 96.0;

// The designed typefaces, each followed by faces of about its width that carry Cyrillic.
enum class Face { Sans, Serif };

// Turns a window's designed pixels into its logical pixels when the window is built. The one scaling rule:
// positions, sizes and font heights are multiplied by the screen's logical dots per inch over 96, the part of
// the screen's density that Qt's device pixel ratio leaves to the program; the device pixel ratio then scales
// everything, bevels and images too. Bevels and edges stay one logical pixel wide and images keep their pixel
// size: they are lines and pictures, not lengths of the layout. Where a window first stands on the desktop is
// a point of the desktop, not a length of the layout, and is not scaled either.
class Design {
public:
    // The scale of the screen `window` is on.
    explicit Design(const QWidget& window);

    int Scaled(int designed) const;
    QPoint Scaled(QPoint designed) const;
    QSize Scaled(QSize designed) const;
    // Each of left, top, width and height scaled.
    QRect Scaled(const QRect& designed) const;

    // The designed face at a designed pixel height.
    QFont Font(int pixelHeight, Face face = Face::Sans) const;

    // Names `widget` and sets its designed bounds within its parent: how every window creates its controls,
    // as `design.Place(new X(parent), "Name", {left, top, width, height})`.
    template <typename Widget>
    Widget* Place(Widget* widget, const char* name, const QRect& designed) const {
        Name(widget, name);
        SetBounds(widget, designed);
        return widget;
    }

    // Names `widget`, a control whose bounds follow its window's (docked to an edge or filling the rest).
    template <typename Widget>
    Widget* Place(Widget* widget, const char* name) const {
        Name(widget, name);
        return widget;
    }

private:
    static void Name(QWidget* widget, const char* name);
    void SetBounds(QWidget* widget, const QRect& designed) const;

    double scale_;
};

// Docks `topToBottom` one below the other over the whole of `window`, without gaps or margins: a control
// given a fixed height keeps it, the others share the rest. The window takes no minimum size from them.
QVBoxLayout* Dock(QWidget* window, std::initializer_list<QWidget*> topToBottom);

} // namespace platform
