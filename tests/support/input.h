// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Real input on whichever desktop the test runs on, and what it shows: the
// verbs a test uses, over this run's driver (driver.h). Points are in the
// display server's coordinates.
#pragma once

#include "driver.h"

#include <QWidget>
#include <QtTest>

namespace input {

inline void moveTo(QPoint global)
{
    support::driver().moveTo(global);
}
inline void press(int button = 1)
{
    support::driver().button(true, button);
}
inline void release(int button = 1)
{
    support::driver().button(false, button);
}
//! A click where the pointer is.
inline void clickHere(int button = 1)
{
    support::driver().clickHere(button);
}
inline void click(QPoint global, int button = 1)
{
    moveTo(global);
    clickHere(button);
}
//! A button held down until the returned handle goes. KWin 6 takes a fake
//! release only from the connection that pressed: the handle is that one.
inline std::shared_ptr<void> hold(int button = 1)
{
    return support::driver().hold(button);
}
//! A click as a person's: the button held a moment while the program runs.
inline void heldClick(QPoint global, int button = 1)
{
    moveTo(global);
    const auto held = hold(button);
    QTest::qWait(150);
}
//! Moves the pointer to \a global and waits until Qt has it over \a widget.
//! A compositor may list a newly mapped window at once, but put it on the
//! output only once the client has committed to its first configure: a
//! click before that lands on what was there before, and is lost.
inline bool hover(QPoint global, QWidget *widget)
{
    moveTo(global);
    return QTest::qWaitFor([widget] { return widget->underMouse(); });
}
inline bool takesTouch()
{
    return support::driver().takesTouch();
}
inline void tap(QPoint global)
{
    support::driver().tap(global);
}
inline void type(const QString &text)
{
    support::driver().type(text);
}
//! Presses and releases the key of an XKB keysym name: Escape, Return, Down...
inline void key(const QString &name)
{
    support::driver().key(name);
}
//! Holds the keys down in order and lets them go in reverse: Alt_L, Tab.
//! Not on KWin, whose fake input presses and releases a key at once.
inline void chord(const QStringList &names)
{
    support::driver().chord(names);
}
inline QImage screenshot()
{
    return support::driver().screenshot();
}

//! Where the compositor has the content of the first top-level whose app_id
//! (resource class) or title is \a name; null if there is none or the
//! compositor does not say (Mutter, and X11, where Qt knows). Popups are not
//! top-levels.
inline QRect toplevel(const QString &name)
{
    return support::driver().toplevel(name);
}
//! Moves the top-level titled \a title so that its content's top-left corner
//! is at \a at; whether there was one.
inline bool placeToplevel(const QString &title, QPoint at)
{
    return support::driver().placeToplevel(title, at);
}
//! The compositor activates the top-level titled \a title, as a task bar would.
inline bool focusToplevel(const QString &title)
{
    return support::driver().focusToplevel(title);
}
//! The compositor closes the top-level titled \a title, as its close button would.
inline bool closeToplevel(const QString &title)
{
    return support::driver().closeToplevel(title);
}

} // namespace input
