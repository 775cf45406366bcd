// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Hostile sequences: veto handlers that run dialogs, pop up again or delete
// things, and objects destroyed while the popup is shown. Whatever happens,
// the panel ends up popped up in one live host or at home, and no host is
// left behind. Run under AddressSanitizer to catch any use after free.
#include "fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Raises hide requests while handlers or timers do something awkward, then checks where the panel
// and its host ended up. fire() triggers a request by activating another window or pressing
// Escape; the handler set on the panel runs inside that request and opens a dialog, destroys
// objects or calls Popup() again. Objects that may vanish are watched through QPointer. Deferred
// deletions are run before a host is expected to be gone, because it may be deleted later than its
// panel.
enum class Trigger { OtherWindow, Escape };
Q_DECLARE_METATYPE(Trigger)

namespace {

// Raises one hide request the way a user would.
void fire(Trigger trigger, TRootVexPopUpPanel *host, QWidget *other)
{
    // Only OtherWindow uses other, so Escape may be fired with a null pointer.
    switch (trigger) {
    case Trigger::OtherWindow:
        other->activateWindow();
        break;
    case Trigger::Escape:
        // The key is meant for the host itself, so the focus is taken from any control in the
        // panel first.
        host->setFocus();
        QTest::keyClick(host, Qt::Key_Escape);
        break;
    }
    QCoreApplication::processEvents();
}

} // namespace

class tst_Robustness : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Hosts waiting for deletion would still be counted, so they are destroyed first.
        flushDeferredDeletes();
        QVERIFY(hosts().isEmpty());
    }
    void nestedDialogInVeto_data();
    void nestedDialogInVeto();
    void handlerDestroys_data();
    void handlerDestroys();
    void handlerPopsUpAgain();
    void destroyedWhileShown_data();
    void destroyedWhileShown();
};

void tst_Robustness::nestedDialogInVeto_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("yes");
    for (bool yes : {false, true}) {
        const char *answer = yes ? "yes" : "no";
        QTest::addRow("other window, %s", answer) << Trigger::OtherWindow << yes;
        QTest::addRow("Escape, %s", answer) << Trigger::Escape << yes;
    }
}

// The dialog takes the activation while the first request is still running.
void tst_Robustness::nestedDialogInVeto()
{
    QFETCH(Trigger, trigger);
    QFETCH(bool, yes);

    Form form;
    OtherWindow other;
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    int calls = 0;
    bool dialogWasActive = false;
    form.panel->SetOnBeforeHide([&](QObject *, bool &Accept) {
        ++calls;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Popup"), QStringLiteral("Close?"),
                        QMessageBox::Yes | QMessageBox::No, form.panel);
        // Queued before exec() blocks, and run by the dialog's own event loop. The answer is
        // clicked only once the dialog is active, so the host has certainly lost the activation
        // while the first request is still running.
        QTimer::singleShot(0, &box, [&] {
            QTRY_VERIFY(box.isActiveWindow());
            dialogWasActive = true;
            box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        Accept = box.exec() == QMessageBox::Yes;
    });
    QPointer<TRootVexPopUpPanel> host = form.popup();
    QVERIFY(host);
    form.edit->setFocus();

    fire(trigger, host, &other);
    QTRY_VERIFY(calls == 1 && dialogWasActive);
    // Gives a second request, caused by the dialog taking the activation, the chance to arrive
    // before the calls are counted again.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    if (yes) {
        QVERIFY(!form.panel->rootPanel());
        QCOMPARE(form.panel->parentWidget(), &form.window);
        QVERIFY(!form.panel->isVisible());
    } else {
        QCOMPARE(form.panel->rootPanel(), host.data());
        QVERIFY(form.panel->isVisible());
        // After a "no" the popup has to be usable again: active, and with the focus back in the
        // edit it was in.
        QTRY_VERIFY(host->isActiveWindow());
        if (trigger != Trigger::Escape) // Escape needed the focus on the host itself
            QTRY_COMPARE(QApplication::focusWidget(), form.edit);
        form.panel->SetOnBeforeHide({});
        QVERIFY(requestHide(host));
    }
    flushDeferredDeletes();
    QVERIFY(keptEmpty(host));
}

void tst_Robustness::handlerDestroys_data()
{
    QTest::addColumn<bool>("wholeForm");
    QTest::addColumn<Trigger>("trigger");
    for (bool wholeForm : {false, true}) {
        const char *what = wholeForm ? "form" : "panel";
        QTest::addRow("%s, other window", what) << wholeForm << Trigger::OtherWindow;
        QTest::addRow("%s, Escape", what) << wholeForm << Trigger::Escape;
    }
}

void tst_Robustness::handlerDestroys()
{
    QFETCH(bool, wholeForm);
    QFETCH(Trigger, trigger);

    OtherWindow other;
    // On the heap, as the handler may delete it. The pointers are captured by reference, so the
    // handler and the checks see the same ones turn null.
    QPointer<QWidget> window = new QWidget;
    window->setGeometry(100, 100, 200, 100);
    QPointer<TVexPopupPanel> panel = new TVexPopupPanel(window);
    QPointer<QLineEdit> edit = new QLineEdit(panel);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The handler destroys the panel that is calling it, so whatever runs after the handler
    // returns must not touch the panel.
    panel->SetOnBeforeHide([&](QObject *, bool &) {
        if (wholeForm)
            delete window;
        else
            delete panel;
    });
    QVERIFY(panel->Popup({300, 300}));
    QPointer<TRootVexPopUpPanel> host = panel->rootPanel();
    QVERIFY(QTest::qWaitForWindowActive(host));

    fire(trigger, host, &other);
    QVERIFY(!panel);
    QVERIFY(!edit);
    QCOMPARE(!window, wholeForm);
    flushDeferredDeletes();
    QVERIFY(!host);
    // Does nothing in the rows where the handler has already destroyed the form, since the pointer
    // is null by then.
    delete window;
}

void tst_Robustness::handlerPopsUpAgain()
{
    Form form;
    int calls = 0;
    // Starts as true, so that false afterwards proves that Popup() was called and refused. The
    // flag Accept is left alone, so the hide itself still goes through.
    bool popped = true;
    form.panel->SetOnBeforeHide([&](QObject *, bool &) {
        ++calls;
        popped = form.panel->Popup({10, 10});
    });
    QPointer<TRootVexPopUpPanel> host = form.popup();
    QVERIFY(host);
    fire(Trigger::Escape, host, nullptr);
    QCOMPARE(calls, 1);
    QVERIFY(!popped);
    QVERIFY(!form.panel->rootPanel());
    QCOMPARE(form.panel->parentWidget(), &form.window);
    QCOMPARE(hosts(), QList<TRootVexPopUpPanel *>{host});
    flushDeferredDeletes();
    QVERIFY(keptEmpty(host));
}

void tst_Robustness::destroyedWhileShown_data()
{
    QTest::addColumn<QString>("victim");
    QTest::newRow("panel") << QStringLiteral("panel");
    QTest::newRow("old parent") << QStringLiteral("box");
    QTest::newRow("whole form") << QStringLiteral("form");
}

// As when the program closes and deletes a window from a timer.
void tst_Robustness::destroyedWhileShown()
{
    QFETCH(QString, victim);

    auto *window = new QWidget;
    QPointer<QWidget> box = new QWidget(window);
    // The panel's parent is box, not the window. While popped up the panel is a child of the host
    // and the host a child of box, so deleting box takes both along.
    QPointer<TVexPopupPanel> panel = new TVexPopupPanel(box);
    new QLineEdit(panel);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(panel->Popup({300, 300}));
    QPointer<TRootVexPopUpPanel> host = panel->rootPanel();
    QVERIFY(QTest::qWaitForWindowActive(host));

    QObject *target = victim == QLatin1String("panel") ? panel.data()
        : victim == QLatin1String("box")               ? box.data()
                                                       : window;
    QTimer::singleShot(0, target, [target] { delete target; });
    QTRY_VERIFY(!panel);
    // Deleting the panel may leave its host to be deleted later, but the empty window must not
    // stay on the screen until then.
    QVERIFY(!host || !host->isVisible());
    flushDeferredDeletes();
    QVERIFY(!host);
    QCOMPARE(!box, victim != QLatin1String("panel"));
    // window is a plain pointer and is not cleared, so it must not be deleted again when it was
    // the victim.
    if (victim != QLatin1String("form"))
        delete window;
}

QTEST_MAIN(tst_Robustness)
#include "tst_robustness.moc"
