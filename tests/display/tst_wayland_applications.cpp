// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What applications open inside the popup, as a native Wayland client: menus, popups
// and dialogs.
#include "waylandfixture.h"

class tst_WaylandApplications : public WaylandFixture
{
    Q_OBJECT

private slots:
    void calendarMenuInsideThePopup();
    void popupInsideThePopup();
    void dialogFromInsideOutlivesThePopup();
};

void tst_WaylandApplications::calendarMenuInsideThePopup()
{
    // Under KWin 6.3 and Mutter 48 (Qt 6.8) the menu's pick at times ends the
    // popup too. Under KWin 6.3 Qt can then leave the focus window on the
    // menu's window with its native part gone, which crashed its xdg-shell
    // plugin as the popup went home, until the component gave it one again.
    QVERIFY(showPopup());
    form->calendar->setCurrentPage(2010, 4);
    auto *month = form->calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QMenu *menu = month->menu();
    QVERIFY(menu);
    // The menu runs its own event loop: it is driven from inside it, once it
    // is up. A popup of the popup, placed relative to it, May is its fifth item.
    QElapsedTimer waiting;
    waiting.start();
    bool picked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (picked || !menu->isVisible())
            return;
        if (waiting.elapsed() > 5000) { // never stay stuck in its loop
            menu->close();
            return;
        }
        QWidget *host = form->panel->rootPanel();
        const QRect may = menu->actionGeometry(menu->actions().value(4));
        const QPoint at = markerRect().topLeft() - QPoint(1, 1) + (menu->pos() - host->pos()) + may.center();
        if (!hover(at, menu))
            return;
        picked = true;
        clickEndingThePopup(at);
    });
    poll.start(50);
    QVERIFY(hover(centreOf(month), month));
    clickHere();
    QTRY_VERIFY(picked);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(form->calendar->monthShown(), 5);
    if (!form->panel->rootPanel())
        VEX_KNOWN_SKIP("pick-ends-popup");
    QVERIFY(form->panel->rootPanel());
    QCOMPARE(asked, 0);
    form->panel->hide();
}

// A press on the form asks the inner popup, then the outer one, and reaches
// what was pressed: also once the outer popup's host is one kept from before.
// The inner popup's host is let go each time.
void tst_WaylandApplications::popupInsideThePopup()
{
    QPointer<TRootVexPopUpPanel> outerHost, innerHost;
    QStringList order;
    form->inner->SetOnBeforeHide([&](QObject *, bool &) { order << QStringLiteral("inner"); });
    form->panel->SetOnBeforeHide([&](QObject *, bool &) { order << QStringLiteral("outer"); });
    for (int popup = 1; popup <= 5; ++popup) {
        order.clear();
        form->targetClicks = 0;
        QVERIFY(showPopup());
        if (popup > 1)
            QCOMPARE(form->panel->rootPanel(), outerHost.data());
        outerHost = form->panel->rootPanel();
        QVERIFY(hover(centreOf(form->picker), form->picker));
        clickHere();
        QTRY_VERIFY(form->inner->rootPanel());
        QVERIFY(!innerHost);
        innerHost = form->inner->rootPanel();
        QTest::qWait(200);
        QVERIFY(form->panel->rootPanel());
        QVERIFY(order.isEmpty());
        QCOMPARE(form->inner->rootPanel()->outerPopup(), form->panel->rootPanel());
        clickEndingThePopup(centreOf(form->target));
        QTRY_VERIFY(home());
        QVERIFY(!form->inner->rootPanel());
        QCOMPARE(order, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
        QTRY_VERIFY2(form->targetClicks == 1, qPrintable(QStringLiteral("popup %1").arg(popup)));
        QTRY_VERIFY(markerRect().isEmpty()); // gone from the screen, too
        QTRY_VERIFY(!innerHost);
    }
    form->panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++asked;
        Accept = !refuse;
    });
}

// Qt closes its popups when a modal window opens, so the panel goes home
// unasked; the dialog, though its parent is inside the panel, stays.
void tst_WaylandApplications::dialogFromInsideOutlivesThePopup()
{
    bool stayed = false;
    int result = -1;
    const auto c = connect(form->ask, &QPushButton::clicked, this, [&] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("popup-dialog"), QStringLiteral("From inside"),
                        QMessageBox::Ok, form->ask);
        QTimer::singleShot(500, &box, [&] {
            // Mutter has no tree to ask: the compositor has it mapped.
            const bool mapped =
                onMutter() ? box.windowHandle()->isExposed() : !toplevel(QStringLiteral("popup-dialog")).isNull();
            stayed = box.isVisible() && home() && mapped;
            key(QStringLiteral("Return"));
        });
        result = box.exec();
    });
    QVERIFY(showPopup());
    click(centreOf(form->ask));
    QTRY_COMPARE(result, int(QMessageBox::Ok));
    disconnect(c);
    QVERIFY(stayed);
    QCOMPARE(asked, 0);
}

VEX_WAYLAND_TEST_MAIN(tst_WaylandApplications)
#include "tst_wayland_applications.moc"
