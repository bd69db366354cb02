#pragma once

#include <QWidget>

namespace platform {

// A panel framed by two 1-pixel bevels, the outer one raised and the inner one lowered; its contents lie
// 2 pixels inside its edges.
class Panel : public QWidget {
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
