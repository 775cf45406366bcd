// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Dismissal as a user does it: real clicks and keys on a real X server with a
// window manager, the demo form, and another X client to switch to.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>
#include <QScopeGuard>

using namespace input;
using namespace xtools;

class tst_X11Dismiss : public QObject
{
    Q_OBJECT

    TForm1 *form = nullptr;
    TVexPopupPanel *panel = nullptr;
    QPushButton *button = nullptr;
    QProcess other;
    WId otherWindow = 0;
    int calls = 0;
    bool refuse = false;

    template<typename T = QWidget> T *child(const char *name) { return panel->findChild<T *>(QLatin1String(name)); }

    Host showMenu() { return popUpByClick(button, panel); }
    bool hidden() { return !panel->rootPanel() && panel->parentWidget() == form && !panel->isVisible(); }
    // The popup covers the form below the button: click beside the button.
    void clickForm() { click(form->mapToGlobal(QPoint(form->width() - 10, button->geometry().center().y()))); }
    bool formActive() { return activeWindow() == form->winId() && form->isActiveWindow(); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void clickIntoMainFormHides();
    void clicksInsidePopupWorkAndKeepIt();
    void noHoverLeftForTheNextPopup_data();
    void noHoverLeftForTheNextPopup();
    void pressOnTheFormAsksAsItHappens_data();
    void pressOnTheFormAsksAsItHappens();
    void switchingToAnotherClientHides();
    void refusedDeactivationPullsFocusBack();
    void refusedApplicationDeactivationLeavesFocusAlone_data();
    void refusedApplicationDeactivationLeavesFocusAlone();
    void escapeOnlyOnTheHostItself();
    void altF4HidesAndPanelComesBack_data();
    void altF4HidesAndPanelComesBack();
    void minimizedByTheWindowManager_data();
    void minimizedByTheWindowManager();
    void manyShowsAndHidesKeepTheFullPopup();
};

void tst_X11Dismiss::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+20+20"), QStringLiteral("-name"),
                 QStringLiteral("other-client"), QStringLiteral("another application")});
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY((otherWindow = windows(0, QStringLiteral("_NET_CLIENT_LIST")).value(0)) != 0);

    form = new TForm1;
    form->show();
    panel = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    button = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(panel && button);
    panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++calls;
        Accept = !refuse;
    });
}

void tst_X11Dismiss::init()
{
    refuse = false;
    calls = 0;
    // A case that failed with its popup up leaves it to none of the others.
    if (panel->rootPanel())
        panel->hide();
    QTRY_VERIFY(hidden());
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
    Host host = showMenu();
    QVERIFY(host);
    auto *check = child<QCheckBox>("CheckBox1");
    const bool wasChecked = check->isChecked();
    click(centreOf(check));
    QTRY_COMPARE(check->isChecked(), !wasChecked);
    click(centreOf(child("Button2")));
    auto *edit = child<QLineEdit>("Edit1");
    click(centreOf(edit));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("x")});
    QTRY_COMPARE(edit->text(), QStringLiteral("Edit1x"));
    QCOMPARE(calls, 0);
    QVERIFY(host);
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

void tst_X11Dismiss::pressOnTheFormAsksAsItHappens_data()
{
    QTest::addColumn<bool>("grant");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

// The press asks while the button is still down and before the window
// manager has moved the activation to the form; a refusal keeps the popup,
// active, and the window manager's move that follows asks nothing.
void tst_X11Dismiss::pressOnTheFormAsksAsItHappens()
{
    QFETCH(bool, grant);
    QList<bool> hostHadFocus;
    panel->SetOnBeforeHide([&](QObject *, bool &Accept) {
        ++calls;
        hostHadFocus << (panel->rootPanel() && QGuiApplication::focusWindow() == panel->rootPanel()->windowHandle());
        Accept = grant;
    });
    const auto restore = qScopeGuard([this] {
        panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
            ++calls;
            Accept = !refuse;
        });
    });
    for (int popup = 1; popup <= 5; ++popup) {
        const QString at = QStringLiteral("popup %1").arg(popup);
        calls = 0;
        hostHadFocus.clear();
        const Host host = showMenu();
        QVERIFY2(host, qPrintable(at));
        heldClick(form->mapToGlobal(QPoint(form->width() - 10, button->geometry().center().y())));
        QTRY_VERIFY2(calls > 0, qPrintable(at));
        QTest::qWait(400); // the window manager's move has come by then
        QCOMPARE(calls, 1);
        QVERIFY2(hostHadFocus.value(0), qPrintable(at));
        if (grant) {
            QTRY_VERIFY(hidden());
            QTRY_VERIFY(formActive());
        } else {
            QCOMPARE(panel->rootPanel(), host.data());
            QTRY_COMPARE(activeWindow(), host->winId());
            panel->hide();
            QTRY_VERIFY(hidden());
            clickForm();
            QTRY_VERIFY(formActive());
        }
    }
}

void tst_X11Dismiss::noHoverLeftForTheNextPopup_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("moved, then clicked") << false;
    QTest::newRow("moved and clicked at once") << true;
}

// A control under the pointer when a click beside ends the popup is not
// shown hovered in the next popup, as in a QMenu: the pointer's leave from
// the popup reaches it before the popup goes, also when the click comes
// with the move.
void tst_X11Dismiss::noHoverLeftForTheNextPopup()
{
    QFETCH(bool, atOnce);
    auto *button2 = child<QPushButton>("Button2");
    QMenu menu;
    auto *item = new QPushButton(QStringLiteral("Item"));
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(item);
    menu.addAction(action);
    const QPoint beside = form->mapToGlobal(QPoint(form->width() - 10, button->geometry().center().y()));
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // Over \a w, then a click beside the popup; whether that ended it.
    const auto leaveWithAClick = [&](QWidget *w, const std::function<bool()> &gone) {
        const QPoint over = w->mapToGlobal(w->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y())});
        if (!QTest::qWaitFor([w] { return w->underMouse(); }))
            return false;
        const QStringList to{QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y())};
        if (atOnce) {
            xdotool(to + QStringList{QStringLiteral("click"), QStringLiteral("1")});
        } else {
            xdotool(to);
            QTest::qWait(100);
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        }
        return QTest::qWaitFor(gone);
    };
    for (int popup = 1; popup <= 5; ++popup) {
        const QString at = QStringLiteral("popup %1").arg(popup);
        QVERIFY2(showMenu(), qPrintable(at));
        QVERIFY2(leaveWithAClick(button2, [&] { return hidden(); }), qPrintable(at));
        QTRY_VERIFY(formActive());
        QVERIFY2(showMenu(), qPrintable(at));
        QVERIFY2(!button2->underMouse(), qPrintable(at));
        panel->hide();
        QTRY_VERIFY(hidden());

        menu.popup(below);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY2(leaveWithAClick(item, [&] { return !menu.isVisible(); }), qPrintable(at));
        menu.popup(below);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY2(!item->underMouse(), qPrintable(at));
        menu.hide();
        QTRY_VERIFY(formActive());
    }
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
    Host host = showMenu();
    QVERIFY(host);
    auto *edit = child<QLineEdit>("Edit1");
    click(centreOf(edit));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    refuse = true;
    clickForm();
    QTRY_COMPARE(calls, 1);
    QTRY_VERIFY(host && activeWindow() == host->winId());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(panel->rootPanel(), host);
    xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("y")});
    QTRY_VERIFY(edit->text().endsWith(QLatin1Char('y')));
    QCOMPARE(calls, 1);
    refuse = false;
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::refusedApplicationDeactivationLeavesFocusAlone_data()
{
    QTest::addColumn<bool>("overForm");
    QTest::addColumn<bool>("coveredUnderThePointer");
    QTest::newRow("beside the form") << false << false;
    // Where the press is over a window of ours that the other one covers.
    QTest::newRow("over the form") << true << false;
    // Covered while the pointer rests there: the pointer left the form
    // without moving.
    QTest::newRow("over the form, covered under the pointer") << true << true;
}

void tst_X11Dismiss::refusedApplicationDeactivationLeavesFocusAlone()
{
    QFETCH(bool, overForm);
    QFETCH(bool, coveredUnderThePointer);
    const QRect otherAt = geometry(otherWindow);
    const auto moveBack = [&] {
        run(QStringLiteral("wmctrl"),
            {QStringLiteral("-i"), QStringLiteral("-r"), hex(otherWindow), QStringLiteral("-b"),
             QStringLiteral("remove,above")});
        xdotool({QStringLiteral("windowmove"), hex(otherWindow), QString::number(otherAt.x()),
                 QString::number(otherAt.y())});
    };
    const auto restore = qScopeGuard(moveBack);
    QPoint press = otherAt.center();
    if (overForm) {
        // Right of the button, where the popup does not reach.
        press = QPoint(geometry(form->winId()).right() - 10, centreOf(button).y());
        // The window manager places the frame: moved once more by its offset.
        QPoint frameAt = press - QPoint(20, 20);
        for (int move = 0; move < 2; ++move) {
            xdotool({QStringLiteral("windowmove"), hex(otherWindow), QString::number(frameAt.x()),
                     QString::number(frameAt.y())});
            QTest::qWait(200);
            frameAt -= geometry(otherWindow).topLeft() - (press - QPoint(20, 20));
        }
        QTRY_VERIFY(geometry(otherWindow).contains(press));
    }
    Host host = showMenu();
    QVERIFY(host);
    if (coveredUnderThePointer) {
        xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())});
        QTRY_VERIFY(form->underMouse());
    }
    // Above the form, not activated: the popup stays active. (KWin and Mutter
    // keep another client's window where it is when it asks to be raised.)
    if (overForm)
        run(QStringLiteral("wmctrl"),
            {QStringLiteral("-i"), QStringLiteral("-r"), hex(otherWindow), QStringLiteral("-b"),
             QStringLiteral("add,above")});
    QTRY_VERIFY(!QGuiApplication::topLevelAt(press)); // as the X server stacks them
    QVERIFY(!geometry(host->winId()).contains(press));
    refuse = true;
    if (coveredUnderThePointer) {
        QTRY_VERIFY(!form->underMouse());
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    } else {
        click(press);
    }
    QTRY_COMPARE(calls, 1);
    QTRY_COMPARE(activeWindow(), otherWindow);
    QTest::qWait(300); // a refocus would come within this
    QCOMPARE(activeWindow(), otherWindow);
    QVERIFY(host);
    QCOMPARE(panel->rootPanel(), host);
    QVERIFY(host->isVisible());
    QCOMPARE(calls, 1);
    moveBack();
    // Coming back through the popup itself, then leaving it, hides it.
    refuse = false;
    click(centreOf(child("Button2")));
    QTRY_VERIFY(host && activeWindow() == host->winId());
    clickForm();
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 2);
}

void tst_X11Dismiss::escapeOnlyOnTheHostItself()
{
    Host host = showMenu();
    QVERIFY(host);
    QCOMPARE(QApplication::focusWidget(), panel);
    key(QStringLiteral("Escape"));
    QTest::qWait(300); // the key has no effect to wait for
    QVERIFY(host);
    QCOMPARE(panel->rootPanel(), host);
    QCOMPARE(calls, 0);
    host->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), host);
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
}

void tst_X11Dismiss::altF4HidesAndPanelComesBack_data()
{
    QTest::addColumn<bool>("inAChild"); // the focus in the line edit, not the panel
    QTest::addColumn<bool>("refusing");
    QTest::newRow("focus on the panel") << false << false;
    QTest::newRow("focus in a child") << true << false;
    QTest::newRow("refused") << false << true;
}

// Whether the window manager closes the host on Alt+F4 (openbox, KWin) or takes
// the key and offers no close for it (Mutter), it is asked once.
void tst_X11Dismiss::altF4HidesAndPanelComesBack()
{
    QFETCH(bool, inAChild);
    QFETCH(bool, refusing);
    Host host = showMenu();
    QVERIFY(host);
    if (inAChild) {
        click(centreOf(child("Edit1")));
        QTRY_COMPARE(QApplication::focusWidget(), child("Edit1"));
    }
    refuse = refusing;
    key(QStringLiteral("alt+F4"));
    if (refusing) {
        QTRY_COMPARE(calls, 1);
        QTest::qWait(300); // a second request or a hide would come within this
        QCOMPARE(panel->rootPanel(), host);
        QCOMPARE(calls, 1);
        refuse = false;
        clickForm();
        QTRY_VERIFY(hidden());
        return;
    }
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
    QVERIFY(!host || !host->isVisible());
    Host again = showMenu();
    QVERIFY(again);
    QCOMPARE(panel->parentWidget(), again);
    QVERIFY(panel->isVisible());
    clickForm();
    QTRY_VERIFY(hidden());
}

void tst_X11Dismiss::minimizedByTheWindowManager_data()
{
    QTest::addColumn<bool>("otherActivated");
    QTest::newRow("alone") << false;
    QTest::newRow("and another application activated") << true;
}

static bool underKWin6()
{
    const WId check = windows(0, QStringLiteral("_NET_SUPPORTING_WM_CHECK")).value(0);
    return check && xprop(check, QStringLiteral("_NET_WM_NAME")).contains(QLatin1String("\"KWin\""))
        && run(QStringLiteral("kwin_x11"), {QStringLiteral("--version")}).contains(" 6.");
}

// A popup that the window manager minimizes has left the screen: the panel
// goes home unasked, and the activation stays where the window manager put it.
void tst_X11Dismiss::minimizedByTheWindowManager()
{
    QFETCH(bool, otherActivated);
    Host host = showMenu();
    QVERIFY(host);
    // Mutter offers no minimize for a window typed as a menu, and leaves it be.
    if (!xprop(host->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
             .contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")))
        QSKIP("the window manager offers no minimize for the popup");
    QStringList commands{QStringLiteral("windowminimize"), hex(host->winId())};
    if (otherActivated)
        commands << QStringLiteral("windowactivate") << hex(otherWindow);
    xdotool(commands);
    QTRY_VERIFY(hidden());
    // KWin 6 moves the activation to the form as it minimizes the popup, at
    // times before the server has the popup minimized: then it is asked, and
    // the popup ends as by any request, before the minimize: its host, not
    // minimized, is kept. A minimized one is let go.
    if (calls == 1 && underKWin6()) {
        qWarning("KWin 6: the minimize was asked, as the activation moved first");
        calls = 0;
        QVERIFY(!host || !host->isMinimized());
    } else {
        QTRY_VERIFY(!host);
    }
    QCOMPARE(calls, 0);
    if (otherActivated) {
        QTRY_COMPARE(activeWindow(), otherWindow);
        QTest::qWait(300); // a refocus would come within this
        QCOMPARE(activeWindow(), otherWindow);
    }
    // Back to the form, which openbox minimizes along with its transient.
    xdotool({QStringLiteral("windowactivate"), hex(form->winId())});
    QTRY_VERIFY(formActive() && !form->isMinimized());
    QVERIFY(showMenu());
    clickForm();
    QTRY_VERIFY(hidden());
    QCOMPARE(calls, 1);
}

void tst_X11Dismiss::manyShowsAndHidesKeepTheFullPopup()
{
    // The popup as the screen shows it, once that is all the host paints: a
    // compositing window manager puts it on the screen some frames after Qt
    // has it exposed, over a background that may be dark.
    auto popupImage = [&](const Host &host) {
        if (!host)
            return QImage();
        const QRect where = geometry(host->winId());
        const QImage painted = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage image;
        return QTest::qWaitFor([&] {
            image = screenshot().copy(where).convertToFormat(QImage::Format_RGB32);
            return image == painted;
        })
            ? image
            : QImage();
    };
    // Qt's Fusion style draws a slider's tick marks in its highlight colour
    // only while it makes the groove's cached picture, on the first paint of
    // a slider of that size: the reference is the second popup, not the first.
    QVERIFY(showMenu());
    clickForm();
    QTRY_VERIFY(hidden());
    Host host = showMenu();
    QVERIFY(host);
    const QImage reference = popupImage(host);
    QVERIFY(!reference.isNull());
    clickForm();
    QTRY_VERIFY(hidden());
    // One window serves them all: the host is kept for the next popup.
    const WId window = host->winId();
    for (int i = 0; i < 20; ++i) {
        const Host again = showMenu();
        QVERIFY(again);
        QCOMPARE(again->winId(), window);
        clickForm();
        QTRY_VERIFY(hidden());
    }
    QCOMPARE(calls, 22);
    host = showMenu();
    QVERIFY(host);
    QTRY_COMPARE(popupImage(host), reference);
    // Popped up again in the same pass of the event loop, before the window
    // manager has the window unmapped: a new host, on the screen in full.
    for (int i = 0; i < 10; ++i) {
        const QPoint at = panel->rootPanel()->pos();
        panel->hide();
        QVERIFY(panel->Popup(at));
        const Host atOnce = panel->rootPanel();
        const int asked = calls;
        QVERIFY(atOnce);
        QTRY_VERIFY(!atOnce || atOnce->isActiveWindow());
        QTRY_VERIFY(!atOnce || popupImage(atOnce) == reference);
        QVERIFY2(atOnce,
                 qPrintable(QStringLiteral("quick popup %1 ended, %2 asked; the form %3 active")
                                .arg(i + 1)
                                .arg(calls - asked)
                                .arg(form->isActiveWindow() ? QStringLiteral("is") : QStringLiteral("is not"))));
    }
    clickForm();
    QTRY_VERIFY(hidden());
}

QTEST_MAIN(tst_X11Dismiss)
#include "tst_x11_dismiss.moc"
