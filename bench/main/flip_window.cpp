// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of the screen path: a borderless window over the work area that only flips between two
// precomputed full-window images every 10 ms. tools/measure-fps.sh measures it beside the program.

#include <array>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class FlipWindow : public QWidget {
public:
    FlipWindow() {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        const QSize size = geometry().size() * devicePixelRatioF();
        // Two boards of different cells, so that every flip changes what is on the screen.
        for (std::size_t i = 0; i < images_.size(); ++i) {
            images_[i] = QImage(size, QImage::Format_RGB32);
            images_[i].setDevicePixelRatio(devicePixelRatioF());
            QPainter painter(&images_[i]);
            const int cell = i == 0 ? 30 : 34;
            for (int y = 0; y < size.height(); y += cell) {
                for (int x = 0; x < size.width(); x += cell) {
                    painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 == 0 ? Qt::blue : Qt::yellow);
                }
            }
        }
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            current_ = 1 - current_;
            update();
        });
        timer_.start(10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, images_[current_]);
    }

private:
    std::array<QImage, 2> images_;
    std::size_t current_ = 0;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FlipWindow window;
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
