// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The program's and the application's own ways of ending a popup: never
// asked, never vetoed, and each reported once by dismissed().
#include "fixture.h"

#include <QProcess>
#include <QTimer>

// The first three end the event loop themselves. HostCloseByCode ends only the popup, so the test
// closes the form as well, and the last window closed ends the loop.
enum class Closing { Quit, Exit, CloseAllWindows, HostCloseByCode };
Q_DECLARE_METATYPE(Closing)

enum class WayOut { Granted, Hide, Close, SetVisible, FormHidden, FormClosed, FormMinimized, HostClosed, OuterGone };
Q_DECLARE_METATYPE(WayOut)

namespace {

// Pops up a form's panel with the host before the form, or after it, in the
// order in which Qt closes the top-level windows; null if that order never
// came up.
std::unique_ptr<Form> popupInOrder(bool hostFirst)
{
    // The order can't be asked for, only looked at, so each attempt makes a new form and host and
    // checks what came up. Null comes back after 100 misses, and at once if a popup fails.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto form = std::make_unique<Form>();
        TRootVexPopUpPanel *host = form->popup();
        if (!host)
            return nullptr;
        const QWidgetList order = QApplication::topLevelWidgets();
        // With the host at index 0 and the form at 1, 0 < 1 is true, which fits hostFirst true.
        // Comparing the two booleans serves both orders.
        if ((order.indexOf(host) < order.indexOf(&form->window)) == hostFirst)
            return form;
        // Brings the panel home before the rejected form is destroyed at the end of this pass.
        form->panel->hide();
    }
    return nullptr;
}

} // namespace

class tst_Closing : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, when the row's local form is gone. The flush comes first, since a
    // host still waiting for its deferred deletion would be listed and fail the check.
    void cleanup()
    {
        flushDeferredDeletes();
        QVERIFY(hosts().isEmpty());
    }
    void applicationClosingWins_data();
    void applicationClosingWins();
    void programThatQuitsNeverHangs();
    void eachWayOutIsReportedOnce_data();
    void eachWayOutIsReportedOnce();
};

void tst_Closing::applicationClosingWins_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<bool>("hostFirst");
    const struct
    {
        const char *name;
        Closing closing;
    } ways[] = {
        {"quit", Closing::Quit},
        {"exit", Closing::Exit},
        {"closeAllWindows", Closing::CloseAllWindows},
        {"host close", Closing::HostCloseByCode},
    };
    // 4 ways x 2 handlers x 2 orders make 16 rows, named like "quit, refusing, host first".
    for (const auto &way : ways)
        for (bool refusing : {false, true})
            for (bool hostFirst : {true, false})
                QTest::addRow("%s, %s, %s first", way.name, refusing ? "refusing" : "no handler",
                              hostFirst ? "host" : "form")
                    << way.closing << refusing << hostFirst;
}

// The event loop returns, the panel is home, no host is left.
void tst_Closing::applicationClosingWins()
{
    QFETCH(Closing, closing);
    QFETCH(bool, refusing);
    QFETCH(bool, hostFirst);

    std::unique_ptr<Form> form = popupInOrder(hostFirst);
    QVERIFY2(form, "Qt never listed the windows in that order");
    int calls = 0;
    // The handler would veto any request it got. The count must still be 0 at the end, so the veto
    // never came into play.
    if (refusing)
        form->panel->SetOnBeforeHide([&](QObject *, bool &Accept) {
            ++calls;
            Accept = false;
        });
    // Taken while the popup is up, as rootPanel() is null afterwards. The QPointer turns null if
    // the host gets deleted.
    QPointer<TRootVexPopUpPanel> host = form->panel->rootPanel();
    // The zero timer fires once exec() runs; a quit or exit before that would have no loop to end.
    // A failing check in here leaves only the lambda, so the checks after exec() still run.
    QTimer::singleShot(0, qApp, [&] {
        switch (closing) {
        case Closing::Quit:
            QCoreApplication::quit();
            break;
        case Closing::Exit:
            QCoreApplication::exit(0);
            break;
        case Closing::CloseAllWindows:
            QApplication::closeAllWindows();
            break; // the last window closed quits
        case Closing::HostCloseByCode:
            QVERIFY(host->close());
            QCOMPARE(form->panel->parentWidget(), &form->window);
            form->window.close();
            break;
        }
    });
    // A loop that nothing else ended returns 99 here, so the row fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(calls, 0);
    QVERIFY(!form->panel->rootPanel());
    QCOMPARE(form->panel->parentWidget(), &form->window);
    QVERIFY(form->panel->isHidden());
    // A host scheduled for deletion would go now and leave the pointer null, which keptEmpty()
    // rejects. The host has to outlive the flush.
    flushDeferredDeletes();
    QVERIFY(keptEmpty(host));
}

// A program of its own: pops up, quits as soon as the popup is up.
static int popUpAndQuit()
{
    Form form;
    form.panel->SetOnBeforeHide([](QObject *, bool &Accept) { Accept = false; });
    QTimer::singleShot(0, form.panel, [&] { form.panel->Popup({300, 300}); });
    // Queued, so quit() runs from the event loop after Popup() has returned, not from inside it.
    QObject::connect(form.panel, &TVexCustomPopupPanel::poppedUp, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}

// Starts this same executable with the switch that main() looks for, so a hang is confined to a
// child process and shows as a timeout after 10 seconds. The child inherits the environment, but
// not the arguments given to this run.
void tst_Closing::programThatQuitsNeverHangs()
{
    for (int run = 0; run < 20; ++run) {
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pop-up-and-quit")});
        QVERIFY2(program.waitForFinished(10000), qPrintable(QStringLiteral("run %1 hangs").arg(run)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
}

void tst_Closing::eachWayOutIsReportedOnce_data()
{
    QTest::addColumn<WayOut>("way");
    QTest::addColumn<int>("asked");
    QTest::newRow("granted request") << WayOut::Granted << 1;
    QTest::newRow("hide()") << WayOut::Hide << 0;
    QTest::newRow("close()") << WayOut::Close << 0;
    QTest::newRow("setVisible(false)") << WayOut::SetVisible << 0;
    QTest::newRow("form hidden") << WayOut::FormHidden << 0;
    QTest::newRow("form closed") << WayOut::FormClosed << 0;
    QTest::newRow("form minimized") << WayOut::FormMinimized << 0;
    QTest::newRow("host closed by code") << WayOut::HostClosed << 0;
    QTest::newRow("the popup it came from goes") << WayOut::OuterGone << 0;
}

// poppedUp() once the host is shown; dismissed() once, with the panel home and
// the host hidden, whatever the way out; and the next Popup() works.
void tst_Closing::eachWayOutIsReportedOnce()
{
    QFETCH(WayOut, way);
    QFETCH(int, asked);

    Form form;
    auto *inner = new TVexPopupPanel(form.panel); // a popup inside the popup
    int calls = 0;
    // Both panels share one counter, so a request to either shows. Accept is left as it came: true
    // from requestHide(), which grants the request.
    for (TVexPopupPanel *p : {form.panel, inner})
        p->SetOnBeforeHide([&](QObject *, bool &) { ++calls; });
    TVexPopupPanel *panel = way == WayOut::OuterGone ? inner : form.panel;
    QPointer<TRootVexPopUpPanel> host;
    QStringList seen;
    // poppedUp() comes before host is assigned below, so this handler asks the panel for its host.
    connect(panel, &TVexCustomPopupPanel::poppedUp, this, [&] {
        seen << (panel->rootPanel() && panel->rootPanel()->isVisible() ? QStringLiteral("up")
                                                                       : QStringLiteral("up early"));
    });
    // Reads host when the signal comes, so host must be set before the popup ends.
    connect(panel, &TVexCustomPopupPanel::dismissed, this, [&] {
        const bool home = !panel->rootPanel() && panel->isHidden() && !host->isVisible();
        seen << (home ? QStringLiteral("down") : QStringLiteral("down early"));
    });

    QVERIFY(form.popup());
    if (way == WayOut::OuterGone) {
        QVERIFY(inner->Popup({20, 20}));
        QVERIFY(QTest::qWaitForWindowActive(inner->rootPanel()));
    }
    host = panel->rootPanel();
    QCOMPARE(seen, QStringList{QStringLiteral("up")});

    switch (way) {
    case WayOut::Granted:
        QVERIFY(requestHide(host));
        break;
    case WayOut::Hide:
        panel->hide();
        break;
    case WayOut::Close:
        QVERIFY(panel->close());
        break;
    case WayOut::SetVisible:
        panel->setVisible(false);
        break;
    case WayOut::FormHidden:
        form.window.hide();
        break;
    case WayOut::FormClosed:
        QVERIFY(form.window.close());
        break;
    case WayOut::FormMinimized:
        form.window.showMinimized();
        break;
    case WayOut::HostClosed:
        QVERIFY(host->close());
        break;
    case WayOut::OuterGone:
        form.panel->hide();
        break;
    }
    // Compares the whole list, so a missing, early or repeated signal fails. It retries because
    // some ways out may take effect only through later events.
    QTRY_COMPARE(seen, (QStringList{QStringLiteral("up"), QStringLiteral("down")}));
    QCOMPARE(calls, asked);
    // Home is the parent from before the popup: the outer panel for inner, the window for the
    // form's own.
    if (way == WayOut::OuterGone)
        QCOMPARE(inner->parentWidget(), form.panel);
    else
        QCOMPARE(panel->parentWidget(), &form.window);
    // A late second dismissed() would arrive here and make the size 3.
    QCoreApplication::processEvents();
    QCOMPARE(seen.size(), 2);

    // The handlers refer to locals that are destroyed before form, and the popup below must not
    // reach them.
    disconnect(panel, nullptr, this, nullptr);
    // Brings the form back whether it was hidden, closed or minimized, for the second popup.
    form.window.showNormal();
    form.window.activateWindow(); // no window manager here to do it
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QVERIFY(form.popup());
    form.panel->hide();
}

// Written out instead of QTEST_MAIN because the switch has to be caught before qExec(), which
// would reject it as an unknown option.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--pop-up-and-quit")))
        return popUpAndQuit();
    tst_Closing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closing.moc"
