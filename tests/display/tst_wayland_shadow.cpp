// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The drop shadow under KWin on Wayland, which KWin draws from what Plasma's
// Breeze style hands it for the popup (run with QT_STYLE_OVERRIDE=breeze).
#include "VexPopupPanel.h"
#include "wltools.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyle>

#include <cstdio>

using namespace input;
using namespace wltools;

namespace {

const QColor marker(255, 0, 255);

// A form over a grey backdrop, and its popup, filled with the marker colour
// by which it is found on the screen.
struct Scene
{
    QWidget backdrop{nullptr, Qt::FramelessWindowHint};
    QWidget form;
    QPushButton *button = new QPushButton(QStringLiteral("Show"), &form);
    TVexPopupPanel *panel = new TVexPopupPanel(&form);

    // Shows the backdrop and the form; says why not.
    QString show()
    {
        // Something to cast the shadow on: KWin's bare output is black.
        backdrop.setWindowTitle(QStringLiteral("backdrop"));
        backdrop.setPalette(QPalette(QColor(128, 128, 128)));
        backdrop.setAutoFillBackground(true);
        backdrop.resize(QGuiApplication::primaryScreen()->size());
        backdrop.show();
        if (!QTest::qWaitForWindowExposed(&backdrop) || !QTest::qWaitFor([] {
                return placeToplevel(QStringLiteral("backdrop"), {0, 0});
            }))
            return QStringLiteral("the backdrop was not placed");

        form.setWindowTitle(QStringLiteral("shadow-form"));
        form.resize(300, 80);
        button->setGeometry(10, 10, 100, 30);
        panel->resize(300, 200);
        colouredChild(panel, marker, panel->rect());
        QObject::connect(button, &QPushButton::clicked, panel,
                         [this] { panel->Popup(button->mapToGlobal(QPoint(0, button->height()))); });
        form.show();
        if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitFor([] {
                return placeToplevel(QStringLiteral("shadow-form"), {200, 200});
            })
            || !QTest::qWaitFor([] { return toplevel(QStringLiteral("shadow-form")).topLeft() == QPoint(200, 200); }))
            return QStringLiteral("the form was not placed");
        return {};
    }

    // Pops the panel up by a click on the button, as a user would: Wayland
    // places a popup only in answer to input. Says why not.
    QString popUp()
    {
        const QRect formRect = toplevel(QStringLiteral("shadow-form"));
        if (!hover(formRect.topLeft() + button->geometry().center(), button))
            return QStringLiteral("the pointer never reached the button");
        clickHere();
        if (!QTest::qWaitFor([&] { return panel->rootPanel() && colourRect(marker).width() > 200; })) {
            screenshot().save(QDir::current().filePath(QStringLiteral("wayland-shadow-failed.png")));
            return QStringLiteral("the popup never came on the screen");
        }
        return {};
    }
};

// A client of its own that pops the panel up once, for its Wayland protocol
// log (WAYLAND_DEBUG, on stderr).
int popUpOnce(int argc, char **argv)
{
    QApplication app(argc, argv);
    Scene scene;
    QString why = scene.show();
    if (why.isEmpty())
        why = scene.popUp();
    QTest::qWait(300); // the style hands the shadow over as the window is polished
    std::printf("%s\n", why.isEmpty() ? "popped up" : qPrintable(why));
    return why.isEmpty() ? 0 : 1;
}

} // namespace

class tst_WaylandShadow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handedToKWin();
    void shadowBesideTheRightAndBottomEdges();
};

void tst_WaylandShadow::initTestCase()
{
    if (!onKWin())
        QSKIP("needs KWin: run through scripts/waysession --compositor kwin");
    if (QApplication::style()->name() != QLatin1String("breeze"))
        QSKIP("needs Breeze for Qt 6 (QT_STYLE_OVERRIDE=breeze)");
}

// What KWin draws the shadow from: a shadow for the popup's own surface,
// with tiles beside its right and bottom edges, committed. KWin's software
// compositing draws no shadows at all, so without a GPU this is what can be
// seen of it.
void tst_WaylandShadow::handedToKWin()
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    client.setProcessEnvironment(env);
    client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pop-up-once")});
    QVERIFY(client.waitForFinished(60000));
    const QString requests = QString::fromUtf8(client.readAllStandardError());
    QVERIFY2(client.exitCode() == 0, client.readAllStandardOutput().constData());

    // Object ids are reused, so each is taken from the request that made it
    // last before its use. libwayland writes "interface@id", newer releases
    // "interface#id".
    auto request = [&](const QString &pattern) { return QRegularExpression(QStringLiteral("-> ") + pattern); };
    auto lastBefore = [&](const QString &pattern, qsizetype before) {
        QRegularExpressionMatch last;
        for (auto it = request(pattern).globalMatch(requests); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= before)
                break;
            last = m;
        }
        return last;
    };
    const auto popup = request(QStringLiteral("xdg_surface[@#](\\d+)\\.get_popup\\(")).match(requests);
    QVERIFY2(popup.hasMatch(), "no popup in the protocol log");
    const auto role = lastBefore(
        QStringLiteral("xdg_wm_base[@#]\\d+\\.get_xdg_surface\\(new id xdg_surface[@#]%1, wl_surface[@#](\\d+)\\)")
            .arg(popup.captured(1)),
        popup.capturedStart());
    QVERIFY2(role.hasMatch(), "no xdg_surface for the popup");
    const QString surface = role.captured(1);
    const auto made =
        lastBefore(QStringLiteral("wl_compositor[@#]\\d+\\.create_surface\\(new id wl_surface[@#]%1\\)").arg(surface),
                   role.capturedStart());
    QVERIFY2(made.hasMatch(), "the popup's surface was never made");
    const auto shadow = request(QStringLiteral("org_kde_kwin_shadow_manager[@#]\\d+\\.create\\(new id "
                                               "org_kde_kwin_shadow[@#](\\d+), wl_surface[@#]%1\\)")
                                    .arg(surface))
                            .match(requests, made.capturedEnd());
    QVERIFY2(shadow.hasMatch(), "no shadow for the popup's surface");
    for (const char *part : {"attach_right", "attach_bottom", "commit"})
        QVERIFY2(
            request(QStringLiteral("org_kde_kwin_shadow[@#]%1\\.%2\\(").arg(shadow.captured(1), QLatin1String(part)))
                .match(requests, shadow.capturedEnd())
                .hasMatch(),
            part);
}

// Darker next to the popup's right and bottom edges than further out.
void tst_WaylandShadow::shadowBesideTheRightAndBottomEdges()
{
    Scene scene;
    const QString unshown = scene.show();
    QVERIFY2(unshown.isEmpty(), qPrintable(unshown));
    // KWin's software compositing draws no shadow, not even its decoration's
    // beside the form: then there is nothing to measure.
    {
        const QRect formRect = toplevel(QStringLiteral("shadow-form"));
        const QImage shot = screenshot();
        const int y = formRect.center().y();
        if (qGray(shot.pixel(formRect.left() - 8, y)) + 3 > qGray(shot.pixel(formRect.left() - 60, y)))
            QSKIP("KWin draws no shadows here (its software compositing)");
    }
    const QString why = scene.popUp();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QRect popup = colourRect(marker).adjusted(-1, -1, 1, 1); // the frame

    auto shaded = [](const QImage &shot, QPoint near, QPoint far) {
        return qGray(shot.pixel(near)) + 10 < qGray(shot.pixel(far));
    };
    QImage shot;
    const QPoint mid = popup.center();
    QTRY_VERIFY((shot = screenshot(), shaded(shot, {popup.right() + 3, mid.y()}, {popup.right() + 40, mid.y()})));
    QVERIFY(shaded(shot, {mid.x(), popup.bottom() + 3}, {mid.x(), popup.bottom() + 40}));
    shot.copy(popup.adjusted(-250, -150, 60, 60)).save(QDir::current().filePath(QStringLiteral("wayland-shadow.png")));
    scene.panel->hide();
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--pop-up-once") == 0)
        return popUpOnce(argc, argv);
    QApplication app(argc, argv);
    tst_WaylandShadow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_shadow.moc"
