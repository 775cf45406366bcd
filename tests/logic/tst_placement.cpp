// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Where the popup goes with the placement options, on three screens of the
// offscreen platform (offscreen-screens.json): P 1920x1080 at (1280,0),
// L 1280x1024 at (0,200), B 1024x768 at (1280,1080).
#include "VexPopupPanel.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

// Checks the global rectangle a popup's host window takes, first for a plain point and then for an
// anchor widget, on a fixed layout of three screens. One form, anchor and panel serve the whole
// class: initTestCase() sizes and shows them, a test pops the panel up, and shown() reads the
// result and ends the popup, since Popup() is refused while the panel is still up. The expected
// numbers count on a panel of 200 x 120 unless a row gives another height.
class tst_Placement : public QObject
{
    Q_OBJECT

    QWidget form;
    QWidget *anchor = new QWidget(&form);
    TVexPopupPanel *panel = new TVexPopupPanel(&form);

    // Reads the geometry before hiding, because the hidden panel no longer has a host.
    QRect shown()
    {
        TRootVexPopUpPanel *host = panel->rootPanel();
        const QRect r = host ? host->geometry() : QRect();
        panel->hide();
        return r;
    }

private slots:
    void initTestCase();
    void keptOnScreen_data();
    void keptOnScreen();
    void belowAnAnchor_data();
    void belowAnAnchor();
};

void tst_Placement::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 3);
    form.setGeometry(1400, 300, 300, 100);
    anchor->setGeometry(0, 0, 100, 30);
    panel->resize(200, 120);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void tst_Placement::keptOnScreen_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("kept"); // the top-left with KeepOnScreen

    QTest::newRow("inside P") << QPoint(1500, 100) << QPoint(1500, 100);
    // P ends at x = 1280 + 1920 = 3200, so a 200 wide popup starts at 3000 at most.
    QTest::newRow("right edge: shifted left") << QPoint(3150, 100) << QPoint(3000, 100);
    QTest::newRow("bottom edge: shifted up") << QPoint(1500, 1000) << QPoint(1500, 960);
    QTest::newRow("bottom-right corner") << QPoint(3150, 1000) << QPoint(3000, 960);
    QTest::newRow("above P: clamped to its top") << QPoint(1500, -30) << QPoint(1500, 0);
    QTest::newRow("left of L: clamped to its left") << QPoint(-50, 300) << QPoint(0, 300);
    QTest::newRow("across L into P: inside L") << QPoint(1200, 300) << QPoint(1080, 300);
    QTest::newRow("B's bottom-right corner") << QPoint(2250, 1800) << QPoint(2104, 1728);
    // The point is 100 above L but 280 left of P; only y has to move, to L's top.
    QTest::newRow("on no screen: inside the nearest, L") << QPoint(1000, 100) << QPoint(1000, 200);
}

// Off, the popup is exactly at the point; on, inside the point's screen.
void tst_Placement::keptOnScreen()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, kept);
    panel->SetKeepOnScreen(false);
    QVERIFY(panel->Popup(point));
    QCOMPARE(shown(), QRect(point, panel->size()));
    panel->SetKeepOnScreen(true);
    QVERIFY(panel->Popup(point));
    QCOMPARE(shown(), QRect(kept, panel->size()));
}

void tst_Placement::belowAnAnchor_data()
{
    QTest::addColumn<QPoint>("anchorAt");
    QTest::addColumn<int>("height"); // the panel's
    QTest::addColumn<QPoint>("shownAt");

    QTest::newRow("room below") << QPoint(1500, 100) << 120 << QPoint(1500, 130);
    // 1000 + 30 + 120 = 1150 passes P's bottom at 1080, so the popup ends at the anchor's top:
    // 1000 - 120 = 880.
    QTest::newRow("no room below: above") << QPoint(1500, 1000) << 120 << QPoint(1500, 880);
    QTest::newRow("above, shifted left") << QPoint(3150, 1000) << 120 << QPoint(3000, 880);
    // Below would end at 1980 and above would start at -50, so the bottom is aligned with P's:
    // 1080 - 1000 = 80.
    QTest::newRow("room neither below nor above: shifted up") << QPoint(1500, 950) << 1000 << QPoint(1500, 80);
    QTest::newRow("L's bottom, not P's") << QPoint(100, 1150) << 120 << QPoint(100, 1030);
}

void tst_Placement::belowAnAnchor()
{
    QFETCH(QPoint, anchorAt);
    QFETCH(int, height);
    QFETCH(QPoint, shownAt);
    form.move(anchorAt);
    QTRY_COMPARE(anchor->mapToGlobal(QPoint(0, 0)), anchorAt);
    panel->resize(200, height);
    QVERIFY(panel->PopupBelow(anchor));
    QCOMPARE(shown(), QRect(shownAt, panel->size()));
    panel->resize(200, 120);
    QVERIFY(!panel->PopupBelow(nullptr));
    QVERIFY(!panel->rootPanel());
}

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
