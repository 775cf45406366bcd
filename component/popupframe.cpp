// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "popupframe_p.h"

#include <QPainter>

PopupFrame::PopupFrame(QWidget *host)
    : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Wide enough for the drawn line at any scale from 1 up (2 device pixels at
// 1.5 are 1.33 logical ones).
void PopupFrame::fit(const QRect &r)
{
    setGeometry(r);
    setMask(QRegion(rect()) - QRegion(rect().adjusted(2, 2, -2, -2)));
}

void PopupFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const int t = qMax(1, qRound(dpr));
    // What Qt makes the window's size in device pixels.
    const int w = qRound(width() * dpr), h = qRound(height() * dpr);
    p.scale(1 / dpr, 1 / dpr);
    const QColor c = palette().color(QPalette::WindowText);
    p.fillRect(0, 0, w, t, c);
    p.fillRect(0, h - t, w, t, c);
    p.fillRect(0, t, t, h - 2 * t, c);
    p.fillRect(w - t, t, t, h - 2 * t, c);
}
