#include "ui/settings/settings_dialog.h"

namespace Make {

TForm2* Form2 = nullptr;

TForm2::TForm2(board::BoardParams& board, QWidget* parent) : QDialog(parent), board_(board) {}

TForm2::~TForm2() = default;

int TForm2::ShowModal() { return exec(); }

} // namespace Make
