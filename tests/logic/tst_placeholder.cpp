// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The panel's design-mode placeholder as it is rendered, and its absence at
// run time. Runs on any platform; the offscreen one in CI.
#include "VexPopupPanel.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

const QString placeholderText = QStringLiteral("Place control here");

// A form holding one panel.
struct Form
{
    QWidget window;
    TVexPopupPanel *panel;

    Form()
    {
        window.setGeometry(100, 100, 500, 300);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::darkCyan);
        window.setPalette(pal);
        panel = new TVexPopupPanel(&window);
        panel->move(20, 10);
    }
};

// The runs of dash and gap pixels along one edge, each stretch of it that
// \a covered leaves visible on its own.
using Runs = QList<std::pair<bool, int>>;
QList<Runs> runs(const QImage &image, QPoint from, QPoint step, int count, const QRect &covered)
{
    QList<Runs> stretches(1);
    for (QPoint p = from; count-- > 0; p += step) {
        if (covered.contains(p)) {
            if (!stretches.last().isEmpty())
                stretches.append(Runs());
            continue;
        }
        const bool dash = image.pixel(p) == qRgb(0, 0, 0);
        auto &runs = stretches.last();
        if (runs.isEmpty() || runs.last().first != dash)
            runs.append({dash, 0});
        ++runs.last().second;
    }
    return stretches;
}

} // namespace

class tst_Placeholder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designModeShowsThePanel();
    void placeholder_data();
    void placeholder();
    void nothingAtRunTime_data();
    void nothingAtRunTime();
};

// The rows' sizes are chosen for one font's text: whether the default size
// cuts the text depends on it, and a desktop's fonts change the default one.
void tst_Placeholder::initTestCase()
{
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
}

void tst_Placeholder::designModeShowsThePanel()
{
    Form form;
    QVERIFY(!form.panel->designMode());
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QVERIFY(!form.panel->isVisible());

    form.panel->setDesignMode(true);
    QVERIFY(form.panel->designMode());
    QVERIFY(form.panel->isVisible());
    form.panel->setDesignMode(false);
    QVERIFY(!form.panel->isVisible());
}

void tst_Placeholder::placeholder_data()
{
    const QFontMetrics fm(QApplication::font());
    const int W = fm.horizontalAdvance(placeholderText), H = fm.height();
    QTest::addColumn<QSize>("size");
    // Odd slack on both axes: halving toward minus infinity, toward zero and
    // to the nearest all give different places.
    QTest::newRow("default 100 x 100") << QSize();
    QTest::newRow("wider than the text") << QSize(W + 41, H + 37);
    QTest::newRow("narrower than the text") << QSize(W - 31, H + 41);
}

void tst_Placeholder::placeholder()
{
    QFETCH(QSize, size);
    Form form;
    if (size.isValid())
        form.panel->resize(size);
    else
        QCOMPARE(form.panel->size(), QSize(100, 100));
    form.panel->setDesignMode(true);

    const QImage image = form.panel->grab().toImage();
    const int w = image.width(), h = image.height();
    // The palette holds more precision than the pixels.
    const QRgb fill = form.panel->palette().color(QPalette::Midlight).rgb();
    QVERIFY(fill != form.window.palette().color(QPalette::Window).rgb());

    // The text's cell (advance x height), centred with both halvings rounded
    // toward minus infinity, and the text as it looks in that cell.
    const QFontMetrics fm = form.panel->fontMetrics();
    const QSize textSize(fm.horizontalAdvance(placeholderText), fm.height());
    const auto floorHalf = [](int v) { return int(std::floor(v / 2.0)); };
    const QRect cell(QPoint(floorHalf(w - textSize.width()), floorHalf(h - textSize.height())), textSize);
    QImage text(textSize, QImage::Format_RGB32);
    text.fill(fill);
    {
        QPainter p(&text);
        p.setFont(form.panel->font());
        p.drawText(0, fm.ascent(), placeholderText);
    }

    const QRect inner = image.rect().adjusted(1, 1, -1, -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb seen = image.pixel(x, y);
            if (cell.contains(x, y)) {
                if (seen != text.pixel(QPoint(x, y) - cell.topLeft()))
                    QFAIL(qPrintable(QStringLiteral("text differs at %1,%2").arg(x).arg(y)));
            } else if (inner.contains(x, y)) {
                if (seen != fill)
                    QFAIL(qPrintable(QStringLiteral("fill differs at %1,%2").arg(x).arg(y)));
            } else if (seen != fill && seen != qRgb(0, 0, 0)) {
                QFAIL(qPrintable(QStringLiteral("frame colour at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Every edge is dashed: dashes of 4 pixels with gaps of 2, except where
    // the text's cell covers it. Runs cut by a corner or the cell may be shorter.
    struct Edge
    {
        QPoint from, step;
        int count;
    };
    const Edge edges[] = {
        {{1, 0}, {1, 0}, w - 2}, {{w - 1, 1}, {0, 1}, h - 2}, {{1, h - 1}, {1, 0}, w - 2}, {{0, 1}, {0, 1}, h - 2}};
    for (const Edge &edge : edges) {
        int wholeDashes = 0;
        for (const auto &stretch : runs(image, edge.from, edge.step, edge.count, cell)) {
            for (qsizetype i = 1; i + 1 < stretch.size(); ++i) {
                QCOMPARE(stretch[i].second, stretch[i].first ? 4 : 2);
                wholeDashes += stretch[i].first;
            }
        }
        QVERIFY2(wholeDashes >= 2,
                 qPrintable(QStringLiteral("no dashes from %1,%2").arg(edge.from.x()).arg(edge.from.y())));
    }

    if (textSize.width() > w) {
        // Cut off on both sides: the text has ink left and right of the panel.
        const auto inkIn = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < text.height(); ++y)
                    if (qGray(text.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inkIn(0, -cell.left()));
        QVERIFY(inkIn(w - cell.left(), text.width()));
    }
}

void tst_Placeholder::nothingAtRunTime_data()
{
    QTest::addColumn<bool>("poppedUp");
    QTest::newRow("shown in its form") << false;
    QTest::newRow("popped up") << true;
}

void tst_Placeholder::nothingAtRunTime()
{
    QFETCH(bool, poppedUp);
    Form form;
    form.panel->SetDrawBorder(false);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    QImage image;
    QRgb background;
    if (poppedUp) {
        QVERIFY(form.panel->Popup({300, 200}));
        TRootVexPopUpPanel *host = form.panel->rootPanel();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        image = host->grab().toImage();
        background = host->palette().color(host->backgroundRole()).rgb();
    } else {
        form.panel->show();
        image = form.window.grab(form.panel->geometry()).toImage();
        background = form.window.palette().color(QPalette::Window).rgb();
    }
    QVERIFY(form.panel->isVisible());
    QCOMPARE(image.size(), form.panel->size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("the panel painted at %1,%2").arg(x).arg(y)));

    if (poppedUp) {
        bool accept = true;
        form.panel->rootPanel()->DoHide(accept);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_MAIN(tst_Placeholder)
#include "tst_placeholder.moc"
