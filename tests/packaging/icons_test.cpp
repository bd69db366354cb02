// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The theme icons in the tree are the application icon's art scaled without smoothing to each installed size,
// and nothing else lies beside them: a change of the art that was not carried over to them fails here.

#include <algorithm>
#include <iterator>
#include <string>

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int kSizes[] = {KL_ICON_SIZES};

QString ImageName(int size) {
    return QStringLiteral("klyetnik-%1.png").arg(size);
}

// Where `actual` first differs from `expected`, or empty.
std::string FirstDifference(const QImage& expected, const QImage& actual) {
    if (actual.size() != expected.size()) {
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QString::number(actual.pixel(x, y), 16).toStdString() + ", not " +
                       QString::number(expected.pixel(x, y), 16).toStdString();
            }
        }
    }
    return {};
}

TEST(ThemeIconsTest, areTheArtScaledWithoutSmoothingToEveryInstalledSize) {
    const QImage art = QImage(QStringLiteral(KL_ICON_SOURCE)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(art.isNull()) << "cannot read " << KL_ICON_SOURCE;
    for (const int size : kSizes) {
        SCOPED_TRACE(size);
        const QImage expected = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QImage image = QImage(QDir(QStringLiteral(KL_ICON_DIR)).filePath(ImageName(size)))
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << "no image of this size in " << KL_ICON_DIR;
        EXPECT_EQ(FirstDifference(expected, image), "");
    }
}

TEST(ThemeIconsTest, noImageLiesBesideThemThatIsNotInstalled) {
    QStringList expected;
    std::transform(std::begin(kSizes), std::end(kSizes), std::back_inserter(expected), ImageName);
    QStringList present = QDir(QStringLiteral(KL_ICON_DIR)).entryList(QDir::Files);
    expected.sort();
    present.sort();
    EXPECT_EQ(present.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

} // namespace
