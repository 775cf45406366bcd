// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Where the popup shows as a native Wayland client, and when it may pop up at all.
#include "waylandfixture.h"

class tst_WaylandPlacement : public WaylandFixture
{
    Q_OBJECT

private slots:
    void placedBelowTheButton();
    void keptOnTheOutputAtItsEdge();
    void awayFromTheFormItTouchesIt();
    void refusedBeforeAnyInput();
};

void tst_WaylandPlacement::placedBelowTheButton()
{
    QVERIFY(showPopup());
    // The panel's corner sits inside the 1-pixel frame.
    QCOMPARE(markerRect().topLeft() - QPoint(1, 1), onScreen(form->show, QPoint(0, form->show->height())));
    QCOMPARE(markerRect().size(), form->corner->size());
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    QCOMPARE(asked, 0);
}

void tst_WaylandPlacement::keptOnTheOutputAtItsEdge()
{
    // Below the form, and taller than the room below it.
    const int output = screenshot().height();
    // Up and gone before the next popup: see poppedUpAgainAtOnce.
    QVERIFY(showPopup());
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    const QRect formAt = formRect();
    QVERIFY(!formAt.isNull());
    const QSize size = form->panel->size();
    form->panel->resize(size.width(), output - formAt.bottom() + 40);
    QVERIFY(form->panel->Popup(form->mapToGlobal(QPoint(0, form->height()))));
    QRect shown;
    QTRY_VERIFY(!(shown = markerRect()).isEmpty());
    QVERIFY2(shown.top() - 1 + form->panel->height() <= output, qPrintable(QStringLiteral("at %1").arg(shown.top())));
    form->panel->hide();
    form->panel->resize(size);
    QTRY_VERIFY(markerRect().isEmpty());
}

// Where a popup neither overlaps nor touches its form, it is moved the least
// way to touch it (Mutter ends such a popup at once), said once per panel.
void tst_WaylandPlacement::awayFromTheFormItTouchesIt()
{
    QVERIFY(hover(centreOf(form->show), form->show));
    clickHere();
    // Up and gone on the screen before the next popup, as a user's would be.
    QTRY_VERIFY(form->panel->rootPanel() && !markerRect().isEmpty());
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    // The form's window with what the compositor or Qt draws around it.
    const QMargins decoration = form->windowHandle()->frameMargins();
    const QRect frame = formRect().marginsAdded(decoration);
    QSignalSpy dismissed(form->panel, &TVexCustomPopupPanel::dismissed);
    QString why;
    auto popUpAt = [&](QPoint below) {
        if (!form->panel->Popup(form->mapToGlobal(below)))
            return why = QStringLiteral("Popup() refused"), QRect();
        QRect shown;
        if (!QTest::qWaitFor([&] { return !(shown = markerRect()).isEmpty(); }))
            return why = dismissed.isEmpty() ? QStringLiteral("never on the screen")
                                             : QStringLiteral("dismissed unshown"),
                   QRect();
        QTest::qWait(300); // a compositor's dismissal would come within this
        if (!form->panel->rootPanel() || !dismissed.isEmpty())
            return why = QStringLiteral("dismissed at once"), QRect();
        return QRect(shown.topLeft() - QPoint(1, 1), form->panel->size());
    };
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("pops up at .*: on this platform a popup must touch")));
    const QRect below = popUpAt(QPoint(0, form->height() + decoration.bottom() + 200));
    QVERIFY2(!below.isNull(), qPrintable(why));
    QCOMPARE(below.topLeft(), QPoint(formRect().left(), frame.bottom() + 1));
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    dismissed.clear();
    QTest::failOnWarning(QRegularExpression(QStringLiteral("pops up at")));
    const QRect right = popUpAt(QPoint(form->width() + decoration.right() + 200, 10));
    QVERIFY2(!right.isNull(), qPrintable(why));
    QCOMPARE(right.topLeft(), QPoint(frame.right() + 1, formRect().top() + 10));
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    QCOMPARE(asked, 0);
}

void tst_WaylandPlacement::refusedBeforeAnyInput()
{
    QProcess early;
    early.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pop-up-without-input")});
    QTRY_VERIFY_WITH_TIMEOUT(early.state() == QProcess::NotRunning, 10000);
    QCOMPARE(early.exitCode(), 0);
    QVERIFY(
        early.readAllStandardError().contains("Control 'Early' cannot pop up before the application has had input"));
    // sway 1.8 on waits up to 200 ms for the answer to its last configure of
    // the program's window, also once the program is gone, and meanwhile
    // takes a press on any window for a move of it: the next case's press
    // would be lost.
    if (!onKWin() && !onMutter())
        QTest::qWait(300);
}

VEX_WAYLAND_TEST_MAIN(tst_WaylandPlacement)
#include "tst_wayland_placement.moc"
