#include "ui/about/about_dialog.h"

namespace About {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) {}

TForm3::~TForm3() = default;

int TForm3::ShowModal() { return exec(); }

} // namespace About
