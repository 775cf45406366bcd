// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Monitors of several sizes and scales: three RandR monitors on one X screen,
// and a child process for each layout of scale factors, since Qt reads them
// when it starts. What the X server has is read back with xwininfo and a
// screenshot of the root window.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace input;
using namespace xtools;

namespace {

// Native pixels of the X screen (scripts/xsession --screen 3200x1848).
const QRect P(1280, 0, 1920, 1080), L(0, 200, 1280, 1024), B(1280, 1080, 1024, 768);

QString monitor(const QRect &r)
{
    // Width and height in pixels over millimetres, about 96 dpi.
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(r.width())
        .arg(r.width() * 254 / 960)
        .arg(r.height())
        .arg(r.height() * 254 / 960)
        .arg(r.x())
        .arg(r.y());
}

bool setMonitors()
{
    // The X screen's own output becomes P, so that no monitor spans them all.
    return QProcess::execute(
               QStringLiteral("xrandr"),
               {QStringLiteral("--setmonitor"), QStringLiteral("P"), monitor(P), QStringLiteral("screen")})
        == 0
        && QProcess::execute(QStringLiteral("xrandr"),
                             {QStringLiteral("--setmonitor"), QStringLiteral("L"), monitor(L), QStringLiteral("none")})
        == 0
        && QProcess::execute(QStringLiteral("xrandr"),
                             {QStringLiteral("--setmonitor"), QStringLiteral("B"), monitor(B), QStringLiteral("none")})
        == 0;
}

// The child: a form whose panel pops up at the point given, reported as JSON
// on stdout once it is shown; it goes when stdin has a line.
int child(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWidget form;
    form.setWindowTitle(QStringLiteral("screens-form"));
    form.resize(200, 60);
    auto *panel = new TVexPopupPanel(&form);
    panel->resize(args.at(4).toInt(), args.at(5).toInt());
    panel->SetKeepOnScreen(args.at(6) == QLatin1String("keep"));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !panel->Popup(QPoint(args.at(2).toInt(), args.at(3).toInt())))
        return 1;
    TRootVexPopUpPanel *host = panel->rootPanel();
    if (!QTest::qWaitForWindowExposed(host))
        return 1;
    QTest::qWait(300); // any move to another screen comes within this
    const QJsonObject shown{{QStringLiteral("window"), QString::number(host->winId())},
                            {QStringLiteral("screen"), host->screen()->name()},
                            {QStringLiteral("width"), host->width()},
                            {QStringLiteral("height"), host->height()}};
    std::printf("%s\n", QJsonDocument(shown).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    in.readLine();
    return 0;
}

bool dark(const QImage &shot, int x, int y)
{
    return qGray(shot.pixel(x, y)) < 128;
}

// The frame's thickness at the middle of each side, counted inwards from the
// window's edge: top, right, bottom, left.
QList<int> frameThickness(const QImage &shot, const QRect &r)
{
    QList<int> sides(4, 0);
    const QPoint c = r.center();
    while (sides[0] < r.height() / 2 && dark(shot, c.x(), r.top() + sides[0]))
        ++sides[0];
    while (sides[1] < r.width() / 2 && dark(shot, r.right() - sides[1], c.y()))
        ++sides[1];
    while (sides[2] < r.height() / 2 && dark(shot, c.x(), r.bottom() - sides[2]))
        ++sides[2];
    while (sides[3] < r.width() / 2 && dark(shot, r.left() + sides[3], c.y()))
        ++sides[3];
    return sides;
}

QImage rootScreenshot()
{
    QProcess p;
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    p.waitForFinished(20000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

} // namespace

class tst_X11Screens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostOnEachScreenAndScale_data();
    void hostOnEachScreenAndScale();
    void demoKeptOnScreenInTheCorner();
};

void tst_X11Screens::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession --screen 3200x1848");
    QCOMPARE(QGuiApplication::screens().size(), 3);
}

void tst_X11Screens::hostOnEachScreenAndScale_data()
{
    QTest::addColumn<QString>("scaleFactor"); // QT_SCALE_FACTOR, every screen alike
    QTest::addColumn<QString>("screenScales"); // QT_SCREEN_SCALE_FACTORS
    QTest::addColumn<QPoint>("point"); // as mapToGlobal() gives it there
    QTest::addColumn<QString>("screen"); // the host's, for Qt
    QTest::addColumn<QRect>("device"); // the host's window on the X server
    QTest::addColumn<int>("frame"); // device pixels on each side

    // The panel is 200x120 throughout. Scales of every screen alike: the point
    // maps to device pixels from the top-left of its screen, which stays put.
    QTest::newRow("1") << "1"
                       << "" << QPoint(1500, 100) << "P" << QRect(1500, 100, 200, 120) << 1;
    QTest::newRow("1.25") << "1.25"
                          << "" << QPoint(1500, 100) << "P" << QRect(1555, 125, 250, 150) << 1;
    QTest::newRow("1.5") << "1.5"
                         << "" << QPoint(1500, 100) << "P" << QRect(1610, 150, 300, 180) << 2;
    QTest::newRow("1.75") << "1.75"
                          << "" << QPoint(1500, 100) << "P" << QRect(1665, 175, 350, 210) << 2;
    QTest::newRow("2") << "2"
                       << "" << QPoint(1500, 100) << "P" << QRect(1720, 200, 400, 240) << 2;
    QTest::newRow("1, across L and P") << "1"
                                       << "" << QPoint(1200, 300) << "P" << QRect(1200, 300, 200, 120) << 1;

    // L at 2 is 640x512 from (0,200), B at 1.5 is 683x512 from (1280,1080).
    const QString mixed = QStringLiteral("L=2;P=1;B=1.5");
    QTest::newRow("L at 2") << "" << mixed << QPoint(100, 300) << "L" << QRect(200, 400, 400, 240) << 2;
    QTest::newRow("B at 1.5") << "" << mixed << QPoint(1400, 1100) << "B" << QRect(1460, 1110, 300, 180) << 2;
    // 40 px inside L's right edge: its centre would be on P at L's scale and
    // is at P's, so it is P's scale that it shows at.
    QTest::newRow("L at 2 into P at 1") << "" << mixed << QPoint(600, 300) << "P" << QRect(1200, 400, 200, 120) << 1;
    // On no monitor: from the nearest one's, P's, device pixel, its centre
    // falls on L, and it shows at L's scale.
    QTest::newRow("off all, centre on L at 2")
        << "" << mixed << QPoint(1000, 300) << "L" << QRect(1000, 300, 400, 240) << 2;
    // L at 1 runs to 1280: from 1200 the centre is on P at both scales.
    QTest::newRow("L at 1 into P at 2") << "" << QStringLiteral("L=1;P=2;B=1") << QPoint(1200, 300) << "P"
                                        << QRect(1200, 300, 400, 240) << 2;
    QTest::newRow("L at 1.25 into P at 1.75")
        << "" << QStringLiteral("L=1.25;P=1.75;B=1") << QPoint(1000, 400) << "P" << QRect(1250, 450, 350, 210) << 2;
}

// The host has the panel's logical size, its top-left device pixel is the
// point's, and its frame is as thick on every side.
void tst_X11Screens::hostOnEachScreenAndScale()
{
    QFETCH(QString, scaleFactor);
    QFETCH(QString, screenScales);
    QFETCH(QPoint, point);
    QFETCH(QString, screen);
    QFETCH(QRect, device);
    QFETCH(int, frame);

    QProcess popup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    if (!scaleFactor.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    if (!screenScales.isEmpty())
        env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), screenScales);
    popup.setProcessEnvironment(env);
    popup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    popup.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(point.x()), QString::number(point.y()),
                 QStringLiteral("200"), QStringLiteral("120"), QStringLiteral("exact")});
    QVERIFY(popup.waitForStarted());
    QVERIFY2(popup.waitForReadyRead(20000), "the child never popped up");
    const QJsonObject shown = QJsonDocument::fromJson(popup.readLine()).object();

    QCOMPARE(shown.value(QStringLiteral("screen")).toString(), screen);
    QCOMPARE(QSize(shown.value(QStringLiteral("width")).toInt(), shown.value(QStringLiteral("height")).toInt()),
             QSize(200, 120));
    const WId window = shown.value(QStringLiteral("window")).toString().toULongLong();
    QCOMPARE(geometry(window), device);
    const QImage shot = rootScreenshot();
    QVERIFY(!shot.isNull());
    QCOMPARE(frameThickness(shot, device), QList<int>(4, frame));
    if (QTest::currentDataTag() == QLatin1String("1.5"))
        shot.copy(device.adjusted(-20, -20, 20, 20))
            .save(QDir::current().filePath(QStringLiteral("x11-frame-1.5.png")));

    popup.write("\n");
    QVERIFY(popup.waitForFinished(10000));
    QCOMPARE(popup.exitCode(), 0);
}

// KeepOnScreen on: the demo's popup from a button near P's bottom-right
// corner stays wholly inside P.
void tst_X11Screens::demoKeptOnScreenInTheCorner()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.move(P.right() - form.width() - 20, P.bottom() - form.height() - 60);
    auto *panel = form.findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    QTRY_VERIFY(P.contains(button->mapToGlobal(button->rect().bottomLeft())));
    panel->SetKeepOnScreen(true);
    Host host = popUpByClick(button, panel);
    QVERIFY(host);
    const QRect shown = geometry(host->winId());
    QCOMPARE(shown.size(), panel->size());
    QVERIFY2(P.contains(shown), qPrintable(QStringLiteral("at %1,%2").arg(shown.x()).arg(shown.y())));
    // Moved left and up from the button's bottom-left only as far as needed.
    QCOMPARE(shown.right(), P.right());
    QCOMPARE(shown.bottom(), P.bottom());
    panel->hide();
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    // Before Qt connects, so that it sees the monitors from the start.
    if (qEnvironmentVariableIsSet("DISPLAY") && !setMonitors())
        return 1;
    QApplication app(argc, argv);
    tst_X11Screens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_screens.moc"
