// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The popup as a native Wayland client: a headless compositor, real input from the
// seat's virtual devices, what the compositor shows read back from its
// screenshots and tree. VEX_WAYLAND_REPEAT repeats the refusal and
// other-client cases.
#include "VexPopupPanel.h"
#include "wltools.h"
#include "knownfaults.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QThread>
#include <QToolButton>
#include <QWidgetAction>

#include <cstdio>

using namespace wltools;

namespace {

const QColor marker(255, 0, 255);
// Under Mutter, which has no tree to ask, the form and the other client are
// found by these colours too.
const QColor formMarker(0, 255, 255);
const QColor otherColour(255, 255, 0);

// A form with a button that pops the panel below itself, a target button, a
// marker-coloured corner, and a panel holding a line edit, a calendar and a
// marker-coloured corner of its own by which the popup is found in a
// screenshot.
struct Form : QWidget
{
    QPushButton *show = new QPushButton(QStringLiteral("Show"), this);
    QPushButton *target = new QPushButton(QStringLiteral("Target"), this);
    QLineEdit *field = new QLineEdit(this); // beside the button, above the popup
    TVexPopupPanel *panel = new TVexPopupPanel(this);
    QWidget *corner = colouredChild(panel, marker, QRect(0, 0, 24, 24));
    QLineEdit *edit = new QLineEdit(panel);
    QCalendarWidget *calendar = new QCalendarWidget(panel);
    QPushButton *picker = new QPushButton(QStringLiteral("..."), panel);
    QPushButton *ask = new QPushButton(QStringLiteral("Ask"), panel);
    TVexPopupPanel *inner = new TVexPopupPanel(panel); // a popup inside the popup
    int targetClicks = 0;

    Form()
    {
        setWindowTitle(QStringLiteral("popup-form"));
        resize(440, 120);
        show->setGeometry(10, 10, 100, 30);
        target->setGeometry(330, 60, 100, 30); // beside the popup
        field->setGeometry(120, 10, 200, 24);
        panel->resize(300, 292);
        colouredChild(this, formMarker, QRect(0, 0, 8, 8));
        edit->setGeometry(30, 4, 200, 24);
        calendar->setGeometry(4, 34, 290, 220);
        picker->setGeometry(240, 4, 40, 24);
        ask->setGeometry(4, 260, 80, 28);
        inner->setObjectName(QStringLiteral("inner"));
        inner->resize(80, 60);
        connect(picker, &QPushButton::clicked, inner,
                [this] { inner->Popup(picker->mapToGlobal(QPoint(picker->width(), 0))); });
        connect(show, &QPushButton::clicked, panel,
                [this] { panel->Popup(show->mapToGlobal(QPoint(0, show->height()))); });
        connect(target, &QPushButton::clicked, this, [this] { ++targetClicks; });
    }
};

QRect markerRect()
{
    return colourRect(marker);
}

int repeats()
{
    return qMax(1, qEnvironmentVariableIntValue("VEX_WAYLAND_REPEAT"));
}

// The other application, which tells on its output when the pointer enters
// it and of every press it gets.
struct OtherClient : QWidget
{
    static void tell(const char *what)
    {
        std::puts(what);
        std::fflush(stdout);
    }
    void enterEvent(QEnterEvent *) override { tell("enter"); }
    void mousePressEvent(QMouseEvent *) override { tell("press"); }
};

} // namespace

class tst_WaylandPopup : public QObject
{
    Q_OBJECT

    Form *form = nullptr;
    QProcess other;
    int asked = 0;
    bool refuse = false;

    QRect formRect()
    {
        if (!onMutter())
            return toplevel(QStringLiteral("popup-form"));
        const QRect corner = colourRect(formMarker);
        return corner.isNull() ? corner : QRect(corner.topLeft(), form->size());
    }
    static QRect otherRect() { return onMutter() ? colourRect(otherColour) : toplevel(QStringLiteral("other-client")); }
    // Where a point of a widget is on the output: the form from sway's tree, the
    // popup (not in the tree) from its marker, inside the 1-pixel frame.
    QPoint onScreen(QWidget *w, QPoint at)
    {
        QWidget *window = w->window();
        const QPoint origin = window == form ? formRect().topLeft() : markerRect().topLeft() - QPoint(1, 1);
        return origin + w->mapTo(window, at);
    }
    QPoint centreOf(QWidget *w) { return onScreen(w, w->rect().center()); }
    bool home() { return !form->panel->rootPanel() && form->panel->isHidden(); }
    // The form active again by a click, after another client may have taken
    // the keys: a compositor may keep them with the form (in one slow run under
    // sway the form stayed active after the other client had its click). Only
    // once Qt has seen the form lose them, if it does: Qt's Wayland backend
    // takes a keyboard leave for a deactivation one round trip later, and an
    // enter that comes before then is lost (focusWindow() stays null while the
    // form has the keys; seen under sway in slow runs).
    bool clickFormActive()
    {
        (void)QTest::qWaitFor([&] { return !form->isActiveWindow(); }, 500);
        click(centreOf(form->target));
        return QTest::qWaitFor([&] { return form->isActiveWindow(); });
    }
    // A click that ends the popup, let go as a person's is, a moment after
    // the press: Mutter 48 loses a release that comes at once (4 of 6 such
    // clicks never reached the form's button, none of 6 held for 150 ms).
    static void clickEndingThePopup(QPoint at)
    {
        moveTo(at);
        if (onKWin())
            return clickHere(); // KWin 6 takes a click only in one fake-input call
        press();
        QTest::qWait(150);
        release();
    }
    // A real click on the button; the popup is up once the compositor shows it.
    bool showPopup()
    {
        if (!hover(centreOf(form->show), form->show))
            return false;
        clickHere();
        return QTest::qWaitFor([&] { return form->panel->rootPanel() && !markerRect().isEmpty(); });
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void placedBelowTheButton();
    void keptOnTheOutputAtItsEdge();
    void poppedUpAgainAtOnce();
    void awayFromTheFormItTouchesIt();
    void typingReachesAChild();
    void keysBackOnTheFormAfterThePopup_data();
    void keysBackOnTheFormAfterThePopup();
    void pressOnTheForm_data();
    void pressOnTheForm();
    void otherClientTakesItWithoutAsking_data();
    void otherClientTakesItWithoutAsking();
    void escapeOnTheHost();
    void calendarMenuInsideThePopup();
    void popupInsideThePopup();
    void dialogFromInsideOutlivesThePopup();
    void formClosedByTheCompositor();
    void refusedBeforeAnyInput();
    void quitWhilePoppedUp();
};

void tst_WaylandPopup::initTestCase()
{
    if (!onWayland())
        QSKIP("needs a Wayland compositor: run through scripts/waysession");
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other-client")});
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY(!otherRect().isNull());
    form = new Form;
    form->panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++asked;
        Accept = !refuse;
    });
    form->QWidget::show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Mutter places new windows where they do not overlap, and cannot be told
    // to move them.
    if (onMutter()) {
        QTRY_VERIFY(!formRect().isNull());
        QVERIFY(!formRect().intersects(otherRect()));
        return;
    }
    // Side by side, so that each can be clicked.
    QTRY_VERIFY(placeToplevel(QStringLiteral("popup-form"), {100, 100}));
    QTRY_VERIFY(placeToplevel(QStringLiteral("other-client"), {800, 100}));
    QTRY_COMPARE(formRect().topLeft(), QPoint(100, 100));
    QTRY_COMPARE(toplevel(QStringLiteral("other-client")).topLeft(), QPoint(800, 100));
    // Without a popup, the other application gets its clicks, and tells.
    QByteArray told;
    moveTo(toplevel(QStringLiteral("other-client")).center());
    QTRY_VERIFY((told += other.readAllStandardOutput()).contains("enter"));
    clickHere();
    QTRY_VERIFY((told += other.readAllStandardOutput()).contains("press"));
    QVERIFY(clickFormActive());
}

void tst_WaylandPopup::init()
{
    asked = 0;
    refuse = false;
    form->targetClicks = 0;
    QTRY_VERIFY(home());
    // What the compositor shows may lag behind Qt: a popup of the last case
    // still on the screen would be taken for this case's.
    QTRY_VERIFY(markerRect().isEmpty());
    // A case may leave the panel another size.
    form->panel->resize(300, 292);
    // KWin 5.27 gives the keyboard back to the form only at the next key after a
    // popup that had it (keysBackOnTheFormAfterThePopup): once its late leave
    // has come, a key that types nothing.
    if (!knownfaults::why("late-keyboard").isEmpty()) {
        QTest::qWait(300);
        if (QGuiApplication::focusWindow() != form->windowHandle()) {
            key(QStringLiteral("Shift_L"));
            QTRY_COMPARE(QGuiApplication::focusWindow(), form->windowHandle());
        }
    }
}

// A failed case may leave the popup up: the next one starts at home all the same.
void tst_WaylandPopup::cleanup()
{
    if (QTest::currentTestFailed() && form && !home()) {
        form->panel->hide();
        QTRY_VERIFY(home());
    }
}

void tst_WaylandPopup::cleanupTestCase()
{
    delete form;
    other.terminate();
    other.waitForFinished();
}

void tst_WaylandPopup::placedBelowTheButton()
{
    QVERIFY(showPopup());
    // The panel's corner sits inside the 1-pixel frame.
    QCOMPARE(markerRect().topLeft() - QPoint(1, 1), onScreen(form->show, QPoint(0, form->show->height())));
    QCOMPARE(markerRect().size(), form->corner->size());
    form->panel->hide();
    QTRY_VERIFY(markerRect().isEmpty());
    QCOMPARE(asked, 0);
}

void tst_WaylandPopup::keptOnTheOutputAtItsEdge()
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

// Hidden while Qt still waits for the round trip that follows the keyboard's
// move to it, and popped up again at once: the panel and a QMenu fare alike.
// Shown here on purpose by letting the compositor's events pile up and
// taking them in one go.
void tst_WaylandPopup::poppedUpAgainAtOnce()
{
    QMenu qmenu(form);
    auto *action = new QWidgetAction(&qmenu);
    action->setDefaultWidget(colouredChild(nullptr, marker, QRect(0, 0, 24, 24)));
    qmenu.addAction(action);
    const QPoint below = form->show->mapToGlobal(QPoint(0, form->show->height()));
    // Whether the second popup stays up.
    auto again = [&](bool menu) {
        auto open = [&] { return menu ? (qmenu.popup(below), true) : form->panel->Popup(below); };
        auto close = [&] { menu ? qmenu.hide() : form->panel->hide(); };
        const int clicks = form->targetClicks;
        if (!clickFormActive() || !QTest::qWaitFor([&] { return form->targetClicks > clicks; }) || !open())
            return false; // the input it opens in answer to
        QThread::msleep(300);
        QCoreApplication::processEvents();
        close();
        open();
        QTest::qWait(300);
        const bool up = menu ? qmenu.isVisible() : !home();
        if (up && !QTest::qWaitFor([] { return !markerRect().isEmpty(); }))
            return false;
        close();
        return QTest::qWaitFor([] { return markerRect().isEmpty(); }) && up;
    };
    // On the popups of one program, by turns: which is hit first varies.
    int panelClosed = 0, menuClosed = 0;
    for (int popup = 1; popup <= 5; ++popup) {
        menuClosed += !again(true);
        panelClosed += !again(false);
    }
    QCOMPARE(asked, 0);
    const QString tally =
        QStringLiteral("closed at once: the panel %1 of 5, a QMenu %2 of 5").arg(panelClosed).arg(menuClosed);
    qInfo("%s", qPrintable(tally));
    QVERIFY2(!panelClosed || menuClosed, qPrintable(tally));
    if (panelClosed)
        VEX_KNOWN_SKIP("focus-round-trip");
    QVERIFY2(!panelClosed, qPrintable(tally));
}

// Where a popup neither overlaps nor touches its form, it is moved the least
// way to touch it (Mutter ends such a popup at once), said once per panel.
void tst_WaylandPopup::awayFromTheFormItTouchesIt()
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

void tst_WaylandPopup::typingReachesAChild()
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

void tst_WaylandPopup::keysBackOnTheFormAfterThePopup_data()
{
    QTest::addColumn<bool>("typedIntoThePopup");
    QTest::addColumn<bool>("byPress");
    QTest::newRow("the program hides it") << false << false;
    QTest::newRow("the program hides it, after typing into it") << true << false;
    QTest::newRow("a press on the field, after typing into the popup") << true << true;
}

// After the popup the form has the keyboard again: focusWindow() is the form,
// and keys reach the widget that had the focus before.
void tst_WaylandPopup::keysBackOnTheFormAfterThePopup()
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

void tst_WaylandPopup::pressOnTheForm_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::newRow("granted") << false;
    QTest::newRow("refused") << true;
}

// Asked once; granted, the click reaches what was clicked; refused, nothing.
void tst_WaylandPopup::pressOnTheForm()
{
    QFETCH(bool, refusing);
    for (int run = 0; run < repeats(); ++run) {
        asked = 0;
        form->targetClicks = 0;
        QVERIFY(showPopup());
        refuse = refusing;
        clickEndingThePopup(centreOf(form->target));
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

void tst_WaylandPopup::otherClientTakesItWithoutAsking_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("a click on it") << true;
    QTest::newRow("the compositor focuses it") << false;
}

void tst_WaylandPopup::otherClientTakesItWithoutAsking()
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

void tst_WaylandPopup::escapeOnTheHost()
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

void tst_WaylandPopup::calendarMenuInsideThePopup()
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
// what was pressed.
void tst_WaylandPopup::popupInsideThePopup()
{
    QStringList order;
    form->inner->SetOnBeforeHide([&](QObject *, bool &) { order << QStringLiteral("inner"); });
    form->panel->SetOnBeforeHide([&](QObject *, bool &) { order << QStringLiteral("outer"); });
    QVERIFY(showPopup());
    QVERIFY(hover(centreOf(form->picker), form->picker));
    clickHere();
    QTRY_VERIFY(form->inner->rootPanel());
    QTest::qWait(200);
    QVERIFY(form->panel->rootPanel());
    QVERIFY(order.isEmpty());
    QCOMPARE(form->inner->rootPanel()->outerPopup(), form->panel->rootPanel());
    clickEndingThePopup(centreOf(form->target));
    QTRY_VERIFY(home());
    QVERIFY(!form->inner->rootPanel());
    QCOMPARE(order, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
    QTRY_COMPARE(form->targetClicks, 1);
    form->panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++asked;
        Accept = !refuse;
    });
}

// The compositor closes the form (as its close button would): with the
// application going on, nothing of the popup is left, and nobody is asked.
// Qt closes its popups when a modal window opens, so the panel goes home
// unasked; the dialog, though its parent is inside the panel, stays.
void tst_WaylandPopup::dialogFromInsideOutlivesThePopup()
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

void tst_WaylandPopup::formClosedByTheCompositor()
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

void tst_WaylandPopup::refusedBeforeAnyInput()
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

void tst_WaylandPopup::quitWhilePoppedUp()
{
    QVERIFY(showPopup());
    refuse = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(home());
    QCOMPARE(asked, 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--other-client"))) {
        OtherClient other;
        other.setWindowTitle(QStringLiteral("other-client"));
        other.resize(200, 150);
        QPalette pal = other.palette();
        pal.setColor(QPalette::Window, otherColour);
        other.setPalette(pal);
        other.show();
        return app.exec();
    }
    if (app.arguments().contains(QStringLiteral("--pop-up-without-input"))) {
        QWidget form;
        auto *panel = new TVexPopupPanel(&form);
        panel->setObjectName(QStringLiteral("Early"));
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 2;
        // Refused, not shown where the compositor likes.
        return panel->Popup({10, 10}) || panel->rootPanel() ? 1 : 0;
    }
    tst_WaylandPopup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_popup.moc"
