// Dismissal as a user does it: real clicks and keys on a real X server with a
// window manager, the demo form, and another X client to switch to.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace xtools;

// Runs the demo form's popup through real clicks and keys, then checks which of them dismiss it,
// how often its before-hide handler is asked, and where the focus ends up. initTestCase() starts
// xmessage as the other X client before it makes the form, and installs a handler that counts
// calls and answers from a flag. init() resets both before a test and brings the form back to the
// front. The form, the panel and the other client live through the whole run, so text typed in one
// test is still there in the next.
class tst_X11Dismiss : public QObject
{
    Q_OBJECT

    TForm1 *form = nullptr;
    TVexPopupPanel *panel = nullptr;
    QPushButton *button = nullptr;
    QProcess other;
    WId otherWindow = 0;
    int calls = 0;
    // The handler's answer: while true it vetoes the hide, so a test must clear it before the
    // click that is to close its popup.
    bool refuse = false;

    template<typename T = QWidget>
    T *child(const char *name) { return panel->findChild<T *>(QLatin1String(name)); }
    QPoint centreOf(QWidget *w) { return w->mapToGlobal(w->rect().center()); }

    // Null if the popup never became active. The raw pointer dangles once a dismissal has deleted
    // the host, so tests that look at it afterwards keep it in a QPointer.
    TRootVexPopUpPanel *showMenu() { return popUpByClick(button, panel); }
    // Dismissal is complete when the host is gone and the panel is back on the form, invisible.
    bool hidden() { return !panel->rootPanel() && panel->parentWidget() == form && !panel->isVisible(); }
    // The popup covers the form below the button: click beside the button.
    void clickForm() { click(form->mapToGlobal(QPoint(form->width() - 10, button->geometry().center().y()))); }
    // The window manager and Qt learn of an activation at different moments; both must agree
    // before a test goes on.
    bool formActive() { return activeWindow() == form->winId() && form->isActiveWindow(); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void clickIntoMainFormHides();
    void clicksInsidePopupWorkAndKeepIt();
    void switchingToAnotherClientHides();
    void refusedDeactivationPullsFocusBack();
    void refusedApplicationDeactivationLeavesFocusAlone();
    void escapeOnlyOnTheHostItself();
    void altF4HidesAndPanelComesBack();
    void buttonClickWhileShownPopsUpAgain();
    void manyShowsAndHidesKeepTheFullPopup();
};

void tst_X11Dismiss::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+20+20"),
                                             QStringLiteral("-name"), QStringLiteral("other-client"),
                                             QStringLiteral("another application")});
    QVERIFY(other.waitForStarted());
    // Taken before the form exists, so that the first client listed is not the form. An empty list
    // gives 0 and the wait goes on.
    QTRY_VERIFY((otherWindow = windows(0, QStringLiteral("_NET_CLIENT_LIST")).value(0)) != 0);

    form = new TForm1;
    form->show();
    panel = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    button = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(panel && button);
    // Refused requests count too: calls says how often the panel asked, not how often it hid.
    panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++calls;
        Accept = !refuse;
    });
}

void tst_X11Dismiss::init()
{
    refuse = false;
    calls = 0;
    // The test before may have left the other client active.
    if (!formActive())
        clickForm();
    QTRY_VERIFY(formActive());
}

void tst_X11Dismiss::cleanupTestCase()
{
    delete form;
    other.terminate();
    other.waitForFinished();
}

void tst_X11Dismiss::clickIntoMainFormHides()
{
    QVERIFY(showMenu());
    clickForm();
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
    QTRY_VERIFY(formActive());
}

void tst_X11Dismiss::clicksInsidePopupWorkAndKeepIt()
{
    TRootVexPopUpPanel *host = showMenu();
    QVERIFY(host);
    auto *check = child<QCheckBox>("CheckBox1");
    const bool wasChecked = check->isChecked();
    click(centreOf(check));
    QTRY_COMPARE(check->isChecked(), !wasChecked);
    click(centreOf(child("Button2")));
    auto *edit = child<QLineEdit>("Edit1");
    click(centreOf(edit));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // The click left the cursor somewhere in the text; End makes the x an append, from Edit1 to
    // Edit1x.
    xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("x")});
    QTRY_COMPARE(edit->text(), QStringLiteral("Edit1x"));
    QCOMPARE(calls, 0);
    QCOMPARE(panel->rootPanel(), host);
    QCOMPARE(activeWindow(), host->winId());
    clickForm();
    QTRY_VERIFY(hidden());
    // The next popup starts over with the focus on the panel.
    QVERIFY(showMenu());
    QTRY_COMPARE(QApplication::focusWidget(), panel);
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::switchingToAnotherClientHides()
{
    QVERIFY(showMenu());
    click(geometry(otherWindow).center());
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
    // The window manager may pass the focus through the form on its way.
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    // The other client keeps the focus it was given.
    QTRY_COMPARE(activeWindow(), otherWindow);
}

void tst_X11Dismiss::refusedDeactivationPullsFocusBack()
{
    TRootVexPopUpPanel *host = showMenu();
    QVERIFY(host);
    auto *edit = child<QLineEdit>("Edit1");
    click(centreOf(edit));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    refuse = true;
    clickForm();
    // Waited for first: the popup was active before the click as well, so the next check alone
    // could pass before any deactivation arrived.
    QTRY_COMPARE(calls, 1);
    QTRY_COMPARE(activeWindow(), host->winId());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(panel->rootPanel(), host);
    xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("y")});
    // Just the ending is compared, as an earlier test may have left its x: Edit1x becomes Edit1xy.
    QTRY_VERIFY(edit->text().endsWith(QLatin1Char('y')));
    // Taking the focus back does not ask the handler a second time.
    QCOMPARE(calls, 1);
    refuse = false;
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::refusedApplicationDeactivationLeavesFocusAlone()
{
    TRootVexPopUpPanel *host = showMenu();
    QVERIFY(host);
    refuse = true;
    click(geometry(otherWindow).center());
    QTRY_COMPARE(calls, 1);
    QTRY_COMPARE(activeWindow(), otherWindow);
    QTest::qWait(300); // a refocus would come within this
    QCOMPARE(activeWindow(), otherWindow);
    QCOMPARE(panel->rootPanel(), host);
    QVERIFY(host->isVisible());
    QCOMPARE(calls, 1);
    // Coming back through the popup itself, then leaving it, hides it.
    refuse = false;
    click(centreOf(child("Button2")));
    QTRY_COMPARE(activeWindow(), host->winId());
    clickForm();
    QTRY_VERIFY(hidden());
    // One request refused at the switch to the other client, one accepted at the click on the
    // form.
    QCOMPARE(calls, 2);
}

void tst_X11Dismiss::escapeOnlyOnTheHostItself()
{
    TRootVexPopUpPanel *host = showMenu();
    QVERIFY(host);
    // The focus starts on the panel, a child of the host, so the first Escape goes there and must
    // not dismiss.
    QCOMPARE(QApplication::focusWidget(), panel);
    key(QStringLiteral("Escape"));
    QTest::qWait(300); // the key has no effect to wait for
    QCOMPARE(panel->rootPanel(), host);
    QCOMPARE(calls, 0);
    host->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), host);
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
}

void tst_X11Dismiss::altF4HidesAndPanelComesBack()
{
    QPointer<TRootVexPopUpPanel> host = showMenu();
    QVERIFY(host);
    key(QStringLiteral("alt+F4"));
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
    // The host may be deleted later than the panel leaves it, hence a wait of its own.
    QTRY_VERIFY(!host);
    TRootVexPopUpPanel *again = showMenu();
    QVERIFY(again);
    QCOMPARE(panel->parentWidget(), again);
    QVERIFY(panel->isVisible());
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::buttonClickWhileShownPopsUpAgain()
{
    QPointer<TRootVexPopUpPanel> first = showMenu();
    QVERIFY(first);
    click(centreOf(button));
    // A QPointer turns null with its host, so a new host that happens to get the old address still
    // counts as different.
    QTRY_VERIFY(panel->rootPanel() && panel->rootPanel() != first);
    QTRY_COMPARE(activeWindow(), panel->rootPanel()->winId());
    QCOMPARE(calls, 1);
    QTRY_VERIFY(!first);
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::manyShowsAndHidesKeepTheFullPopup()
{
    // Coordinates are relative to the host's corner. The label counts as painted when over 300 of
    // the 40 x 328 pixels sampled are darker than grey 100; on a timeout the last capture is
    // returned and the comparison decides.
    auto popupImage = [&](TRootVexPopUpPanel *host) {
        const QRect where = geometry(host->winId());
        QImage image;
        (void)QTest::qWaitFor([&] { // painted once the label's text is there
            image = screenshot().copy(where);
            int dark = 0;
            for (int y = 17; y < 57; ++y)
                for (int x = 17; x < 345; ++x)
                    dark += qGray(image.pixel(x, y)) < 100;
            return dark > 300;
        });
        return image;
    };
    TRootVexPopUpPanel *host = showMenu();
    QVERIFY(host);
    const QImage first = popupImage(host);
    clickForm();
    QTRY_VERIFY(hidden());
    for (int i = 0; i < 20; ++i) {
        QVERIFY(showMenu());
        clickForm();
        QTRY_VERIFY(hidden());
    }
    // One dismissal before the loop and 20 in it; the last popup is not yet shown.
    QCOMPARE(calls, 21);
    host = showMenu();
    QVERIFY(host);
    // A retry takes a new capture, so a popup still being painted gets time to match the first one
    // pixel for pixel.
    QTRY_COMPARE(popupImage(host), first);
    clickForm();
    QTRY_VERIFY(hidden());
}

QTEST_MAIN(tst_X11Dismiss)
#include "tst_x11_dismiss.moc"
