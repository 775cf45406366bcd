// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What the Wayland suites share: a form with the panel, another client, and
// the compositor's view of them. A headless compositor, real input from the
// seat's virtual devices, what the compositor shows read back from its
// screenshots and tree. VEX_WAYLAND_REPEAT repeats the refusal and
// other-client cases.
#pragma once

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

using namespace input;
using namespace wltools;

namespace wlfixture {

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
    int showClicks = 0;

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
        connect(show, &QPushButton::clicked, panel, [this] {
            ++showClicks;
            panel->Popup(show->mapToGlobal(QPoint(0, show->height())), show);
        });
        connect(target, &QPushButton::clicked, this, [this] { ++targetClicks; });
    }
};

inline QRect markerRect()
{
    return colourRect(marker);
}

inline int repeats()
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

} // namespace wlfixture

using namespace wlfixture;

// The exit status of a helper program the arguments ask for, or -1.
inline int runHelper(QApplication &app)
{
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
    return -1;
}

// The suites' base: its cases start with the popup at home and end there.
class WaylandFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initCase(); }
    void init() { initEach(); }
    void cleanup() { cleanupEach(); }
    void cleanupTestCase() { cleanupCase(); }

protected:
    Form *form = nullptr;
    QProcess other;
    int asked = 0;
    bool refuse = false;
    bool tapped = false;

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
    // Qt keeps a tapped widget as the one last under the mouse, and the
    // pointer's next move onto it enters nothing: the next case's pointer
    // leaves the form first, which forgets it.
    void tapOn(QPoint at)
    {
        tap(at);
        tapped = true;
    }
    // A click that ends the popup, let go as a person's is, a moment after
    // the press: Mutter 48 loses a release that comes at once.
    static void clickEndingThePopup(QPoint at)
    {
        moveTo(at);
        if (onKWin())
            return clickHere(); // KWin 6 takes a click only in one fake-input call
        press();
        QTest::qWait(150);
        release();
    }
    // A real click (or tap) on the button; the popup is up once the compositor shows it.
    bool showPopup(bool byTouch = false)
    {
        if (byTouch)
            tapOn(centreOf(form->show));
        else if (hover(centreOf(form->show), form->show))
            clickHere();
        else
            return false;
        return QTest::qWaitFor([&] { return form->panel->rootPanel() && !markerRect().isEmpty(); });
    }

    void initCase()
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

    void initEach()
    {
        asked = 0;
        refuse = false;
        form->targetClicks = 0;
        if (std::exchange(tapped, false)) {
            moveTo(centreOf(form->field)); // in, for a pointer that never was
            moveTo(otherRect().center());
            QTRY_VERIFY(!form->underMouse());
        }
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
    void cleanupEach()
    {
        if (QTest::currentTestFailed() && form && !home()) {
            form->panel->hide();
            QTRY_VERIFY(home());
        }
    }

    void cleanupCase()
    {
        delete form;
        other.terminate();
        other.waitForFinished();
    }
};

// The suite's program, which is also the other client (--other-client) and
// the program that pops up before any input (--pop-up-without-input).
#define VEX_WAYLAND_TEST_MAIN(Test)                                                                                    \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        if (const int helper = runHelper(app); helper >= 0)                                                            \
            return helper;                                                                                             \
        Test test;                                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
