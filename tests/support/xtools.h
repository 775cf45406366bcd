// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The window manager's view, for tests on a real X server, and the driver
// of its input: XTEST (xdotool). Window state is read as other X clients see
// it (xprop, xwininfo), not from Qt.
#pragma once

#include "VexPopupPanel.h"
#include "colour.h"
#include "input.h"
#include "process.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

namespace xtools {

inline QString run(const QString &program, const QStringList &args)
{
    return QString::fromLocal8Bit(support::run(program, args));
}

//! Where a widget's centre is on the screen: on X11 Qt knows.
inline QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

inline QString hex(WId id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

inline void xdotool(const QStringList &args)
{
    run(QStringLiteral("xdotool"), args);
}

//! Input on any X11 window manager, through XTEST.
class X11 : public support::Driver
{
public:
    void moveTo(QPoint at) override
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    void button(bool pressed, int n) override
    {
        xdotool({pressed ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QString::number(n)});
    }
    void clickHere(int n) override { xdotool({QStringLiteral("click"), QString::number(n)}); }
    void type(const QString &text) override { xdotool({QStringLiteral("type"), text}); }
    void chord(const QStringList &names) override { xdotool({QStringLiteral("key"), names.join(QLatin1Char('+'))}); }
    QImage screenshot() override;
};

//! One property of a window (or of the root window for id 0), as xprop prints it.
inline QString xprop(WId id, const QString &name)
{
    QStringList args = id ? QStringList{QStringLiteral("-id"), hex(id)} : QStringList{QStringLiteral("-root")};
    return run(QStringLiteral("xprop"), args << name).trimmed();
}

//! The window ids a property lists, in order.
inline QList<WId> windows(WId id, const QString &name)
{
    QList<WId> ids;
    const auto matches = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(xprop(id, name));
    for (auto it = matches; it.hasNext();)
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

inline WId activeWindow()
{
    return windows(0, QStringLiteral("_NET_ACTIVE_WINDOW")).value(0);
}

//! Where the X server has the window: absolute position and size, as xwininfo reports.
inline QRect geometry(WId id)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(id)});
    auto value = [&](const char *label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

//! The screen as it is shown, through the X server (and the compositor, if any).
inline QImage X11::screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

//! The share of a rectangle of \a shot that is exactly \a colour.
inline double shareOf(const QImage &shot, const QRect &r, QColor colour)
{
    int same = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            same += shot.pixelColor(x, y) == colour;
    return double(same) / (r.width() * r.height());
}

//! Waits until a window just shown is active for Qt and the window manager,
//! and takes clicks: Mutter 48 loses a click that comes within some 50 ms of
//! a new window's activation (Qt gets the press and makes no mouse event of
//! it; 100 ms later it is taken), sooner than any user clicks.
inline bool waitUntilClickable(QWidget *window)
{
    if (!QTest::qWaitForWindowActive(window) || !QTest::qWaitFor([&] { return activeWindow() == window->winId(); }))
        return false;
    QTest::qWait(250);
    return true;
}

//! A host window is released by any dismissal: a test never holds it raw.
using Host = QPointer<TRootVexPopUpPanel>;

//! Clicks \a button and waits until \a panel's popup is shown, exposed and
//! active for Qt and for the window manager alike; null if it never is.
inline Host popUpByClick(QWidget *button, const TVexCustomPopupPanel *panel)
{
    input::click(centreOf(button));
    if (!QTest::qWaitFor([&] { return panel->rootPanel() && panel->rootPanel()->isActiveWindow(); }))
        return nullptr;
    const Host host = panel->rootPanel();
    if (!QTest::qWaitForWindowExposed(host)
        || !QTest::qWaitFor([&] { return host && activeWindow() == host->winId(); }))
        return nullptr;
    // As a user's next click would come: Mutter lists the popup active some
    // 100 ms before it takes a click on another window for a focus change
    // (seen on a session's first popup, where such a click was lost).
    QTest::qWait(150);
    return host;
}

//! The window that \a id is shown in: the window manager's frame around it, or
//! itself if it has none.
inline WId frameOf(WId id)
{
    const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
    const QRegularExpression root(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
    for (;;) {
        const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), hex(id)});
        const QString up = parent.match(tree).captured(1);
        if (up.isEmpty() || up == root.match(tree).captured(1))
            return id;
        id = up.toULongLong(nullptr, 16);
    }
}

inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace xtools
