// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A window found on the screen by a colour that nothing else shows.
#pragma once

#include <QImage>
#include <QPalette>
#include <QWidget>

namespace support {

//! Paints all of \a w in \a colour, for a test to find on the screen.
inline void fill(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

//! A child of \a parent at \a at, filled with \a colour, for colourRect() to find.
inline QWidget *colouredChild(QWidget *parent, const QColor &colour, QRect at)
{
    auto *w = new QWidget(parent);
    w->setGeometry(at);
    w->setFixedSize(at.size()); // also in a layout
    fill(w, colour);
    return w;
}

//! The bounding box of \a colour in \a screenshot; null where it shows nowhere.
inline QRect colourRect(const QImage &screenshot, const QColor &colour)
{
    const QImage shot = screenshot.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    QRect found;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (line[x] == wanted)
                found |= QRect(x, y, 1, 1);
    }
    return found;
}

} // namespace support
