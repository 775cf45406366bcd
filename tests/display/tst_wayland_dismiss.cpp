// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Keys in the popup and what ends it, as a native Wayland client: presses and taps on the form,
// other clients, Escape, the compositor, the application quitting.
#include "waylandfixture.h"

class tst_WaylandDismiss : public WaylandFixture
{
    Q_OBJECT

private slots:
    void typingReachesAChild();
    void keysBackOnTheFormAfterThePopup_data();
    void keysBackOnTheFormAfterThePopup();
    void tapOpensAPopup_data();
    void tapOpensAPopup();
    void pressOnTheForm_data();
    void pressOnTheForm();
    void buttonClosesItsPopup_data() { pressOnTheForm_data(); }
    void buttonClosesItsPopup();
    void otherClientTakesItWithoutAsking_data();
    void otherClientTakesItWithoutAsking();
    void escapeOnTheHost();
    void poppedUpAgainAtOnce();
    void formClosedByTheCompositor();
    void quitWhilePoppedUp();
};

void tst_WaylandDismiss::typingReachesAChild()
{
    QVERIFY(showPopup());
    form->edit->clear();
    QVERIFY(hover(centreOf(form->edit), form->edit));
    clickHere();
    QTRY_COMPARE(QApplication::focusWidget(), form->edit);
    type(QStringLiteral("abc"));
    QTRY_COMPARE(form->edit->text(), QStringLiteral("abc"));
    QCOMPARE(asked, 0);
    form->panel->hide();
}

void tst_WaylandDismiss::keysBackOnTheFormAfterThePopup_data()
{
    QTest::addColumn<bool>("typedIntoThePopup");
    QTest::addColumn<bool>("byPress");
    QTest::newRow("the program hides it") << false << false;
    QTest::newRow("the program hides it, after typing into it") << true << false;
    QTest::newRow("a press on the field, after typing into the popup") << true << true;
}

// After the popup the form has the keyboard again: focusWindow() is the form,
// and keys reach the widget that had the focus before.
void tst_WaylandDismiss::keysBackOnTheFormAfterThePopup()
{
    QFETCH(bool, typedIntoThePopup);
    QFETCH(bool, byPress);
    form->field->clear();
    form->edit->clear();
    QVERIFY(hover(centreOf(form->field), form->field));
    clickHere();
    QTRY_COMPARE(QApplication::focusWidget(), form->field);
    type(QStringLiteral("a"));
    QTRY_COMPARE(form->field->text(), QStringLiteral("a"));
    // As a program does while the user types: a click on the button would
    // move the focus to it.
    QVERIFY(form->panel->Popup(form->show->mapToGlobal(QPoint(0, form->show->height()))));
    QTRY_VERIFY(!markerRect().isEmpty());
    if (typedIntoThePopup) {
        QVERIFY(hover(centreOf(form->edit), form->edit));
        clickHere();
        QTRY_COMPARE(QApplication::focusWidget(), form->edit);
        type(QStringLiteral("b"));
        QTRY_COMPARE(form->edit->text(), QStringLiteral("b"));
    }
    if (byPress) {
        clickEndingThePopup(centreOf(form->field));
    } else {
        form->panel->hide();
    }
    QTRY_VERIFY(home());
    QTRY_VERIFY(markerRect().isEmpty());
    QTest::qWait(300); // the compositor's late keyboard leave comes within this
    // KWin 5.27 moves the keyboard to a grabbing popup at the first key typed
    // into it, and when the popup goes gives it to nobody until the next key;
    // KWin 6.3 gives it back to the form with the popup's end.
    if (typedIntoThePopup)
        VEX_KNOWN_EXPECT_FAIL("late-keyboard");
    // sway 1.12 gives it back later than sway 1.7 does.
    QTRY_COMPARE(QGuiApplication::focusWindow(), form->windowHandle());
    // That key reaches the widget that had the focus.
    type(QStringLiteral("c"));
    QTRY_COMPARE(form->field->text(), QStringLiteral("ac"));
    // Qt's Wayland backend takes a keyboard enter for an activation one round trip later.
    QTRY_COMPARE(QGuiApplication::focusWindow(), form->windowHandle());
    QTRY_COMPARE(QApplication::focusWidget(), form->field);
    QCOMPARE(form->edit->text(), typedIntoThePopup ? QStringLiteral("b") : QString());
}

void tst_WaylandDismiss::tapOpensAPopup_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("the panel") << false;
    QTest::newRow("a QMenu") << true;
}

// A tap on a button opens its popup as a click does, and the popup stays.
void tst_WaylandDismiss::tapOpensAPopup()
{
    QFETCH(bool, menu);
    if (!takesTouch())
        QSKIP("this compositor takes no virtual touch");
    QMenu qmenu(form);
    auto *content = new QWidgetAction(&qmenu);
    content->setDefaultWidget(colouredChild(nullptr, marker, QRect(0, 0, 60, 40)));
    qmenu.addAction(content);
    QPushButton *button = menu ? form->target : form->show;
    QMetaObject::Connection opens;
    if (menu)
        opens = connect(form->target, &QPushButton::clicked, &qmenu,
                        [&] { qmenu.popup(form->target->mapToGlobal(QPoint(0, form->target->height()))); });
    auto up = [&] { return (menu ? qmenu.isVisible() : bool(form->panel->rootPanel())) && !markerRect().isEmpty(); };
    tapOn(centreOf(button));
    const bool stays = QTest::qWaitFor(up) && !QTest::qWaitFor([&] { return !up(); }, 500);
    disconnect(opens);
    qmenu.hide();
    form->panel->hide();
    VEX_KNOWN_EXPECT_FAIL("touch-popup");
    QVERIFY(stays);
}

void tst_WaylandDismiss::pressOnTheForm_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<bool>("byTouch"); // Qt makes a mouse press of it for the popup
    QTest::newRow("granted") << false << false;
    QTest::newRow("refused") << true << false;
    QTest::newRow("granted, by touch") << false << true;
    QTest::newRow("refused, by touch") << true << true;
}

// Asked once; granted, the click reaches what was clicked; refused, nothing.
void tst_WaylandDismiss::pressOnTheForm()
{
    QFETCH(bool, refusing);
    QFETCH(bool, byTouch);
    if (byTouch && !takesTouch())
        QSKIP("this compositor takes no virtual touch");
    if (byTouch)
        VEX_KNOWN_SKIP("touch-popup");
    for (int run = 0; run < repeats(); ++run) {
        asked = 0;
        form->targetClicks = 0;
        QVERIFY(showPopup(byTouch));
        refuse = refusing;
        byTouch ? tapOn(centreOf(form->target)) : clickEndingThePopup(centreOf(form->target));
        QTRY_COMPARE(asked, 1);
        if (refusing) {
            QTest::qWait(200); // a click would come within this
            QCOMPARE(form->targetClicks, 0);
            QVERIFY(form->panel->rootPanel());
            QVERIFY(!markerRect().isEmpty());
            refuse = false;
            form->panel->hide();
        } else {
            QTRY_COMPARE(form->targetClicks, 1);
            QVERIFY(home());
        }
        QTRY_VERIFY(markerRect().isEmpty());
        QCOMPARE(asked, 1);
    }
}

// The button that opened the popup closes it: its press asks once, and no
// click reaches the button to open the popup again.
void tst_WaylandDismiss::buttonClosesItsPopup()
{
    QFETCH(bool, refusing);
    QFETCH(bool, byTouch);
    if (byTouch && !takesTouch())
        QSKIP("this compositor takes no virtual touch");
    if (byTouch)
        VEX_KNOWN_SKIP("touch-popup");
    for (int popup = 1; popup <= 5 * repeats(); ++popup) {
        asked = 0;
        form->showClicks = 0;
        QVERIFY(showPopup(byTouch));
        QCOMPARE(form->showClicks, 1);
        refuse = refusing;
        byTouch ? tapOn(centreOf(form->show)) : clickEndingThePopup(centreOf(form->show));
        QTRY_COMPARE(asked, 1);
        QTest::qWait(300); // a click would come within this
        QCOMPARE(asked, 1);
        QCOMPARE(form->showClicks, 1);
        QCOMPARE(bool(form->panel->rootPanel()), refusing);
        refuse = false;
        form->panel->hide();
        QTRY_VERIFY(markerRect().isEmpty());
        if (!byTouch)
            moveTo(centreOf(form->field)); // off the button, to come back to it
    }
}

void tst_WaylandDismiss::otherClientTakesItWithoutAsking_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("a click on it") << true;
    QTest::newRow("the compositor focuses it") << false;
}

void tst_WaylandDismiss::otherClientTakesItWithoutAsking()
{
    QFETCH(bool, byClick);
    VEX_KNOWN_SKIP("alt-tab");
    refuse = true; // and still it goes: the compositor does not ask
    for (int run = 0; run < repeats(); ++run) {
        QVERIFY(showPopup());
        if (byClick)
            click(otherRect().center());
        else if (onMutter()) // its own way to another window: the keys
            chord({QStringLiteral("Alt_L"), QStringLiteral("Tab")});
        else
            QVERIFY(focusToplevel(QStringLiteral("other-client")));
        QTRY_VERIFY(home());
        QTRY_VERIFY(markerRect().isEmpty());
        QCOMPARE(asked, 0);
        QVERIFY(clickFormActive()); // for the next one
        // Whether the click that ended the popup reaches the other client
        // is the compositor's: sway 1.7 kept it, sway 1.10 passes it on.
        other.readAllStandardOutput();
        // Qt asks the compositor to activate the focus window at every focus
        // change, one round trip later. Arriving after the next popup, such a
        // late activation moves sway's focus back, and sway 1.7 ends a popup
        // on any focus change by resetting its surface: the popup's next frame
        // is then a fatal protocol error. A person's next click never comes
        // that soon; the test's would.
        QTest::qWait(100);
    }
}

void tst_WaylandDismiss::escapeOnTheHost()
{
    QVERIFY(showPopup());
    key(QStringLiteral("Escape")); // the panel has the focus: not the host's
    QTest::qWait(200);
    QVERIFY(form->panel->rootPanel());
    form->panel->rootPanel()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->panel->rootPanel());
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(home());
    QCOMPARE(asked, 1);
}

// Hidden while Qt still waits for the round trip that follows the keyboard's
// move to it, and popped up again at once. Qt may then take the application
// for inactive and close all its popups, a QMenu alike; for any other reason
// the panel stays. The compositor's events are let pile up and taken in one
// go, which makes that round trip late.
void tst_WaylandDismiss::poppedUpAgainAtOnce()
{
    QMenu qmenu(form);
    auto *action = new QWidgetAction(&qmenu);
    action->setDefaultWidget(colouredChild(nullptr, marker, QRect(0, 0, 24, 24)));
    qmenu.addAction(action);
    const QPoint below = form->show->mapToGlobal(QPoint(0, form->show->height()));
    bool inactive = false; // Qt took the application for inactive
    const auto watch = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                               [&](Qt::ApplicationState state) { inactive |= state != Qt::ApplicationActive; });
    enum Outcome { Stays, ClosedWithTheApplication, Closed };
    auto again = [&](bool menu) {
        auto open = [&] { return menu ? (qmenu.popup(below), true) : form->panel->Popup(below); };
        auto close = [&] { menu ? qmenu.hide() : form->panel->hide(); };
        const int clicks = form->targetClicks;
        if (!clickFormActive() || !QTest::qWaitFor([&] { return form->targetClicks > clicks; }) || !open())
            return Closed; // the input it opens in answer to
        QThread::msleep(300);
        QCoreApplication::processEvents();
        close();
        inactive = false;
        open();
        QTest::qWait(300);
        const bool up = menu ? qmenu.isVisible() : !home();
        const bool shown = up && QTest::qWaitFor([] { return !markerRect().isEmpty(); });
        close();
        if (!QTest::qWaitFor([] { return markerRect().isEmpty(); }) || (up && !shown))
            return Closed;
        return up ? Stays : inactive ? ClosedWithTheApplication : Closed;
    };
    // On the popups of one program, by turns.
    int panel[3] = {}, menu[3] = {};
    for (int popup = 1; popup <= 5; ++popup) {
        ++menu[again(true)];
        ++panel[again(false)];
    }
    disconnect(watch);
    QCOMPARE(asked, 0);
    const QString tally = QStringLiteral("closed at once, as Qt took the application for inactive: the panel %1 of 5, "
                                         "a QMenu %2 of 5; otherwise: the panel %3, a QMenu %4")
                              .arg(panel[ClosedWithTheApplication])
                              .arg(menu[ClosedWithTheApplication])
                              .arg(panel[Closed])
                              .arg(menu[Closed]);
    qInfo("%s", qPrintable(tally));
    QVERIFY2(!panel[Closed], qPrintable(tally));
    if (panel[ClosedWithTheApplication])
        VEX_KNOWN_SKIP("focus-round-trip");
    QVERIFY2(!panel[ClosedWithTheApplication], qPrintable(tally));
}

// The compositor closes the form (as its close button would): with the
// application going on, nothing of the popup is left, and nobody is asked.
void tst_WaylandDismiss::formClosedByTheCompositor()
{
    VEX_KNOWN_SKIP("compositor-close");
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(showPopup());
    QVERIFY(closeToplevel(QStringLiteral("popup-form")));
    QTRY_VERIFY(form->isHidden());
    QTRY_VERIFY(home());
    QTRY_VERIFY(markerRect().isEmpty());
    QCOMPARE(asked, 0);
    QApplication::setQuitOnLastWindowClosed(true);
    form->QWidget::show();
    // Moved once it is up: sway centres a window as it maps it, undoing an
    // earlier move (seen under the sanitizers, as the form came up slowly).
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTRY_VERIFY(!formRect().isNull());
    QTRY_VERIFY(placeToplevel(QStringLiteral("popup-form"), {100, 100}));
    QTRY_COMPARE(formRect().topLeft(), QPoint(100, 100));
    QVERIFY(showPopup());
    form->panel->hide();
}

void tst_WaylandDismiss::quitWhilePoppedUp()
{
    QVERIFY(showPopup());
    refuse = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(home());
    QCOMPARE(asked, 0);
}

VEX_WAYLAND_TEST_MAIN(tst_WaylandDismiss)
#include "tst_wayland_dismiss.moc"
