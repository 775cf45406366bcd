// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The host's frame.
#pragma once

#include <QWidget>

// A 1-pixel line at a fractional scale covers a fractional number of device
// pixels, and rounding makes the top and left sides thicker than the others.
// The frame is drawn in device pixels instead: the same whole number on every
// side, one per whole step of scale, as Qt's own menus have it. Children
// paint over their parent, so the frame is a masked sibling kept on top of
// the panel.
class PopupFrame : public QWidget
{
public:
    explicit PopupFrame(QWidget *host);

    // Covers r, the host's rectangle; the panel shows through inside the line.
    void fit(const QRect &r);

protected:
    void paintEvent(QPaintEvent *) override;
};
