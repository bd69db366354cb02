// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the application icon at the theme sizes, scaled from the one 32 x 32 art without smoothing so that
// the squares stay sharp: every size is a multiple of the board's 8 squares.
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QString>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons SOURCE OUTPUT_DIR SIZE...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString outputDir = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0 || size % 8 != 0) {
            std::fprintf(stderr, "make_icons: size %s is not a multiple of 8\n", argv[i]);
            return 2;
        }
        const QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.save(QStringLiteral("%1/klyetnik-%2.png").arg(outputDir).arg(size))) {
            std::fprintf(stderr, "make_icons: cannot write size %d\n", size);
            return 1;
        }
    }
    return 0;
}
