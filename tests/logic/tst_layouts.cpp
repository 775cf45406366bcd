// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A panel in a laid-out form: the size it pops up at, and its place in the
// form's layout across popups.
#include "fixture.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Content with a layout: a wrapped text, a field, a calendar.
void fill(QWidget *w)
{
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(6, 6, 6, 6); // a style gives windows wider ones
    auto *label = new QLabel(QStringLiteral("A long text that wraps over a few lines, as a hint to the "
                                            "user does, in whatever font the popup has."),
                             w);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(new QLineEdit(w));
    layout->addWidget(new QCalendarWidget(w));
}

// What a Qt::Popup with the same content takes when shown.
QSize popupWindowSize(const std::function<void(QWidget *)> &content)
{
    QWidget popup(nullptr, Qt::Popup);
    content(&popup);
    popup.show();
    const QSize s = popup.size();
    popup.close();
    return s;
}

// Where a widget sits in the layouts of its parent, as text.
QString placeIn(const QLayout *layout, const QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (const QLayout *inner = item->layout()) {
            const QString found = placeIn(inner, w);
            if (!found.isEmpty())
                return QStringLiteral("%1[%2]/%3").arg(layout->metaObject()->className()).arg(i).arg(found);
        } else if (item->widget() == w) {
            int row, column, rowSpan, columnSpan;
            QString where = QStringLiteral("%1[%2]").arg(layout->metaObject()->className()).arg(i);
            if (auto *grid = qobject_cast<const QGridLayout *>(layout)) {
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                where += QStringLiteral(" %1,%2 %3x%4").arg(row).arg(column).arg(rowSpan).arg(columnSpan);
            } else if (auto *form = qobject_cast<const QFormLayout *>(layout)) {
                QFormLayout::ItemRole role;
                form->getItemPosition(i, &row, &role);
                where += QStringLiteral(" row %1 role %2").arg(row).arg(role);
            }
            return where + QStringLiteral(" align %1").arg(int(item->alignment()));
        }
    }
    return {};
}

QList<QRect> geometries(const QList<QWidget *> &widgets)
{
    QList<QRect> all;
    for (const QWidget *w : widgets)
        all << w->geometry();
    return all;
}

} // namespace

class tst_Layouts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(hosts().isEmpty()); }
    void popupSize_data();
    void popupSize();
    void placeInTheFormsLayoutStays_data();
    void placeInTheFormsLayoutStays();
};

void tst_Layouts::popupSize_data()
{
    QTest::addColumn<bool>("ownLayout");
    QTest::addColumn<QSize>("given"); // resize() before the popup; invalid: none
    QTest::addColumn<QSize>("minimum"); // setMinimumSize(); invalid: none
    QTest::addColumn<QString>("expect"); // "popup" (a Qt::Popup's size), "given", "minimum" or "fits"

    QTest::newRow("own layout, no size: as a Qt::Popup") << true << QSize() << QSize() << "popup";
    QTest::newRow("own layout, a larger minimum") << true << QSize() << QSize(900, 800) << "minimum";
    QTest::newRow("own layout, a larger size given") << true << QSize(900, 800) << QSize() << "given";
    QTest::newRow("own layout, a size given too small") << true << QSize(60, 40) << QSize() << "fits";
    QTest::newRow("no layout, no size: 100 x 100") << false << QSize() << QSize() << "given";
    QTest::newRow("no layout, a minimum") << false << QSize() << QSize(240, 150) << "minimum";
    QTest::newRow("no layout, a size given") << false << QSize(240, 150) << QSize() << "given";
}

// A panel in its form's layout, where a form stores no geometry for it.
void tst_Layouts::popupSize()
{
    QFETCH(bool, ownLayout);
    QFETCH(QSize, given);
    QFETCH(QSize, minimum);
    QFETCH(QString, expect);

    QWidget window;
    auto *formLayout = new QVBoxLayout(&window);
    formLayout->addWidget(new QPushButton(QStringLiteral("Show"), &window));
    auto *panel = new TVexPopupPanel(&window);
    formLayout->addWidget(panel);
    if (ownLayout)
        fill(panel);
    if (minimum.isValid())
        panel->setMinimumSize(minimum);
    if (given.isValid())
        panel->resize(given);
    QSize expected = expect == QLatin1String("minimum") ? minimum
        : expect == QLatin1String("popup")              ? popupWindowSize(fill)
        : given.isValid()                               ? given
                                                        : QSize(100, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Twice: the first popup leaves nothing behind that changes the second.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(panel->Popup({200, 150}));
        TRootVexPopUpPanel *host = panel->rootPanel();
        QVERIFY(host);
        QVERIFY(QTest::qWaitForWindowExposed(host));
        QCOMPARE(host->size(), panel->size());
        if (expect != QLatin1String("fits"))
            QCOMPARE(panel->size(), expected);
        // Each child has at least the room it asks for and lies inside.
        for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(panel->rect().contains(child->geometry()), child->metaObject()->className());
            QVERIFY2(child->width() >= child->minimumSizeHint().width()
                         && child->height() >= child->minimumSizeHint().height(),
                     child->metaObject()->className());
        }
        panel->hide();
        flushDeferredDeletes();
    }
}

void tst_Layouts::placeInTheFormsLayoutStays_data()
{
    // Lays out a button, the panel and a line edit in the form.
    using Build = std::function<void(QWidget * form, QWidget * button, QWidget * panel, QWidget * edit)>;
    QTest::addColumn<Build>("build");

    QTest::newRow("vertical box, between two") << Build([](QWidget *form, QWidget *b, QWidget *p, QWidget *e) {
        auto *l = new QVBoxLayout(form);
        l->addWidget(b);
        l->addWidget(p, 2, Qt::AlignRight);
        l->addWidget(e);
    });
    QTest::newRow("grid, spanning") << Build([](QWidget *form, QWidget *b, QWidget *p, QWidget *e) {
        auto *l = new QGridLayout(form);
        l->addWidget(b, 0, 0);
        l->addWidget(p, 1, 0, 2, 2);
        l->addWidget(e, 3, 1);
    });
    QTest::newRow("form layout, a field") << Build([](QWidget *form, QWidget *b, QWidget *p, QWidget *e) {
        auto *l = new QFormLayout(form);
        l->addRow(b);
        l->addRow(QStringLiteral("Panel"), p);
        l->addRow(QStringLiteral("Edit"), e);
    });
    QTest::newRow("inside a nested layout") << Build([](QWidget *form, QWidget *b, QWidget *p, QWidget *e) {
        auto *l = new QVBoxLayout(form);
        auto *row = new QHBoxLayout;
        l->addLayout(row);
        row->addWidget(b);
        row->addWidget(p);
        l->addWidget(e);
    });
}

// The panel coming and going leaves the form's layout as it was.
void tst_Layouts::placeInTheFormsLayoutStays()
{
    using Build = std::function<void(QWidget *, QWidget *, QWidget *, QWidget *)>;
    QFETCH(Build, build);
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Show"), &window);
    auto *panel = new TVexPopupPanel(&window);
    auto *edit = new QLineEdit(&window);
    build(&window, button, panel, edit);
    fill(panel);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const int children = window.children().size();
    const QString place = placeIn(window.layout(), panel);
    QVERIFY(!place.isEmpty());
    const QList<QWidget *> others = {button, edit};
    const QList<QRect> laidOut = geometries(others);
    for (int round = 0; round < 2; ++round) {
        QVERIFY(panel->Popup({200, 150}));
        QVERIFY(QTest::qWaitForWindowExposed(panel->rootPanel()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(geometries(others), laidOut);
        bool accept = true;
        panel->rootPanel()->DoHide(accept);
        flushDeferredDeletes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(placeIn(window.layout(), panel), place);
        QCOMPARE(geometries(others), laidOut);
        QVERIFY(!panel->isVisible());
    }
    // Nothing of the popups is left among the form's children but the host
    // kept for the next one.
    QCOMPARE(window.children().size(), children + 1);
    QCOMPARE(hosts().size(), 1);
    QVERIFY(keptEmpty(hosts().first()));
}

QTEST_MAIN(tst_Layouts)
#include "tst_layouts.moc"
