// The drop shadow under KWin on Wayland, which KWin draws from what Plasma's
// Breeze style hands it for the popup (run with QT_STYLE_OVERRIDE=breeze).
#include "VexPopupPanel.h"
#include "wltools.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyle>

using namespace wltools;

class tst_WaylandShadow : public QObject
{
    Q_OBJECT

private slots:
    void shadowBesideTheRightAndBottomEdges();
};

void tst_WaylandShadow::shadowBesideTheRightAndBottomEdges()
{
    if (!onKWin())
        QSKIP("needs KWin: run through scripts/waysession --compositor kwin");
    if (QApplication::style()->name() != QLatin1String("breeze"))
        QSKIP("needs Breeze for Qt 6 (QT_STYLE_OVERRIDE=breeze)");
    // Something to cast the shadow on: KWin's bare output is black.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setWindowTitle(QStringLiteral("backdrop"));
    backdrop.setPalette(QPalette(QColor(128, 128, 128)));
    backdrop.setAutoFillBackground(true);
    backdrop.resize(QGuiApplication::primaryScreen()->size());
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    QTRY_VERIFY(placeToplevel(QStringLiteral("backdrop"), {0, 0}));

    QWidget form;
    form.setWindowTitle(QStringLiteral("shadow-form"));
    form.resize(300, 80);
    auto *button = new QPushButton(QStringLiteral("Show"), &form);
    button->setGeometry(10, 10, 100, 30);
    auto *panel = new TVexPopupPanel(&form);
    panel->resize(300, 200);
    // By the colour of a child that fills it the popup is found on the screen.
    const QColor marker(255, 0, 255);
    auto *fill = new QWidget(panel);
    fill->setGeometry(panel->rect());
    QPalette palette = fill->palette();
    palette.setColor(QPalette::Window, marker);
    fill->setPalette(palette);
    fill->setAutoFillBackground(true);
    QObject::connect(button, &QPushButton::clicked, panel, [=] { panel->Popup(button->mapToGlobal(QPoint(0, button->height()))); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(placeToplevel(QStringLiteral("shadow-form"), {200, 200}));
    QTRY_COMPARE(toplevel(QStringLiteral("shadow-form")).topLeft(), QPoint(200, 200));
    const QRect formRect = toplevel(QStringLiteral("shadow-form"));
    // KWin's software compositing draws no shadow, not even its decoration's
    // beside the form: then there is nothing to measure.
    {
        const QImage shot = screenshot();
        const int y = formRect.center().y();
        if (qGray(shot.pixel(formRect.left() - 8, y)) + 3 > qGray(shot.pixel(formRect.left() - 60, y)))
            QSKIP("KWin draws no shadows here (its software compositing)");
    }
    QVERIFY(hover(formRect.topLeft() + button->geometry().center(), button));
    clickHere();
    QTRY_VERIFY(panel->rootPanel());
    QRect popup;
    if (!QTest::qWaitFor([&] { return (popup = colourRect(marker)).width() > 200; }))
        screenshot().save(QDir::current().filePath(QStringLiteral("wayland-shadow-failed.png")));
    QVERIFY(popup.width() > 200);
    popup.adjust(-1, -1, 1, 1); // the frame

    // Darker next to an edge than a few dozen pixels further out.
    auto shaded = [](const QImage &shot, QPoint near, QPoint far) {
        return qGray(shot.pixel(near)) + 10 < qGray(shot.pixel(far));
    };
    QImage shot;
    const QPoint mid = popup.center();
    QTRY_VERIFY((shot = screenshot(), shaded(shot, {popup.right() + 3, mid.y()}, {popup.right() + 40, mid.y()})));
    QVERIFY(shaded(shot, {mid.x(), popup.bottom() + 3}, {mid.x(), popup.bottom() + 40}));
    shot.copy(popup.adjusted(-250, -150, 60, 60)).save(QDir::current().filePath(QStringLiteral("wayland-shadow.png")));
    panel->hide();
}

QTEST_MAIN(tst_WaylandShadow)
#include "tst_wayland_shadow.moc"
