// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "placement_p.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace placement {

// Qt keeps a screen's top-left at the same point in logical and in device
// pixels, and scales from there.
static QPoint toDevice(QPoint p, const Screen &s)
{
    const QPoint o = s.geometry.topLeft();
    return o + ((p - o) * s.scale);
}

static QPoint fromDevice(QPoint p, const Screen &s)
{
    const QPoint o = s.geometry.topLeft();
    return o + ((p - o) / s.scale);
}

static QRect deviceGeometry(const Screen &s)
{
    return QRect(s.geometry.topLeft(), s.geometry.size() * s.scale);
}

QList<Screen> screens()
{
    QList<Screen> all;
    for (const QScreen *s : QGuiApplication::screens())
        all.append({s->geometry(), s->availableGeometry(), s->devicePixelRatio()});
    return all;
}

int screenNearest(const QList<Screen> &screens, QPoint p)
{
    const auto at =
        std::find_if(screens.begin(), screens.end(), [p](const Screen &s) { return s.geometry.contains(p); });
    if (at != screens.end())
        return int(at - screens.begin());
    auto distance = [p](const Screen &s) {
        const QRect g = s.geometry;
        const QPoint inside(std::clamp(p.x(), g.left(), g.right()), std::clamp(p.y(), g.top(), g.bottom()));
        return (p - inside).manhattanLength();
    };
    return int(std::min_element(screens.begin(), screens.end(),
                                [&](const Screen &a, const Screen &b) { return distance(a) < distance(b); })
               - screens.begin());
}

// Qt's rule for the screen of a top-level window: the one under the centre of
// its rectangle in device pixels, the current one first; under none, the last
// one it touches.
static int screenHolding(const QList<Screen> &screens, const QRect &device, int current)
{
    const QPoint centre = device.center();
    if (deviceGeometry(screens[current]).contains(centre))
        return current;
    int fallback = current;
    for (int i = 0; i < screens.size(); ++i) {
        if (deviceGeometry(screens[i]).contains(centre))
            return i;
        if (deviceGeometry(screens[i]).intersects(device))
            fallback = i;
    }
    return fallback;
}

// A window shows at the scale of the screen Qt holds it on, and Qt moves one
// that reaches into a screen of another scale there, reading its device size
// at the new scale: a popup asked for on a screen at 2 that reached one at 1
// came out twice its size, the panel in its corner. So the host is made, at
// P's device pixel, with the panel's logical size at the scale of the screen
// that will hold it: P's screen while the popup's centre stays on it,
// otherwise the one the centre falls on.
Host placeHost(const QList<Screen> &screens, QPoint P, QSize size)
{
    const int home = screenNearest(screens, P);
    const QPoint at = toDevice(P, screens[home]);
    int holder = screenHolding(screens, QRect(at, size * screens[home].scale), home);
    // Where its centre crosses back at the other scale, neither screen keeps
    // it: left on P's, Qt moves it once and it shows at the wrong size.
    if (holder == home || screenHolding(screens, QRect(at, size * screens[holder].scale), holder) != holder)
        holder = home;
    return {holder, QRect(fromDevice(at, screens[holder]), size)};
}

QRect keptOnScreen(const QList<Screen> &screens, QRect r, Qt::LayoutDirection direction, int above)
{
    const bool rtl = direction == Qt::RightToLeft;
    const QRect area = screens[screenNearest(screens, rtl ? r.topRight() : r.topLeft())].available;
    if (r.bottom() > area.bottom() && above != INT_MIN && above - r.height() >= area.top())
        r.moveBottom(above - 1);
    if (rtl) {
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveRight(std::min(r.right(), area.right()));
    } else {
        r.moveRight(std::min(r.right(), area.right()));
        r.moveLeft(std::max(r.left(), area.left()));
    }
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    r.moveTop(std::max(r.top(), area.top()));
    return r;
}

// On one axis, the move that makes [a1, a2) overlap [b1, b2) by a pixel, and
// the one that makes them overlap or meet.
static int toOverlap(int a1, int a2, int b1, int b2)
{
    return a1 >= b2 ? b2 - 1 - a1 : a2 <= b1 ? b1 + 1 - a2 : 0;
}

static int toMeet(int a1, int a2, int b1, int b2)
{
    return a1 > b2 ? b2 - a1 : a2 < b1 ? b1 - a2 : 0;
}

QRect touching(QRect r, const QRect &parent)
{
    const int x1 = r.left(), x2 = r.right() + 1, y1 = r.top(), y2 = r.bottom() + 1;
    const int px1 = parent.left(), px2 = parent.right() + 1, py1 = parent.top(), py2 = parent.bottom() + 1;
    // Side by side (overlapping rows, meeting columns) or one above the other.
    const QPoint side(toMeet(x1, x2, px1, px2), toOverlap(y1, y2, py1, py2));
    const QPoint above(toOverlap(x1, x2, px1, px2), toMeet(y1, y2, py1, py2));
    auto length = [](QPoint d) { return qint64(d.x()) * d.x() + qint64(d.y()) * d.y(); };
    return r.translated(length(side) <= length(above) ? side : above);
}

} // namespace placement
