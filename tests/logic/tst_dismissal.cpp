// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The three ways a popup is dismissed, and a close of the host by code, with
// and without a veto: how many requests each action makes and what it leaves.
// The window manager's close, a request too, needs a real one (tst_x11_dismiss).
#include "fixture.h"

#include "activation.h"

enum class Action {
    FocusOtherWindow, // another window of this application becomes active
    EscapeOnHost, // the host itself has the focus
    EscapeOnPanel,
    EscapeOnChild,
    EscapeNoFocus,
    AppDeactivate, // another application becomes active
    AppReactivate, // ... and then this one again
    CloseByCode, // the program closes the host: never asked
};
Q_DECLARE_METATYPE(Action)

class tst_Dismissal : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(hosts().isEmpty()); }
    void trigger_data();
    void trigger();
    void hidingItselfMakesNoSecondRequest();
};

void tst_Dismissal::trigger_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("refocused"); // host active again, focus back on the line edit

    QTest::newRow("other window") << Action::FocusOtherWindow << false << 1 << false;
    QTest::newRow("other window, refused") << Action::FocusOtherWindow << true << 1 << true;
    QTest::newRow("Escape on host") << Action::EscapeOnHost << false << 1 << false;
    QTest::newRow("Escape on host, refused") << Action::EscapeOnHost << true << 1 << false;
    QTest::newRow("Escape without focus") << Action::EscapeNoFocus << false << 1 << false;
    QTest::newRow("Escape on panel") << Action::EscapeOnPanel << false << 0 << false;
    QTest::newRow("Escape on child") << Action::EscapeOnChild << false << 0 << false;
    QTest::newRow("app deactivated") << Action::AppDeactivate << false << 1 << false;
    QTest::newRow("app deactivated, refused") << Action::AppDeactivate << true << 1 << false;
    QTest::newRow("app reactivated") << Action::AppReactivate << true << 1 << false;
    QTest::newRow("close by code") << Action::CloseByCode << false << 0 << false;
    QTest::newRow("close by code, refusing") << Action::CloseByCode << true << 0 << false;
}

void tst_Dismissal::trigger()
{
    QFETCH(Action, action);
    QFETCH(bool, refuse);
    QFETCH(int, requests);
    QFETCH(bool, refocused);

    Form form;
    OtherWindow other;
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    int calls = 0;
    form.panel->SetOnBeforeHide([&](QObject *, bool &Accept) {
        ++calls;
        Accept = !refuse;
    });
    QPointer<TRootVexPopUpPanel> host = form.popup();
    QVERIFY(host);
    form.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.edit);

    switch (action) {
    case Action::FocusOtherWindow:
        other.activateWindow();
        QTRY_VERIFY(calls > 0 || !host->isActiveWindow());
        break;
    case Action::EscapeOnHost:
        host->setFocus();
        QTest::keyClick(host, Qt::Key_Escape);
        break;
    case Action::EscapeNoFocus:
        form.edit->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(host, Qt::Key_Escape);
        break;
    case Action::EscapeOnPanel:
        form.panel->setFocus();
        QTest::keyClick(form.panel, Qt::Key_Escape);
        break;
    case Action::EscapeOnChild:
        QTest::keyClick(form.edit, Qt::Key_Escape);
        break;
    case Action::AppDeactivate:
    case Action::AppReactivate:
        reportActivation(nullptr);
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        if (action == Action::AppReactivate) {
            reportActivation(host->windowHandle());
            QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        }
        break;
    case Action::CloseByCode:
        QVERIFY(host->close());
        break;
    }
    QCoreApplication::processEvents();

    QCOMPARE(calls, requests);
    const bool hidden = action == Action::CloseByCode || (requests > 0 && !refuse);
    QCOMPARE(form.panel->rootPanel() == nullptr, hidden);
    QCOMPARE(form.panel->isVisible(), !hidden);
    QCOMPARE(host && host->isVisible(), !hidden);
    if (hidden)
        QCOMPARE(form.panel->parentWidget(), &form.window);
    if (refocused) {
        QTRY_VERIFY(host->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), form.edit);
    } else if (action == Action::FocusOtherWindow || action == Action::AppDeactivate) {
        QVERIFY(!host || !host->isActiveWindow()); // no focus pulled back
    }
    QCOMPARE(calls, requests); // and nothing came after

    form.panel->SetOnBeforeHide({});
    if (!hidden)
        QVERIFY(requestHide(host));
    flushDeferredDeletes();
    QVERIFY(keptEmpty(host));
}

// Hiding deactivates the host synchronously, from inside the request.
void tst_Dismissal::hidingItselfMakesNoSecondRequest()
{
    Form form;
    int calls = 0;
    form.panel->SetOnBeforeHide([&](QObject *, bool &) { ++calls; });
    TRootVexPopUpPanel *host = form.popup();
    QVERIFY(host);
    form.edit->setFocus();
    QTest::keyClick(host, Qt::Key_Escape); // focus on a child: nothing
    host->setFocus();
    QTest::keyClick(host, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    // A hidden host waiting for its deletion raises nothing.
    QVERIFY(host->close());
    QTest::keyClick(host, Qt::Key_Escape);
    reportActivation(nullptr);
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    QCOMPARE(calls, 1);
}

QTEST_MAIN(tst_Dismissal)
#include "tst_dismissal.moc"
