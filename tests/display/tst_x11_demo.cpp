// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The demo form on a real X server with a window manager, driven by real input.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QPushButton>

using namespace input;
using namespace xtools;

// The size the form file lays the panel out at, as Designer shows it and a
// top-level window with its layout would take: the layout's size hint, and
// the height its wrapped text needs at that width.
static QSize laidOutSize(const QWidget *panel)
{
    const int width = panel->sizeHint().width();
    return QSize(width, panel->heightForWidth(width));
}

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
    void init()
    {
        // A case that failed with its popup up leaves it to none of the others.
        if (panel->rootPanel())
            panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
    }
    void cleanupTestCase() { delete form; }
    void startsCentredWithItsClientSize();
    void clickDropsPanelBelowButton();
    void buttonClosesItsPopup_data();
    void buttonClosesItsPopup();
    void popupIsATransientWithoutTaskbarEntry();
    void popupStaysAboveMainWindow();
    void screenshotShowsTheControls();
    void calendarDayNamesFit();
    void readsRightInEachFont_data();
    void readsRightInEachFont();
};

void tst_X11Demo::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    form = new TForm1;
    form->show();
    QVERIFY(waitUntilClickable(form));
    panel = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    button = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(panel && button);
    QTRY_COMPARE(activeWindow(), form->winId());
}

void tst_X11Demo::startsCentredWithItsClientSize()
{
    const QRect client = geometry(form->winId());
    // The form's own size: the panel is hidden and takes no room.
    QCOMPARE(client.size(), form->size());
    QCOMPARE(client.size(), TForm1::clientSize.expandedTo(form->minimumSizeHint()));
    QCOMPARE(client.size(), TForm1::clientSize); // the tests' font needs no more
    QVERIFY(client.height() < laidOutSize(panel).height());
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
    QTRY_COMPARE(geometry(host->winId()), QRect(buttonBottomLeft, laidOutSize(panel)));
    // Not decorated by the window manager: what it puts on the screen is the
    // host alone, and a window manager that states its frame's extents states none.
    QCOMPARE(geometry(frameOf(host->winId())), geometry(host->winId()));
    const QString extents = xprop(host->winId(), QStringLiteral("_NET_FRAME_EXTENTS"));
    if (extents.contains(QLatin1Char('=')))
        QCOMPARE(extents.section(QLatin1Char('='), 1).simplified(), QStringLiteral("0, 0, 0, 0"));
    QCOMPARE(QApplication::focusWidget(), panel);
    hide(host);
}

void tst_X11Demo::buttonClosesItsPopup_data()
{
    QTest::addColumn<bool>("grant");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

// The button that opened the popup closes it, as a menu button closes its
// menu, on every popup: the press asks once, and no click reaches the button
// to open it again. A menu button beside it in the same run is the yardstick.
void tst_X11Demo::buttonClosesItsPopup()
{
    QFETCH(bool, grant);
    int asked = 0;
    panel->SetOnBeforeHide([&](QObject *, bool &Accept) {
        ++asked;
        Accept = grant;
    });
    const auto noHandler = qScopeGuard([this] { panel->SetOnBeforeHide({}); });
    QSignalSpy clicked(button, &QPushButton::clicked);
    QWidget other;
    auto *menuButton = new QPushButton(QStringLiteral("Menu"), &other);
    auto *menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("Item"));
    menuButton->setMenu(menu);
    other.move(geometry(form->winId()).bottomLeft() + QPoint(0, 200));
    other.show();
    QVERIFY(waitUntilClickable(&other));

    for (int popup = 1; popup <= 5; ++popup) {
        form->activateWindow();
        QVERIFY(waitUntilClickable(form));
        clicked.clear();
        asked = 0;
        const Host host = clickShowMenu();
        QVERIFY2(host, qPrintable(QStringLiteral("popup %1").arg(popup)));
        QCOMPARE(clicked.count(), 1);
        heldClick(centreOf(button));
        if (grant) {
            QTRY_VERIFY2(!panel->rootPanel(), qPrintable(QStringLiteral("popup %1").arg(popup)));
        }
        // Whatever comes late has come by then.
        QTest::qWait(400);
        QCOMPARE(asked, 1);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(bool(panel->rootPanel()), !grant);
        if (!grant) {
            QTRY_COMPARE(activeWindow(), host->winId());
            panel->hide();
        }

        if (!grant)
            continue;
        // The menu button runs its menu's own event loop from the press:
        // the second click comes from inside it.
        int shown = 0;
        const QMetaObject::Connection counting = connect(menu, &QMenu::aboutToShow, [&] {
            if (++shown == 1)
                QTimer::singleShot(300, [&] { click(centreOf(menuButton)); });
        });
        click(centreOf(menuButton));
        QTRY_COMPARE(shown, 1);
        QTRY_VERIFY(!menu->isVisible());
        QTest::qWait(400);
        disconnect(counting);
        QCOMPARE(shown, 1);
        QVERIFY2(!menu->isVisible(), "the menu button opened its menu again");
    }
}

void tst_X11Demo::popupIsATransientWithoutTaskbarEntry()
{
    Host host = clickShowMenu();
    QVERIFY(host);
    QCOMPARE(windows(host->winId(), QStringLiteral("WM_TRANSIENT_FOR")), QList<WId>{form->winId()});
    QVERIFY(
        xprop(host->winId(), QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")));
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
        return host && stacking.indexOf(host->winId()) > stacking.indexOf(form->winId())
            && stacking.contains(form->winId());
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
        const QRect label = panel->findChild<QLabel *>(QStringLiteral("Label1"))
                                ->geometry()
                                .translated(onScreen.topLeft() + QPoint(1, 1));
        int dark = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark > 300;
    };
    QTRY_VERIFY(labelHasText());
    QVERIFY(host);
    // The frame on all four edges, the window colour inside, once a
    // compositor that fades windows in (KWin) is done.
    const QColor frame = host->palette().color(QPalette::WindowText);
    const QColor base = host->palette().color(QPalette::Base);
    const int w = onScreen.width(), h = onScreen.height();
    auto framed = [&] {
        shot = screenshot();
        for (QPoint p : {QPoint(0, h / 3), QPoint(w / 2, 0), QPoint(w - 1, h / 3), QPoint(w / 2, h - 1)})
            if (shot.pixelColor(onScreen.topLeft() + p) != frame)
                return false;
        return shot.pixelColor(onScreen.topLeft() + QPoint(5, 5)) == base;
    };
    QTRY_VERIFY(framed());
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

void tst_X11Demo::readsRightInEachFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    for (const char *family : {"DejaVu Sans", "Noto Sans", "Cantarell"})
        for (int points : {9, 10, 11})
            QTest::addRow("%s %d", family, points) << QString::fromLatin1(family) << points;
}

// The demo in a desktop's font: every text has the room it asks for, and on
// the screen the calendar shows its seven columns and six weeks in full,
// inside the popup.
void tst_X11Demo::readsRightInEachFont()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(family, points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QCOMPARE(QFontInfo(QApplication::font()).family(), family);

    TForm1 fontForm;
    fontForm.show();
    QVERIFY(waitUntilClickable(&fontForm));
    auto *fontPanel = fontForm.findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    auto *fontButton = fontForm.findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(fontButton->width() >= fontButton->sizeHint().width());
    QCOMPARE(fontForm.size(), TForm1::clientSize.expandedTo(fontForm.minimumSizeHint()));
    Host host = popUpByClick(fontButton, fontPanel);
    QVERIFY(host);
    const QRect onScreen = geometry(host->winId());
    QCOMPARE(onScreen.size(), laidOutSize(fontPanel));

    const QRect inside = fontPanel->rect().adjusted(1, 1, -1, -1); // within the frame
    for (QWidget *w : fontPanel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QByteArray name = w->objectName().toLatin1();
        QVERIFY2(inside.contains(w->geometry()), name);
        if (auto *label = qobject_cast<QLabel *>(w))
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
        else if (qobject_cast<QAbstractButton *>(w))
            QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(), name);
        else
            QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(), name);
    }
    const QTabBar *tabs = fontPanel->findChild<QTabBar *>();
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(tabs->rect().contains(tabs->tabRect(i))
                     && tabs->tabRect(i).width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                 qPrintable(tabs->tabText(i)));

    // From the screen: each day's cell of the last week holds a digit, and
    // Saturday's and Sunday's cells hold red ones, every week.
    auto *view = fontPanel->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    const QColor weekend =
        fontPanel->findChild<QCalendarWidget *>()->weekdayTextFormat(Qt::Sunday).foreground().color();
    QImage shot;
    auto cellsShow = [&] {
        shot = screenshot();
        for (int row = 1; row <= 6; ++row) {
            for (int column = 0; column < 7; ++column) {
                const QRect cell = view->visualRect(view->model()->index(row, column));
                const QRect global(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
                if (!onScreen.adjusted(1, 1, -1, -1).contains(global))
                    return false;
                if (row < 6 && column < 5)
                    continue;
                int ink = 0, red = 0;
                const int paper = qGray(shot.pixel(global.topLeft()));
                for (int y = global.top(); y <= global.bottom(); ++y) {
                    for (int x = global.left(); x <= global.right(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        ink += qAbs(qGray(c.rgb()) - paper) > 40;
                        red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                    }
                }
                if (ink < 5 || (column >= 5 && row < 5 && weekend.red() > 150 && red < 5))
                    return false;
            }
        }
        return true;
    };
    const bool shown = QTest::qWaitFor(cellsShow);
    shot.copy(onScreen.adjusted(-10, -40, 10, 10))
        .save(QDir::current().filePath(
            QStringLiteral("x11-demo-%1-%2.png").arg(family.section(QLatin1Char(' '), 0, 0)).arg(points)));
    QVERIFY2(shown, "a day's cell is not on the screen in full, or shows no digit");
    bool accept = true;
    host->DoHide(accept);
    QTRY_VERIFY(!fontPanel->rootPanel());
}

QTEST_MAIN(tst_X11Demo)
#include "tst_x11_demo.moc"
