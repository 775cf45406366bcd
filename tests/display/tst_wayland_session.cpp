// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// scripts/waysession works: a native Wayland window is where the compositor
// shows it, and the session's clicks and keys reach its widgets.
#include "wltools.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class TstWaylandSession : public QObject
{
    Q_OBJECT

    const QColor background{0x20, 0xa0, 0x60};
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Push"), &window);
    QRect frame;

    QPoint centreOf(QWidget *widget) const { return frame.topLeft() + widget->mapTo(&window, widget->rect().center()); }

private slots:
    void initTestCase()
    {
        QVERIFY(wltools::onWayland());
        window.setWindowTitle(QStringLiteral("tst_wayland_session window"));
        support::fill(&window, background);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(edit);
        layout->addWidget(button);
        window.resize(320, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] {
            // Mutter has no tree to ask: the window is where its colour is.
            frame = wltools::onMutter() ? wltools::colourRect(background) : input::toplevel(window.windowTitle());
            return frame.size() == window.size();
        }));
    }

    void clickReachesButton()
    {
        QSignalSpy clicked(button, &QPushButton::clicked);
        QVERIFY(input::hover(centreOf(button), button));
        input::click(centreOf(button));
        QTRY_COMPARE(clicked.count(), 1);
    }

    void typedTextReachesLineEdit()
    {
        QVERIFY(input::hover(centreOf(edit), edit));
        input::click(centreOf(edit));
        QTRY_VERIFY(edit->hasFocus());
        input::type(QStringLiteral("Hello, Wayland"));
        QTRY_COMPARE(edit->text(), QStringLiteral("Hello, Wayland"));
    }

    void screenshotShowsWindowWhereItIs()
    {
        const QImage shot = input::screenshot();
        QVERIFY(shot.rect().contains(frame.adjusted(-1, -1, 1, 1)));
        // Inside the window's margin at two opposite corners, and just outside it.
        QCOMPARE(shot.pixelColor(frame.topLeft() + QPoint(2, 2)), background);
        QCOMPARE(shot.pixelColor(frame.bottomRight() - QPoint(2, 2)), background);
        QVERIFY(shot.pixelColor(frame.topLeft() - QPoint(1, 1)) != background);
        QVERIFY(shot.pixelColor(frame.bottomRight() + QPoint(1, 1)) != background);
    }
};

QTEST_MAIN(TstWaylandSession)
#include "tst_wayland_session.moc"
