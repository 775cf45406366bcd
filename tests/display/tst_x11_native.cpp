// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A panel whose content has windows of its own: an OpenGL view, a window
// container and a native child, each painting one colour. Every popup of
// many must show each of them, on a real X server (Mesa's software
// renderer is enough).
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QBackingStore>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

using namespace input;
using namespace xtools;

namespace {

class GLView : public QOpenGLWidget
{
protected:
    void paintGL() override
    {
        QOpenGLFunctions *f = context()->functions();
        f->glClearColor(1, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

// A raster window, as a window container holds one.
class BlueWindow : public QWindow
{
    QBackingStore store{this};

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (!isExposed())
            return;
        const QRect r(QPoint(), size());
        store.resize(r.size());
        store.beginPaint(r);
        QPainter(store.paintDevice()).fillRect(r, Qt::blue);
        store.endPaint();
        store.flush(r);
    }
    void resizeEvent(QResizeEvent *) override { requestUpdate(); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest) {
            QExposeEvent expose{QRegion(QRect(QPoint(), size()))};
            exposeEvent(&expose);
            return true;
        }
        return QWindow::event(e);
    }
};

} // namespace

class tst_X11Native : public QObject
{
    Q_OBJECT

private slots:
    void everyPopupShowsEveryWindow_data();
    void everyPopupShowsEveryWindow();
};

// Qt 6.4 paints no native child beside an OpenGL view in any window, one of
// the component's or not: that pair is left out. The content is made once
// its form is shown: Qt 6.4 leaves a window container that was made before
// its window was first shown blank the first time it moves to another
// window, in any program.
void tst_X11Native::everyPopupShowsEveryWindow_data()
{
    QTest::addColumn<bool>("withGL");
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<bool>("withNative");
    QTest::newRow("an OpenGL view and a window container") << true << true << false;
    QTest::newRow("a window container and a native child") << false << true << true;
}

void tst_X11Native::everyPopupShowsEveryWindow()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    QFETCH(bool, withGL);
    QFETCH(bool, withContainer);
    QFETCH(bool, withNative);
    QWidget form;
    form.setGeometry(100, 100, 300, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *panel = new TVexPopupPanel(&form);
    panel->resize(330, 120);
    QList<QPair<QWidget *, QColor>> children;
    if (withGL) {
        auto *gl = new GLView;
        gl->setParent(panel);
        gl->setGeometry(10, 10, 100, 100);
        children.append({gl, Qt::red});
    }
    if (withContainer) {
        auto *container = QWidget::createWindowContainer(new BlueWindow, panel);
        container->setGeometry(120, 10, 100, 100);
        children.append({container, Qt::blue});
    }
    if (withNative) {
        QWidget *native = support::colouredChild(panel, Qt::green, QRect(230, 10, 90, 100));
        native->winId();
        children.append({native, Qt::green});
    }

    const QPoint at(200, 300);
    for (int round = 0; round < 20; ++round) {
        QVERIFY2(panel->Popup(at), qPrintable(QString::number(round)));
        TRootVexPopUpPanel *host = panel->rootPanel();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        QTRY_COMPARE(geometry(host->winId()).topLeft(), at);
        for (const auto &[child, colour] : children) {
            // A margin inside: the frame and the edges are not the point.
            const QRect r = QRect(at + child->mapTo(host, QPoint(0, 0)), child->size()).adjusted(4, 4, -4, -4);
            double share = 0;
            QTRY_VERIFY2((share = shareOf(screenshot(), r, colour)) > 0.95,
                         qPrintable(QStringLiteral("round %1, %2: %3").arg(round).arg(colour.name()).arg(share)));
        }
        panel->hide();
        QTRY_VERIFY(!host->isVisible());
    }
}

QTEST_MAIN(tst_X11Native)
#include "tst_x11_native.moc"
