// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Where a popup goes on screens of several scales: pure geometry, on screens
// given as values, so that it can be computed and tested without a window.
#pragma once

#include <QList>
#include <QRect>

#include <climits>

class QScreen;

namespace placement {

struct Screen
{
    QRect geometry; // logical, as QScreen::geometry()
    QRect available; // logical, as QScreen::availableGeometry()
    qreal scale = 1; // QScreen::devicePixelRatio()
};

// The application's screens, in QGuiApplication::screens()'s order.
QList<Screen> screens();

// The index of the screen holding p, else of the nearest one.
int screenNearest(const QList<Screen> &screens, QPoint p);

struct Host
{
    int screen; // the index of the screen to make the host on
    QRect geometry; // its logical geometry there
};

// The host for a popup of a logical size whose top-left is P: its top-left
// device pixel is P's on P's screen, and it is made at the scale of the
// screen that will hold it.
Host placeHost(const QList<Screen> &screens, QPoint P, QSize size);

// As Qt's menus keep themselves on screen: inside the available area of the
// screen holding r's top-left, shifted left at the right edge and up at the
// bottom, then clamped to the left and top; right to left, mirrored (the
// top-right's screen, shifted right at the left edge, clamped to the right).
// With an anchor's top edge given as above, a popup that has no room below
// but room above it flips there.
QRect keptOnScreen(const QList<Screen> &screens, QRect r, Qt::LayoutDirection direction, int above = INT_MIN);

// r moved by the least distance to touch parent: to overlap it, or to share a
// stretch of an edge with it, which xdg-shell requires of a popup.
QRect touching(QRect r, const QRect &parent);

} // namespace placement
