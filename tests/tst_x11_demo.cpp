// The demo form on a real X server with a window manager, driven by real input.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QPushButton>

using namespace xtools;

class tst_X11Demo : public QObject
{
    Q_OBJECT

    TForm1 *form = nullptr;
    TVexPopupPanel *panel = nullptr;
    QPushButton *button = nullptr;

    Host clickShowMenu() { return popUpByClick(button, panel); }

    void hide(const Host &host)
    {
        bool accept = true;
        if (host)
            host->DoHide(accept);
        QTRY_VERIFY(!panel->rootPanel());
        QTRY_COMPARE(activeWindow(), form->winId());
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { delete form; }
    void startsCentredWithItsClientSize();
    void clickDropsPanelBelowButton();
    void popupIsATransientWithoutTaskbarEntry();
    void popupStaysAboveMainWindow();
    void screenshotShowsTheControls();
    void calendarDayNamesFit();
};

void tst_X11Demo::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    panel = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    button = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(panel && button);
    QTRY_COMPARE(activeWindow(), form->winId());
}

void tst_X11Demo::startsCentredWithItsClientSize()
{
    const QRect client = geometry(form->winId());
    QCOMPARE(client.size(), QSize(279, 95));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(qAbs(client.center().x() - screen.center().x()) <= 1, qPrintable(QString::number(client.x())));
    QVERIFY2(qAbs(client.center().y() - screen.center().y()) <= 1, qPrintable(QString::number(client.y())));
    QVERIFY(!panel->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Показать меню"));
}

void tst_X11Demo::clickDropsPanelBelowButton()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    const QPoint buttonBottomLeft = geometry(form->winId()).topLeft() + button->geometry().bottomLeft() + QPoint(0, 1);
    QTRY_COMPARE(geometry(host->winId()), QRect(buttonBottomLeft, QSize(361, 369)));
    // Not decorated by the window manager: what it puts on the screen is the host alone.
    QCOMPARE(geometry(frameOf(host->winId())), geometry(host->winId()));
    QCOMPARE(QApplication::focusWidget(), panel);
    hide(host);
}

void tst_X11Demo::popupIsATransientWithoutTaskbarEntry()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    QCOMPARE(windows(host->winId(), QStringLiteral("WM_TRANSIENT_FOR")), QList<WId>{form->winId()});
    QVERIFY(xprop(host->winId(), QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")));
    // A window manager that knows drop-down menus only as unmanaged windows
    // takes it for a normal one, never a utility window, which KWin hides
    // while another application is active.
    const QString types = xprop(host->winId(), QStringLiteral("_NET_WM_WINDOW_TYPE"));
    QVERIFY2(types.contains(QLatin1String("= _NET_WM_WINDOW_TYPE_DROPDOWN_MENU, _NET_WM_WINDOW_TYPE_NORMAL")),
             qPrintable(types));
    QVERIFY2(!types.contains(QLatin1String("UTILITY")), qPrintable(types));
    QVERIFY(!xprop(form->winId(), QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("SKIP_TASKBAR")));
    hide(host);
}

void tst_X11Demo::popupStaysAboveMainWindow()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    auto hostAboveForm = [&] {
        const QList<WId> stacking = windows(0, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        return host && stacking.indexOf(host->winId()) > stacking.indexOf(form->winId()) && stacking.contains(form->winId());
    };
    QTRY_VERIFY(hostAboveForm());
    // A raise of the main window keeps its transient above it.
    xdotool({QStringLiteral("windowraise"), hex(form->winId())});
    QTest::qWait(200); // nothing to wait for: the window manager must not restack
    QVERIFY(hostAboveForm());
    hide(host);
}

void tst_X11Demo::screenshotShowsTheControls()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    const QRect onScreen = geometry(host->winId());
    QImage shot;
    auto labelHasText = [&] {
        shot = screenshot();
        const QRect label = panel->findChild<QLabel *>(QStringLiteral("Label1"))->geometry().translated(onScreen.topLeft() + QPoint(1, 1));
        int dark = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark > 300;
    };
    QTRY_VERIFY(labelHasText());
    QVERIFY(host);
    // The frame on all four edges, the window colour inside.
    const QColor frame = host->palette().color(QPalette::WindowText);
    for (QPoint p : {QPoint(0, 100), QPoint(200, 0), QPoint(360, 100), QPoint(200, 368)})
        QCOMPARE(shot.pixelColor(onScreen.topLeft() + p), frame);
    QCOMPARE(shot.pixelColor(onScreen.topLeft() + QPoint(5, 5)), host->palette().color(QPalette::Base));
    shot.copy(onScreen.adjusted(-20, -60, 20, 20)).save(QDir::current().filePath(QStringLiteral("x11-demo-popup.png")));
    hide(host);
}

// Each day name in the calendar's header row is as wide as its column allows
// without being cut short with an ellipsis.
void tst_X11Demo::calendarDayNamesFit()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    auto *view = panel->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    // The item delegate's text margin on each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int days = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex header = model->index(0, column);
        const QString name = header.data().toString();
        if (name.isEmpty())
            continue;
        const QVariant font = header.data(Qt::FontRole);
        const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view->font());
        QVERIFY2(fm.horizontalAdvance(name) + 2 * margin <= view->columnWidth(column),
                 qPrintable(QStringLiteral("%1 in %2 px").arg(name).arg(view->columnWidth(column))));
        ++days;
    }
    QCOMPARE(days, 7);
    hide(host);
}

QTEST_MAIN(tst_X11Demo)
#include "tst_x11_demo.moc"
