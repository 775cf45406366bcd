// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The drop shadow, as a compositing manager draws it for menu windows, and
// as KWin draws the one that Plasma's Breeze style hands it (run with
// QT_STYLE_OVERRIDE=breeze under KWin).
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

using namespace input;
using namespace xtools;

class tst_X11Shadow : public QObject
{
    Q_OBJECT

private slots:
    void shadowOutsideRightAndBottomEdgesOnly();
};

void tst_X11Shadow::shadowOutsideRightAndBottomEdgesOnly()
{
    if (!onX11())
        QSKIP("needs a real X server with a compositor: run through scripts/xsession --compositor");
    const bool breeze = qEnvironmentVariable("QT_STYLE_OVERRIDE") == QLatin1String("breeze");
    if (breeze && QApplication::style()->name() != QLatin1String("breeze"))
        QSKIP("Breeze for Qt 6 is not installed");
    // Something to cast the shadow on: picom 12 on paints the bare root black.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
    backdrop.setPalette(QPalette(QColor(128, 128, 128)));
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *panel = form.findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(popUpByClick(button, panel));
    const QRect host = geometry(panel->rootPanel()->winId());
    QTRY_COMPARE(geometry(panel->rootPanel()->winId()).size(), panel->size());

    // Darker next to an edge than a few dozen pixels further out.
    auto shaded = [](const QImage &shot, QPoint near, QPoint far) {
        return qGray(shot.pixel(near)) + 10 < qGray(shot.pixel(far));
    };
    const int midY = host.center().y(), midX = host.center().x();
    QImage shot;
    QTRY_VERIFY((shot = screenshot(), shaded(shot, {host.right() + 3, midY}, {host.right() + 40, midY})));
    QVERIFY(shaded(shot, {midX, host.bottom() + 3}, {midX, host.bottom() + 40}));

    shot.copy(host.adjusted(-300, -150, 60, 60)).save(QDir::current().filePath(QStringLiteral("x11-shadow.png")));
    // The main window gets none: above it is the same background as far away.
    // Under KWin its decoration has a shadow of its own.
    if (breeze)
        return;
    const QRect frame = form.frameGeometry();
    QCOMPARE(qGray(shot.pixel(frame.center().x(), frame.top() - 3)),
             qGray(shot.pixel(frame.center().x(), frame.top() - 40)));
    QCOMPARE(qGray(shot.pixel(frame.left() - 3, frame.center().y())),
             qGray(shot.pixel(frame.left() - 40, frame.center().y())));
}

QTEST_MAIN(tst_X11Shadow)
#include "tst_x11_shadow.moc"
