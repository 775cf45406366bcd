// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Real input on whichever display server the test runs on: XTEST on X11
// (xtools), the compositor's own virtual or fake devices on Wayland
// (wltools). Points are in the display server's coordinates.
#pragma once

#include "wltools.h"
#include "xtools.h"

#include <QProcess>

#include <memory>

namespace input {

inline void moveTo(QPoint at)
{
    if (xtools::onX11())
        xtools::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    else
        wltools::moveTo(at);
}

//! A click where the pointer is.
inline void clickHere(int button = 1)
{
    if (xtools::onX11())
        xtools::xdotool({QStringLiteral("click"), QString::number(button)});
    else
        wltools::clickHere(button);
}

//! A button held down until the returned handle goes. KWin 6 takes a fake
//! release only from the connection that pressed, and lets the press go with
//! that connection: the handle is that connection. KWin 5 keeps the press
//! past it, and takes the release from any.
inline std::shared_ptr<void> hold(int button = 1)
{
    if (xtools::onX11()) {
        xtools::xdotool({QStringLiteral("mousedown"), QString::number(button)});
        return std::shared_ptr<void>(nullptr, [button](void *) {
            xtools::xdotool({QStringLiteral("mouseup"), QString::number(button)});
        });
    }
    if (wltools::onKWin()) {
        auto held = std::make_shared<QProcess>();
        held->start(QString::fromLocal8Bit(qgetenv("VEX_KWIN_INPUT")),
                    {QStringLiteral("press"), QString::number(button), QStringLiteral("hold")});
        held->waitForReadyRead(5000); // "holding": KWin has the press
        return std::shared_ptr<void>(held.get(), [held, button](void *) {
            held->kill();
            held->waitForFinished();
            wltools::release(button);
        });
    }
    wltools::press(button);
    return std::shared_ptr<void>(nullptr, [button](void *) { wltools::release(button); });
}

inline void type(const QString &text)
{
    if (xtools::onX11())
        xtools::xdotool({QStringLiteral("type"), text});
    else
        wltools::type(text);
}

//! Presses and releases the key of an XKB keysym name: Escape, Return...
inline void key(const QString &name)
{
    if (xtools::onX11())
        xtools::key(name);
    else
        wltools::key(name);
}

} // namespace input
