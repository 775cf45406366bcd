// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Debian's Qt Designer itself, on a real X server, opening the demo form with
// the plugin: the panel in the form's layout shows its placeholder, at the
// size the form pops it up at, and its children over it. The screen is saved
// to designer-screenshot.png for a human to look at.
#include "VexPopupPanel.h"
#include "ui_Unit1.h"
#include "xtools.h"

#include <QLibraryInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

const QRgb black = qRgb(0, 0, 0);

// The placeholder's top-left corner: its top edge starts with a whole dash
// of 4 pixels, a gap of 2 in the fill and the next dash, and the fill
// continues inside. Designer's grid dots never make such a run.
std::optional<QPoint> findPlaceholder(const QImage &screen)
{
    for (int y = 0; y + 8 < screen.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x + 12 < screen.width(); ++x) {
            const QRgb fill = row[x + 4];
            const bool dashes = row[x] == black && row[x + 3] == black && fill != black && row[x + 5] == fill
                && row[x + 6] == black && row[x + 9] == black && row[x + 10] == fill;
            if (dashes && screen.pixel(x + 1, y + 1) == fill && screen.pixel(x + 8, y + 6) == fill)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The placeholder's rectangle: its dashed edges run on from the corner that
// findPlaceholder() saw (a dash may start a pixel after the real corner),
// with the fill or the other edges' dashes beside them.
QRect placeholderRect(const QImage &screen, QPoint corner)
{
    const QRgb fill = screen.pixel(corner + QPoint(4, 0));
    const auto ours = [&](QPoint p) { return screen.pixel(p) == black || screen.pixel(p) == fill; };
    QPoint left = corner, right = corner, down = corner;
    while (ours(left - QPoint(1, 0)) && ours(left + QPoint(-1, 1)))
        left.rx()--;
    while (ours(right + QPoint(1, 0)) && ours(right + QPoint(1, 1)))
        right.rx()++;
    while (ours(down + QPoint(0, 1)) && ours(down + QPoint(1, 1)))
        down.ry()++;
    return QRect(left, QPoint(right.x(), down.y()));
}

} // namespace

class tst_X11Designer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoFormShowsPlaceholderAndChildren();

private:
    QTemporaryDir config;
    QProcess designer;
};

void tst_X11Designer::initTestCase()
{
    if (!xtools::onX11())
        QSKIP("Needs an X server: run through scripts/xsession");
    const QString program = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/designer");
    if (!QFileInfo(program).isExecutable())
        QSKIP("Qt Designer is not installed (Debian package designer-qt6)");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VEX_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    // Settings of a first start, whatever the user's Designer remembers.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    designer.setProcessEnvironment(env);
    const QString form = config.filePath(QStringLiteral("Unit1.ui"));
    QVERIFY(QFile::copy(QStringLiteral(VEX_DEMO_FORM), form));
    designer.start(program, {form});
    QVERIFY2(designer.waitForStarted(), qPrintable(designer.errorString()));
}

void tst_X11Designer::cleanupTestCase()
{
    if (designer.state() == QProcess::NotRunning)
        return;
    designer.terminate();
    if (!designer.waitForFinished(10000))
        designer.kill();
}

void tst_X11Designer::demoFormShowsPlaceholderAndChildren()
{
    QImage screen;
    std::optional<QPoint> corner;
    QTRY_VERIFY_WITH_TIMEOUT(
        (screen = input::screenshot().convertToFormat(QImage::Format_RGB32), corner = findPlaceholder(screen)), 30000);
    screen.save(QStringLiteral("designer-screenshot.png"));

    const QString log = QString::fromLocal8Bit(designer.readAllStandardError());
    QVERIFY2(log.contains(QStringLiteral("\"" VEX_PLUGIN_DIR "/designer/libvexpopuppanelplugin.so\" loaded library")),
             "Designer did not report loading the plugin");

    // The same form file built by uic, in this process's font and locale as
    // Designer has them, popped up: the size Designer shows is the popup's.
    QWidget form;
    Ui::Form1 ui;
    ui.setupUi(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(ui.VexPopupPanel1->PopupBelow(ui.Button1));
    TRootVexPopUpPanel *host = ui.VexPopupPanel1->rootPanel();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    const QRect placeholder = placeholderRect(screen, *corner);
    QCOMPARE(placeholder.size(), xtools::geometry(host->winId()).size());

    // Panel coordinates, laid out as in the popup.
    const auto at = [&](QPoint p) { return screen.pixel(placeholder.topLeft() + p); };
    const QRgb fill = at({4, 4});
    QVERIFY(qRed(fill) == qGreen(fill) && qGreen(fill) == qBlue(fill));
    QVERIFY(qGray(fill) > 100 && qGray(fill) < 240);
    const QRect label = ui.Label1->geometry(), edit = ui.Edit1->geometry();
    QCOMPARE(at({edit.center().x(), (label.bottom() + edit.top()) / 2}), fill); // between them

    // Label1: its text, dark on the fill.
    int ink = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ink += qGray(at({x, y})) < 100;
    QVERIFY2(ink > 300, qPrintable(QString::number(ink)));
    // Edit1: a white field over the fill, right of its text.
    QCOMPARE(at(edit.center() + QPoint(edit.width() / 4, 0)), qRgb(255, 255, 255));
}

QTEST_MAIN(tst_X11Designer)
#include "tst_x11_designer.moc"
