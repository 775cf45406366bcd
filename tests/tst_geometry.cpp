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

QTEST_APPLESS_MAIN(tst_Geometry)
#include "tst_geometry.moc"
