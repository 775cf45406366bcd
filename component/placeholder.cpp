// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The panel at rest in a form editor: visible, with a placeholder under its
// children.
#include "popuppanel_p.h"

#include <QPainter>

bool TVexCustomPopupPanel::designMode() const
{
    return d->FDesigning;
}

void TVexCustomPopupPanel::setDesignMode(bool on)
{
    if (d->FDesigning == on)
        return;
    d->FDesigning = on;
    setVisible(on);
    update();
}

// Halves toward minus infinity, so that text wider than the panel is cut off
// evenly on both sides.
static int halfDown(int v)
{
    return v / 2 - (v % 2 < 0);
}

void TVexCustomPopupPanel::paintEvent(QPaintEvent *)
{
    if (!d->FDesigning)
        return;
    QPainter p(this);
    const QRect R = rect();
    // Fusion's grey nearest to that of inactive window borders, and unlike the
    // window colour it stands out from the form.
    const QColor fill = palette().color(QPalette::Midlight);
    p.fillRect(R, fill);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(R.adjusted(0, 0, -1, -1));

    const QString text = tr("Place control here");
    const QFontMetrics fm = fontMetrics();
    p.setPen(palette().color(QPalette::WindowText));
    // The text's cell is filled too, so that the frame never runs through it.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(fill);
    p.drawText(halfDown(R.width() - fm.horizontalAdvance(text)), halfDown(R.height() - fm.height()) + fm.ascent(),
               text);
}
