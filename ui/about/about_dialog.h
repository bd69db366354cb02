#pragma once

#include <QDialog>

namespace About {

// The About dialog "О программе", which decides itself whether it may close.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the dialog modally and returns when it has closed.
    int ShowModal();
};

// The one instance, created at start-up after the settings dialog.
extern TForm3* Form3;

} // namespace About
