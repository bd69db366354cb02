#include "platform/application.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_dialog.h"

#include <memory>

int main(int argc, char** argv) {
    // Before the application object exists, so that the colour dialog never reads or writes a settings file.
    Make::KeepColorDialogInMemory();
    platform::Application application(argc, argv);

    // The three windows in this order, all hidden; the dialogs belong to the main window and die with it.
    auto form1 = std::make_unique<Main::TForm1>();
    Main::Form1 = form1.get();
    Make::Form2 = new Make::TForm2(Main::Form1->Board, Main::Form1);
    About::Form3 = new About::TForm3(Main::Form1);

    Main::Form1->show();
    platform::Application::exec();
    return 0;
}
