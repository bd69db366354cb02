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

// How a placed control takes its size from its designed bounds.
enum class Fit {
    // The designed size.
    Designed,
    // The designed size, fixed, so that a layout keeps it.
    Fixed,
    // The designed height, fixed; a layout gives the width.
    FixedHeight,
    // The designed size, or larger where the text in its font needs it.
    AtLeastText,
    // Just the size of its text, from the designed top left corner.
    Text,
};

class Redesigner;

// Turns a window's designed pixels into its logical pixels. The one scaling rule: positions, sizes and font
// heights are multiplied by the screen's logical dots per inch over 96, the part of the screen's density
// that Qt's device pixel ratio leaves to the program, and by whatever part of the desktop's scale Qt's ratio
// does not carry yet (desktop::ScaleBeyondQt); the device pixel ratio then scales everything, bevels and
// images too. Bevels and edges stay one logical pixel wide and images keep their pixel size, but for that
// last part: they are lines and pictures, not lengths of the layout. Where a window first stands on the
// desktop is a point of the desktop, not a length of the layout, and is not scaled either.
//
// A window built through Design::Kept() is built again whenever that scale or its device pixel ratio
// changes while it runs: every placement, fixed size and font set through it is set again at the new scale.
// A fixed window so kept that its screen has no room for is built the same way at a part of that scale, the
// part that fits (FitInto): drawn smaller in proportion, and whole again once there is room.
class Design {
public:
    // The scale of the screen `window` is on.
    explicit Design(const QWidget& window);

    // The scale of `window`, which keeps every placement and font set through the result and sets them
    // again whenever the scale changes.
    static Design Kept(QWidget& window);

    int Scaled(int designed) const;
    QPoint Scaled(QPoint designed) const;
    QSize Scaled(QSize designed) const;
    // Each of left, top, width and height scaled.
    QRect Scaled(const QRect& designed) const;
    // An image of `pixels`, larger only by the part of the scale that Qt's ratio does not carry.
    QSize Image(QSize pixels) const;

    // The designed face at a designed pixel height.
    QFont Font(int pixelHeight, Face face = Face::Sans) const;

    // Names `widget` and sets its designed bounds within its parent: how every window creates its controls,
    // as `design.Place(new X(parent), "Name", {left, top, width, height})`.
    template <typename Widget>
    Widget* Place(Widget* widget, const char* name, const QRect& designed, Fit fit = Fit::Designed) const {
        Name(widget, name);
        SetBounds(widget, designed, fit);
        return widget;
    }

    // Names `widget`, a control whose bounds follow its window's (docked to an edge or filling the rest).
    template <typename Widget>
    Widget* Place(Widget* widget, const char* name) const {
        Name(widget, name);
        return widget;
    }

    // Gives `widget` the designed face at a designed pixel height, bold or not; a control placed to fit its
    // text is fitted again.
    void SetFont(QWidget* widget, int pixelHeight, Face face = Face::Sans, bool bold = false) const;
    // Fixes `window` at its designed client size.
    void FixSize(QWidget* window, QSize designed) const;
    // Builds the window kept through this design (Kept) no larger than `room`: at the part of the screen's
    // scale at which its fixed size fits, or at the whole of it where that fits. Its keeper on the desktop
    // says the room, as the window is shown and whenever it changes.
    void FitInto(QSize room) const;

private:
    friend class Redesigner;

    static void Name(QWidget* widget, const char* name);
    void SetBounds(QWidget* widget, const QRect& designed, Fit fit) const;

    // The part of the scale that Qt's ratio does not carry, then the whole scale of designed pixels.
    double beyond_;
    double scale_;
    // The window's keeper of its design, where the window keeps one.
    Redesigner* keeper_ = nullptr;
};

// Docks `topToBottom` one below the other over the whole of `window`, without gaps or margins: a control
// given a fixed height keeps it, the others share the rest. The window takes no minimum size from them.
QVBoxLayout* Dock(QWidget* window, std::initializer_list<QWidget*> topToBottom);

} // namespace platform
