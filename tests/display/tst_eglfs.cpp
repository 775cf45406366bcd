// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Qt's eglfs platform, where Qt composites every window into one surface of
// its own: here on an X server (eglfs_x11) with Mesa's software rendering.
// No input reaches eglfs there, so what is tested is what the program does
// itself, as the screen shows it. Run through scripts/xsession --no-wm.
#include "VexPopupPanel.h"
#include "colour.h"
#include "process.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

const QColor marker(255, 0, 255); // the panel's top-left corner

// Where the marker is on the screen as the X server has it (what eglfs
// composited and swapped); null if it is not there.
QRect markerOnScreen()
{
    const QByteArray png = support::run(QStringLiteral("import"),
                                        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    return support::colourRect(QImage::fromData(png, "PNG"), marker);
}

} // namespace

class tst_Eglfs : public QObject
{
    Q_OBJECT

    QWidget *form = nullptr;
    QPushButton *button = nullptr;
    TVexPopupPanel *panel = nullptr;
    QWidget *corner = nullptr;
    int asked = 0;

    // The marker where the panel's top-left corner is asked to be.
    bool shownAt(QPoint P) const
    {
        return QTest::qWaitFor([&] { return markerOnScreen() == QRect(P + panel->pos(), corner->size()); });
    }

private slots:
    void initTestCase();
    void cleanup()
    {
        panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
        QTRY_VERIFY(markerOnScreen().isNull());
        QCOMPARE(asked, 0); // the program's own hide is never asked
    }
    void popUpAtThePoint();
    void popUpBelowTheButton();
    void keptOnScreen();
};

void tst_Eglfs::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("eglfs"))
        QSKIP("needs Qt's eglfs platform");
    form = new QWidget; // eglfs shows it full screen
    button = new QPushButton(QStringLiteral("Show"), form);
    button->setGeometry(40, 30, 100, 30);
    panel = new TVexPopupPanel(form);
    panel->resize(240, 120);
    corner = support::colouredChild(panel, marker, QRect(0, 0, 24, 24));
    (new QLabel(QStringLiteral("On eglfs"), panel))->move(32, 4);
    panel->SetOnBeforeHide([this](QObject *, bool &) { ++asked; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

// Each popup at its point, painted there, and gone from the screen after it.
void tst_Eglfs::popUpAtThePoint()
{
    const QList<QPoint> points{{200, 150}, {500, 300}, {10, 400}, {700, 80}, {300, 500}};
    for (int n = 0; n < points.size(); ++n) {
        const QString popup = QStringLiteral("popup %1").arg(n + 1);
        QVERIFY2(panel->Popup(points[n]), qPrintable(popup));
        QVERIFY2(panel->rootPanel() && panel->rootPanel()->pos() == points[n], qPrintable(popup));
        QVERIFY2(shownAt(points[n]), qPrintable(popup));
        panel->hide();
        QVERIFY2(!panel->rootPanel() && !panel->isVisible() && panel->parentWidget() == form, qPrintable(popup));
        QTRY_VERIFY2(markerOnScreen().isNull(), qPrintable(popup));
    }
}

void tst_Eglfs::popUpBelowTheButton()
{
    QVERIFY(panel->PopupBelow(button));
    QVERIFY(shownAt(button->mapToGlobal(QPoint(0, button->height()))));
}

// Asked for beyond the screen's bottom-right corner, it shows in full.
void tst_Eglfs::keptOnScreen()
{
    panel->SetKeepOnScreen(true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(panel->Popup(screen.bottomRight() - QPoint(100, 50)));
    const QRect host = panel->rootPanel()->geometry();
    QVERIFY2(
        screen.contains(host),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(host.x()).arg(host.y()).arg(host.width()).arg(host.height())));
    QVERIFY(shownAt(host.topLeft()));
    panel->SetKeepOnScreen(false);
}

int main(int argc, char *argv[])
{
    // This platform, whatever the session says: the X server is only its output.
    qputenv("QT_QPA_PLATFORM", "eglfs");
    qputenv("QT_QPA_EGLFS_INTEGRATION", "eglfs_x11");
    QApplication app(argc, argv);
    tst_Eglfs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eglfs.moc"
