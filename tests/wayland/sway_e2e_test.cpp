// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private sway, a tiling compositor that offers the
// activation protocol, judged on what sway composes and on what its IPC tells of the program's windows.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"
#include "tests/wayland/sway.h"
#include "tests/wayland/weston.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <utility>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr QSize kOutput(1280, 800);
constexpr board::Color kFirst = board::clBlue;
constexpr board::Color kSecond = board::clYellow;
constexpr int kMinCellSize = 30;
const QString kAppId = u"io.github.klyetnik.klyetnik"_s;
// What the README tells a sway user to add, so that sway draws no border around the main window; by its
// title, which only the main window has, so that the dialogs keep theirs.
const QString kNoBorder =
    u"for_window [app_id=\"io.github.klyetnik.klyetnik\" title=\"^Клетник$\"] border none"_s;

// The program on `sway`, as the user sway runs as, with empty user folders; what it prints is kept apart.
struct Program {
    explicit Program(const wayland_test::Sway& sway, const QProcessEnvironment& extra = {})
        : ready(wayland_test::GiveToUser(folders.Path()) && wayland_test::GiveToUser(output.path())),
          process(wayland_test::AsUser({QStringLiteral(KL_APP_PATH)}),
                  With(sway.ClientEnvironment(folders), extra), output.path(),
                  output.filePath(u"klyetnik.out"_s)) {}

    static QProcessEnvironment With(QProcessEnvironment environment, const QProcessEnvironment& extra) {
        for (const QString& name : extra.keys()) {
            environment.insert(name, extra.value(name));
        }
        return environment;
    }

    QString Printed() const { return process.Printed(); }

    e2e::UserFolders folders;
    QTemporaryDir output;
    bool ready;
    wayland_test::Child process;
};

// The program's views in sway's tree, by title.
QJsonObject ViewTitled(const QJsonObject& node, const QString& title) {
    if (node.value(u"app_id"_s).toString() == kAppId && node.value(u"name"_s).toString() == title) {
        return node;
    }
    for (const QString& children : {u"nodes"_s, u"floating_nodes"_s}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (QJsonObject found = ViewTitled(child.toObject(), title); !found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

QRect RectOf(const QJsonObject& view) {
    const QJsonObject rect = view.value(u"rect"_s).toObject();
    return {rect.value(u"x"_s).toInt(), rect.value(u"y"_s).toInt(), rect.value(u"width"_s).toInt(),
            rect.value(u"height"_s).toInt()};
}

// The paint box of a main window that fills the output, in the output's device pixels at `scale`: 2 logical
// pixels inside the window, below the 37-pixel toolbar. The output keeps its pixels at any scale.
QRect PaintAreaAtScale(int scale) {
    const QRect window(QPoint(0, 0), kOutput);
    return window.adjusted(2 * scale, 39 * scale, -2 * scale, -2 * scale);
}

// Whether `screen` shows the stopped board, of whole device pixels, over the paint box at `scale`.
bool CrispBoard(const QImage& screen, int scale) {
    return screen.size() == kOutput &&
           testing_board::BoardMismatch(screen, PaintAreaAtScale(scale), kMinCellSize, kFirst, kSecond)
               .isEmpty();
}

class SwayEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = wayland_test::SwayMissingPieces(); !missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
    }

    // Starts sway with `config` and the program on it; waits until the main window shows the board.
    void Start(const QStringList& config, const QProcessEnvironment& extra = {}) {
        sway.emplace(kOutput, config);
        ASSERT_TRUE(sway->ok()) << sway->error().toStdString();
        program.emplace(*sway, extra);
        ASSERT_TRUE(program->ready);
        ASSERT_TRUE(program->process.error().isEmpty()) << program->process.error().toStdString();
        ASSERT_TRUE(e2e::WaitFor(
            [&] { return !program->process.Running() || CrispBoard(sway->Screenshot(), 1); }, 20s))
            << "no board over the whole output; the program printed:\n"
            << program->Printed().toStdString() << "\nsway:\n"
            << sway->Log().toStdString();
    }

    // Clicks the toolbar button whose middle lies `x` pixels from the window's left edge, and waits for the
    // dialog titled `title` to come up with the focus.
    QJsonObject OpenDialog(int x, const QString& title) {
        QJsonObject dialog;
        EXPECT_TRUE(sway->Click(QPoint(x, 18)));
        EXPECT_TRUE(e2e::WaitFor([&] {
            dialog = ViewTitled(sway->Tree(), title);
            return dialog.value(u"focused"_s).toBool();
        })) << "no focused dialog "
            << title.toStdString();
        return dialog;
    }

    bool DialogGone(const QString& title, std::chrono::milliseconds limit = 10s) const {
        return e2e::WaitFor([&] { return ViewTitled(sway->Tree(), title).isEmpty(); }, limit);
    }

    void TearDown() override {
        if (program) {
            program->process.Signal(SIGTERM);
            program->process.WaitForExit(5s);
            // No warning of the platform plugin or of Wayland.
            EXPECT_TRUE(program->Printed().isEmpty()) << program->Printed().toStdString();
        }
    }

    std::optional<wayland_test::Sway> sway;
    std::optional<Program> program;
};

TEST_F(SwayEndToEnd, aNewScaleOfTheOutputIsDrawnInWholeDevicePixels) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    const QImage before = sway->Screenshot();

    ASSERT_TRUE(sway->Message({u"output"_s, wayland_test::Sway::Output(), u"scale"_s, u"2"_s}));
    QImage shot;
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
            shot = sway->Screenshot();
            return CrispBoard(shot, 2);
        },
        20s))
        << testing_board::BoardMismatch(shot, PaintAreaAtScale(2), kMinCellSize, kFirst, kSecond)
               .toStdString();
    // The toolbar drawn at the new scale, as a program started at scale 2 draws it: its text is not the old
    // one stretched.
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.emplace(*sway);
    ASSERT_TRUE(program->ready);
    const QRect toolbar(0, 0, 2 * 372, 2 * 37);
    QImage fresh;
    ASSERT_TRUE(e2e::WaitFor(
        [&] {
            fresh = sway->Screenshot();
            return CrispBoard(fresh, 2);
        },
        20s));
    EXPECT_EQ(shot.copy(toolbar), fresh.copy(toolbar));

    // And back to scale 1: the picture of a start at scale 1.
    ASSERT_TRUE(sway->Message({u"output"_s, wayland_test::Sway::Output(), u"scale"_s, u"1"_s}));
    EXPECT_TRUE(e2e::WaitFor([&] { return sway->Screenshot() == before; }, 20s));
}

// The middles of the toolbar's buttons: «Настройки» (89 to 178) and «О программе» (186 to 275).
constexpr int kSettingsButton = 133;
constexpr int kAboutButton = 230;

TEST_F(SwayEndToEnd, aDialogMovedAwayComesBackWhenTheMainWindowTakesTheFocus) {
    // sway shows a window that asks to be activated instead of only marking it; the program names the main
    // window as the dialogs' parent, which the protocol log shows.
    QProcessEnvironment debug;
    debug.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder, u"focus_on_window_activation focus"_s}, debug));
    for (const auto& [button, title] :
         {std::pair{kSettingsButton, u"Настройки"_s}, std::pair{kAboutButton, u"О программе"_s}}) {
        SCOPED_TRACE(title.toStdString());
        const QJsonObject dialog = OpenDialog(button, title);
        ASSERT_FALSE(dialog.isEmpty());
        // Hidden as a compositor hides a minimised window: on a workspace the user is not looking at. sway
        // gives the focus to the main window, which the modal dialog blocks.
        ASSERT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(dialog.value(u"id"_s).toInt()), u"move"_s,
                                   u"container"_s, u"to"_s, u"workspace"_s, u"2"_s}));
        // A copy: a lambda may not capture a structured binding before C++20's rule reached every compiler.
        const QString caption = title;
        EXPECT_TRUE(e2e::WaitFor([&] {
            const QJsonObject back = ViewTitled(sway->Tree(), caption);
            return back.value(u"focused"_s).toBool() && back.value(u"visible"_s).toBool();
        })) << "the dialog did not come back";
        // Space presses «Молодцы!!!»; «Настройки» closes on the compositor's request.
        if (title == u"Настройки"_s) {
            EXPECT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(dialog.value(u"id"_s).toInt()), u"kill"_s}));
        } else {
            EXPECT_TRUE(sway->Type({u"-k"_s, u"space"_s}));
        }
        EXPECT_TRUE(DialogGone(title));
        // sway showed the dialog where it was, on the second workspace: back to the main window's.
        EXPECT_TRUE(sway->Message({u"workspace"_s, u"1"_s}));
    }
    EXPECT_TRUE(program->Printed().contains(u"xdg_toplevel@"_s) &&
                program->Printed().contains(u".set_parent(xdg_toplevel@"_s));
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.reset();
}

TEST_F(SwayEndToEnd, theReadmeLineTakesTheBorderFromTheMainWindowAloneByItsAppIdAndTitle) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    const QJsonObject view = sway->View(kAppId);
    ASSERT_FALSE(view.isEmpty()) << "no view with the app id " << kAppId.toStdString();
    EXPECT_EQ(view.value(u"border"_s).toString(), u"none"_s);
    EXPECT_EQ(RectOf(view), QRect(QPoint(0, 0), kOutput));
    // Each dialog keeps sway's title bar, which shows its caption and whether it has the focus. sway tells
    // of the border once it has laid the new window out, which may come after the focus.
    for (const auto& [button, title] :
         {std::pair{kSettingsButton, u"Настройки"_s}, std::pair{kAboutButton, u"О программе"_s}}) {
        SCOPED_TRACE(title.toStdString());
        QJsonObject dialog = OpenDialog(button, title);
        ASSERT_FALSE(dialog.isEmpty());
        const QString caption = title;
        EXPECT_TRUE(e2e::WaitFor([&] {
            dialog = ViewTitled(sway->Tree(), caption);
            return dialog.value(u"border"_s).toString() == u"normal"_s &&
                   dialog.value(u"deco_rect"_s).toObject().value(u"height"_s).toInt() > 0;
        })) << "the dialog's border is "
            << dialog.value(u"border"_s).toString().toStdString();
        if (title == u"Настройки"_s) {
            EXPECT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(dialog.value(u"id"_s).toInt()), u"kill"_s}));
        } else {
            EXPECT_TRUE(sway->Type({u"-k"_s, u"Return"_s}));
        }
        EXPECT_TRUE(DialogGone(title));
    }
}

// sway's default answer to an activation request is only to mark the window urgent, and a dialog in the
// scratchpad stays there: a click and a key on the board, which the dialog blocks, still bring it back.
TEST_F(SwayEndToEnd, aDialogInTheScratchpadComesBackOnAClickAndAKeyOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    for (const auto& [button, title] :
         {std::pair{kSettingsButton, u"Настройки"_s}, std::pair{kAboutButton, u"О программе"_s}}) {
        SCOPED_TRACE(title.toStdString());
        const QJsonObject dialog = OpenDialog(button, title);
        ASSERT_FALSE(dialog.isEmpty());
        ASSERT_TRUE(
            sway->Message({u"[con_id=%1]"_s.arg(dialog.value(u"id"_s).toInt()), u"move"_s, u"scratchpad"_s}));
        ASSERT_TRUE(sway->Click(QPoint(100, 700)));
        ASSERT_TRUE(sway->Type({u"-k"_s, u"a"_s}));
        const QString caption = title;
        QJsonObject back;
        EXPECT_TRUE(e2e::WaitFor([&] {
            back = ViewTitled(sway->Tree(), caption);
            return back.value(u"focused"_s).toBool() && back.value(u"visible"_s).toBool();
        })) << "the dialog did not come back";
        // Space presses «Молодцы!!!»; «Настройки» closes on the compositor's request.
        if (title == u"Настройки"_s) {
            EXPECT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(back.value(u"id"_s).toInt()), u"kill"_s}));
        } else {
            EXPECT_TRUE(sway->Type({u"-k"_s, u"space"_s}));
        }
        EXPECT_TRUE(DialogGone(title));
    }
    EXPECT_TRUE(program->process.Running());
}

// A compositor that binds Alt+F4 sends a close request of its own, which Qt hands on as QWindow::close().
TEST_F(SwayEndToEnd, altF4BoundToKillNeverClosesTheAboutDialog) {
    // The protocol log shows when sway's close request has reached the program.
    QProcessEnvironment debug;
    debug.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder, u"bindsym Mod1+F4 kill"_s}, debug));
    // The first showing, then one after «Молодцы!!!» (Enter) closed the dialog.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_FALSE(OpenDialog(kAboutButton, u"О программе"_s).isEmpty());
        const qsizetype mark = program->Printed().size();
        ASSERT_TRUE(sway->Type({u"-M"_s, u"alt"_s, u"-k"_s, u"F4"_s, u"-m"_s, u"alt"_s}));
        ASSERT_TRUE(e2e::WaitFor([&] { return program->Printed().indexOf(u".close()"_s, mark) >= 0; }))
            << "sway's close request never reached the program";
        // The program has the request; a dialog that obeys it is gone from sway's tree within moments.
        EXPECT_FALSE(DialogGone(u"О программе"_s, 3s)) << "Alt+F4 closed the dialog";
        ASSERT_TRUE(sway->Type({u"-k"_s, u"Return"_s}));
        EXPECT_TRUE(DialogGone(u"О программе"_s));
    }
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.reset();
}

// A click on the board behind the About dialog gives sway's focus to the main window, which the dialog
// blocks; Alt+F4 bound to kill then asks the main window to close, and so does a kill aimed at it.
TEST_F(SwayEndToEnd, closeRequestsForTheMainWindowLeaveTheProgramAndItsAboutDialog) {
    QProcessEnvironment debug;
    debug.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder, u"bindsym Mod1+F4 kill"_s}, debug));
    ASSERT_FALSE(OpenDialog(kAboutButton, u"О программе"_s).isEmpty());
    const int mainWindow = ViewTitled(sway->Tree(), u"Клетник"_s).value(u"id"_s).toInt();
    ASSERT_NE(mainWindow, 0);
    // Far from the dialog, which sway floats in the middle of the output.
    ASSERT_TRUE(sway->Click(QPoint(100, 700)));

    qsizetype mark = program->Printed().size();
    ASSERT_TRUE(sway->Type({u"-M"_s, u"alt"_s, u"-k"_s, u"F4"_s, u"-m"_s, u"alt"_s}));
    ASSERT_TRUE(e2e::WaitFor([&] { return program->Printed().indexOf(u".close()"_s, mark) >= 0; }))
        << "sway's close request never reached the program";
    // The program has the request; a program that obeys it is gone within moments.
    EXPECT_FALSE(e2e::WaitFor([&] { return !program->process.Running(); }, 3s)) << "the program ended";
    EXPECT_FALSE(ViewTitled(sway->Tree(), u"О программе"_s).isEmpty());

    mark = program->Printed().size();
    ASSERT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(mainWindow), u"kill"_s}));
    ASSERT_TRUE(e2e::WaitFor([&] { return program->Printed().indexOf(u".close()"_s, mark) >= 0; }));
    EXPECT_FALSE(e2e::WaitFor([&] { return !program->process.Running(); }, 3s)) << "the program ended";
    const QJsonObject tree = sway->Tree();
    EXPECT_FALSE(ViewTitled(tree, u"Клетник"_s).isEmpty());
    EXPECT_FALSE(ViewTitled(tree, u"О программе"_s).isEmpty());

    // The dialog's own way out is still there, and the program with its main window after it.
    const int dialog = ViewTitled(tree, u"О программе"_s).value(u"id"_s).toInt();
    ASSERT_TRUE(sway->Message({u"[con_id=%1]"_s.arg(dialog), u"focus"_s}));
    ASSERT_TRUE(sway->Type({u"-k"_s, u"Return"_s}));
    EXPECT_TRUE(DialogGone(u"О программе"_s));
    EXPECT_TRUE(program->process.Running());
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.reset();
}

// The main window sent to the scratchpad comes back floating in the middle of the output, and Qt 6.4 tells
// the program nothing that sets it apart from a window that sway tiles below a bar. What the README tells the
// user to do, floating toggle, has it fill the output again with the whole board.
TEST_F(SwayEndToEnd, theMainWindowBackFromTheScratchpadFillsTheOutputOnceTiledAgain) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    const QString mainWindow = u"[title=\"^Клетник$\"]"_s;
    ASSERT_TRUE(sway->Message({mainWindow, u"move"_s, u"scratchpad"_s}));
    ASSERT_TRUE(sway->Message({mainWindow, u"scratchpad"_s, u"show"_s}));
    ASSERT_TRUE(e2e::WaitFor([&] {
        return ViewTitled(sway->Tree(), u"Клетник"_s).value(u"type"_s).toString() == u"floating_con"_s;
    }));
    ASSERT_TRUE(sway->Message({mainWindow, u"floating"_s, u"toggle"_s}));
    QJsonObject view;
    EXPECT_TRUE(e2e::WaitFor([&] {
        view = ViewTitled(sway->Tree(), u"Клетник"_s);
        return RectOf(view) == QRect(QPoint(0, 0), kOutput) && CrispBoard(sway->Screenshot(), 1);
    })) << RectOf(view).x()
        << "," << RectOf(view).y() << " " << RectOf(view).width() << "x" << RectOf(view).height() << " "
        << view.value(u"type"_s).toString().toStdString();
}

// A new scale while a dialog is open makes the dialog anew as well: it is still open, has the focus back, and
// its button answers.
TEST_F(SwayEndToEnd, anOpenDialogOutlivesANewScaleAndStillAnswers) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    ASSERT_FALSE(OpenDialog(kAboutButton, u"О программе"_s).isEmpty());
    const qsizetype scaled = sway->Log().size();
    ASSERT_TRUE(sway->Message({u"output"_s, wayland_test::Sway::Output(), u"scale"_s, u"2"_s}));
    ASSERT_TRUE(e2e::WaitFor([&] { return CrispBoard(sway->Screenshot(), 2); }, 20s));
    EXPECT_TRUE(e2e::WaitFor([&] {
        const QJsonObject dialog = ViewTitled(sway->Tree(), u"О программе"_s);
        return dialog.value(u"focused"_s).toBool() && dialog.value(u"visible"_s).toBool();
    })) << sway->Log().mid(scaled).toStdString();
    ASSERT_TRUE(sway->Type({u"-k"_s, u"Return"_s}));
    EXPECT_TRUE(DialogGone(u"О программе"_s));
    EXPECT_TRUE(program->process.Running());
}

// At output scale 2 Qt's colour dialog needs 1058 x 810 pixels, more than the 1280 x 800 output: the program
// fits it to the output with room for sway's frame, what does not fit scrolling.
TEST_F(SwayEndToEnd, theColourDialogFitsTheOutputAtScale2) {
    ASSERT_NO_FATAL_FAILURE(Start({kNoBorder}));
    ASSERT_TRUE(sway->Message({u"output"_s, wayland_test::Sway::Output(), u"scale"_s, u"2"_s}));
    // Started anew at scale 2, where Qt lays the colour dialog out for a screen of 640 x 400.
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.emplace(*sway);
    ASSERT_TRUE(program->ready);
    ASSERT_TRUE(e2e::WaitFor([&] { return CrispBoard(sway->Screenshot(), 2); }, 20s));

    // sway's rectangles and pointer are in the output's logical pixels, half its own.
    QJsonObject settings = OpenDialog(kSettingsButton, u"Настройки"_s);
    ASSERT_FALSE(settings.isEmpty());
    // sway may focus the dialog before it has laid it out at its size and in its place, and before it has
    // put its title bar above it; on a loaded machine too late for the click below, which then lands a title
    // bar's height too high.
    ASSERT_TRUE(e2e::WaitFor([&] {
        settings = ViewTitled(sway->Tree(), u"Настройки"_s);
        const QJsonObject window = settings.value(u"window_rect"_s).toObject();
        // The title bar, once there, lies just above the rectangle.
        const QJsonObject title = settings.value(u"deco_rect"_s).toObject();
        return window.value(u"width"_s).toInt() == 467 && window.value(u"height"_s).toInt() == 261 &&
               title.value(u"height"_s).toInt() > 0 &&
               RectOf(settings).y() == title.value(u"y"_s).toInt() + title.value(u"height"_s).toInt() &&
               QRect(QPoint(0, 0), kOutput / 2).contains(RectOf(settings));
    })) << "the settings dialog is not laid out: "
        << QJsonDocument(settings).toJson(QJsonDocument::Compact).toStdString();
    // The first swatch, in the middle of its designed place within the dialog's window.
    const QJsonObject window = settings.value(u"window_rect"_s).toObject();
    const QPoint client =
        RectOf(settings).topLeft() + QPoint(window.value(u"x"_s).toInt(), window.value(u"y"_s).toInt());
    ASSERT_TRUE(sway->Click(client + QPoint(256 + 40, 180 + 12)));
    QJsonObject colour;
    ASSERT_TRUE(e2e::WaitFor([&] {
        colour = ViewTitled(sway->Tree(), u"Select Color"_s);
        return colour.value(u"focused"_s).toBool();
    })) << (colour.isEmpty() ? "no colour dialog" : "the colour dialog has no focus");
    // Its frame, sway's title bar included, is no larger than the output. Where it goes is sway's choice: it
    // centres a dialog on the window it belongs to, which can put a tall one's title bar a few pixels above
    // the output's top.
    const QSize output = kOutput / 2;
    EXPECT_TRUE(output.expandedTo(RectOf(colour).size()) == output)
        << RectOf(colour).x() << "," << RectOf(colour).y() << " " << RectOf(colour).width() << "x"
        << RectOf(colour).height();
    ASSERT_TRUE(sway->Type({u"-k"_s, u"Escape"_s}));
    EXPECT_TRUE(DialogGone(u"Select Color"_s));
    ASSERT_TRUE(sway->Type({u"-k"_s, u"Escape"_s}));
    program->process.Signal(SIGTERM);
    program->process.WaitForExit(5s);
    program.reset();
}

} // namespace
