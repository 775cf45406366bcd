// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Placement's geometry alone, on screens given as values: no application, no
// window. A at scale 2 (2000 x 1600 device pixels), B at scale 1 to its right.
#include "placement_p.h"

#include <QtTest>

using placement::Screen;

class tst_Geometry : public QObject
{
    Q_OBJECT

    const QList<Screen> screens{
        {QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800), 2},
        {QRect(2000, 0, 1280, 1024), QRect(2000, 0, 1280, 1000), 1},
    };

private slots:
    void hostOnScreensOfTwoScales_data();
    void hostOnScreensOfTwoScales();
    void touchingItsParent_data();
    void touchingItsParent();
    void keptOnScreenMirrorsRightToLeft_data();
    void keptOnScreenMirrorsRightToLeft();
};

void tst_Geometry::hostOnScreensOfTwoScales_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("inside A") << QPoint(100, 100) << 0 << QRect(100, 100, 200, 120);
    // Its centre at scale 2 is on B, and at scale 1 still: made on B, at P's
    // device pixel, which is B's logical pixel.
    QTest::newRow("centre across into B") << QPoint(990, 100) << 1 << QRect(1980, 200, 200, 120);
    // At scale 2 its centre is on B, at scale 1 back on A: neither keeps it.
    QTest::newRow("the band where neither scale holds") << QPoint(925, 100) << 0 << QRect(925, 100, 200, 120);
    QTest::newRow("on no screen: the nearest, A") << QPoint(500, 900) << 0 << QRect(500, 900, 200, 120);
    QTest::newRow("inside B") << QPoint(2100, 50) << 1 << QRect(2100, 50, 200, 120);
}

void tst_Geometry::hostOnScreensOfTwoScales()
{
    QFETCH(QPoint, point);
    QFETCH(int, screen);
    QFETCH(QRect, geometry);

    const placement::Host host = placement::placeHost(screens, point, QSize(200, 120));
    QCOMPARE(host.screen, screen);
    QCOMPARE(host.geometry, geometry);
}

void tst_Geometry::touchingItsParent_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QPoint>("shown");

    // The parent is 100,100 to 299,199; the popup 50 x 40.
    QTest::newRow("overlapping") << QPoint(150, 150) << QPoint(150, 150);
    QTest::newRow("sharing the right edge") << QPoint(300, 120) << QPoint(300, 120);
    QTest::newRow("sharing the bottom edge") << QPoint(120, 200) << QPoint(120, 200);
    QTest::newRow("meeting at a corner only: a row up") << QPoint(300, 200) << QPoint(300, 199);
    QTest::newRow("far below: up to the bottom edge") << QPoint(120, 400) << QPoint(120, 200);
    QTest::newRow("far right: left to the right edge") << QPoint(500, 120) << QPoint(300, 120);
    QTest::newRow("far below-right: beside, a row over") << QPoint(400, 260) << QPoint(300, 199);
    QTest::newRow("far above-left: above, a column over") << QPoint(0, 0) << QPoint(51, 60);
}

void tst_Geometry::touchingItsParent()
{
    QFETCH(QPoint, asked);
    QFETCH(QPoint, shown);

    const QSize size(50, 40);
    QCOMPARE(placement::touching(QRect(asked, size), QRect(100, 100, 200, 100)), QRect(shown, size));
}

// B's available area ends 24 pixels above its bottom.
void tst_Geometry::keptOnScreenMirrorsRightToLeft_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("kept");

    const QRect wide(2900, 950, 500, 100);
    QTest::newRow("left to right: past B's right, shifted left")
        << Qt::LeftToRight << QRect(3000, 100, 400, 50) << QRect(2880, 100, 400, 50);
    QTest::newRow("right to left: past B's left, shifted right")
        << Qt::RightToLeft << QRect(1950, 100, 400, 50) << QRect(2000, 100, 400, 50);
    QTest::newRow("left to right: wider than B, its left edge wins")
        << Qt::LeftToRight << QRect(1900, 100, 1400, 50) << QRect(2000, 100, 1400, 50);
    QTest::newRow("right to left: its right edge wins")
        << Qt::RightToLeft << QRect(1900, 100, 1400, 50) << QRect(1880, 100, 1400, 50);
    QTest::newRow("right to left, past the bottom too") << Qt::RightToLeft << wide << QRect(2780, 900, 500, 100);
}

void tst_Geometry::keptOnScreenMirrorsRightToLeft()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, asked);
    QFETCH(QRect, kept);
    QCOMPARE(placement::keptOnScreen(screens, asked, direction), kept);
}

QTEST_APPLESS_MAIN(tst_Geometry)
#include "tst_geometry.moc"
