// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The seam between the tests and the desktop they drive: real input and what
// the display server shows, one implementation per desktop (XTEST on any X11
// window manager, sway, KWin, Mutter), chosen once per run by driver().
// Tests use it through input.h. Points are in the display server's
// coordinates.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <memory>

namespace support {

class Driver
{
public:
    virtual ~Driver() = default;

    virtual void moveTo(QPoint global) = 0;
    virtual void button(bool pressed, int button) = 0;
    virtual void clickHere(int n)
    {
        button(true, n);
        button(false, n);
    }
    //! The button held down until the returned handle goes.
    virtual std::shared_ptr<void> hold(int n)
    {
        button(true, n);
        return std::shared_ptr<void>(nullptr, [this, n](void *) { button(false, n); });
    }
    //! Whether tap() works: XTEST and wlroots have no virtual touch.
    virtual bool takesTouch() const { return false; }
    //! A finger down and up at \a global.
    virtual void tap(QPoint) {}
    virtual void type(const QString &text) = 0;
    //! Holds the keys of XKB keysym names down in order and lets them go in
    //! reverse: Alt_L, Tab.
    virtual void chord(const QStringList &names) = 0;
    virtual void key(const QString &name) { chord({name}); }
    //! The whole screen as it is shown; one pixel per layout unit at scale 1.
    virtual QImage screenshot() = 0;

    // What only a Wayland compositor has to be asked, since a Qt top-level
    // there does not know its place; Mutter answers none of it.
    virtual QRect toplevel(const QString &) { return {}; }
    virtual bool placeToplevel(const QString &, QPoint) { return false; }
    virtual bool focusToplevel(const QString &) { return false; }
    virtual bool closeToplevel(const QString &) { return false; }
};

//! This run's desktop: by the Qt platform, and on Wayland VEX_COMPOSITOR.
Driver &driver();

} // namespace support
