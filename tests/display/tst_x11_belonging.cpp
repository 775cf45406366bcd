// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The popup belongs to its form as Qt's own popups belong to their parent:
// a picker inside an item view's editor, style sheets, a disabled form; and
// what users expect of any popup: above always-on-top windows, right-aligned
// right to left, Escape when asked for. Real input on a real X server.
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

using namespace input;
using namespace xtools;

namespace {

// An editor of the usual kind: a "Pick..." button that pops up a panel of
// choices, the panel inside the editor.
class PickerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Mutable because createEditor() is const. The QPointers turn null when the view deletes the
    // editor, so the test can poll them and see whether the editor still lives.
    mutable QPointer<QPushButton> pick, red;

    // The panel is a child of the button and "Red" a child of the panel, so all three belong to
    // the editor that the view owns.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        pick = new QPushButton(QStringLiteral("Pick..."), parent);
        auto *panel = new TVexPopupPanel(pick);
        panel->resize(120, 40);
        red = new QPushButton(QStringLiteral("Red"), panel);
        red->setGeometry(10, 8, 100, 24);
        // The lambdas capture this plain pointer, not the member, so they stay with this editor
        // even after a later call has overwritten pick.
        QPushButton *editor = pick;
        connect(editor, &QPushButton::clicked, panel, [=] { panel->PopupBelow(editor); });
        connect(red, &QPushButton::clicked, this, [this, editor, panel] {
            // The choice travels as a dynamic property, set before commitData: the view answers
            // that signal by calling setModelData(), which reads it. closeEditor comes last
            // because the view then gives the editor up.
            editor->setProperty("picked", QStringLiteral("Red"));
            panel->hide();
            auto *self = const_cast<PickerDelegate *>(this);
            emit self->commitData(editor);
            emit self->closeEditor(editor);
        });
        return editor;
    }
    // The base class would store the editor's user property, which for a button is its checked
    // state, not the picked colour.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, editor->property("picked"));
    }
};

// Another application's always-on-top window: this program, started again.
const char onTopArgument[] = "--on-top-window";
// Shared by both processes: the second one puts its window here, and the test looks for that
// window's colour in the same rectangle.
const QRect onTopGeometry(300, 300, 300, 200);

// Runs in the second process and does not end by itself; the test that started it kills it.
int runOnTopWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w(nullptr, Qt::WindowStaysOnTopHint);
    w.setGeometry(onTopGeometry);
    support::fill(&w, Qt::magenta);
    w.show();
    return app.exec();
}

} // namespace

class tst_X11Belonging : public QObject
{
    Q_OBJECT

    QWidget *form = nullptr;
    QPushButton *button = nullptr;
    TVexPopupPanel *panel = nullptr;
    QPushButton *inside = nullptr;
    int asked = 0;

    // The handler only counts and leaves Accept as it came. It is installed before the click, so a
    // request made during the opening counts too, and it replaces an earlier handler.
    Host popUp()
    {
        panel->SetOnBeforeHide([this](QObject *, bool &) { ++asked; });
        return popUpByClick(button, panel);
    }

private slots:
    void init();
    void cleanup();
    void pickerInAnEditorWritesTheCell();
    void styleSheetsReachThePopup_data();
    void styleSheetsReachThePopup();
    void disabledFormDisablesThePopup_data();
    void disabledFormDisablesThePopup();
    void aboveAnotherApplicationsOnTopWindow();
    void rightToLeftAlignsRightEdges();
    void escapeWhenAskedFor_data();
    void escapeWhenAskedFor();
};

void tst_X11Belonging::init()
{
    if (!onX11())
        QSKIP("needs a real X server with a window manager: run through scripts/xsession");
    asked = 0;
    form = new QWidget;
    form->setGeometry(100, 100, 400, 120);
    button = new QPushButton(QStringLiteral("Show"), form);
    button->setGeometry(10, 10, 100, 30);
    panel = new TVexPopupPanel(form);
    panel->resize(200, 120);
    inside = new QPushButton(QStringLiteral("Inside"), panel);
    inside->setGeometry(20, 20, 100, 30);
    connect(button, &QPushButton::clicked, panel, [this] { panel->PopupBelow(button); });
    form->show();
    // Clicks are real input at screen positions, so the form must be on the screen before a test
    // aims at it.
    QVERIFY(waitUntilClickable(form));
}

void tst_X11Belonging::cleanup()
{
    // Several tests return with the popup still up; this delete is all that clears it away.
    delete form;
    form = nullptr;
    QTest::qWait(100); // the window manager's focus pick, before the next form
}

void tst_X11Belonging::pickerInAnEditorWritesTheCell()
{
    QTableWidget table(2, 2);
    // A view does not own its delegate, so the table is made its parent.
    auto *delegate = new PickerDelegate(&table);
    table.setItemDelegate(delegate);
    // To the right of the form, which spans x from 100 to 499, so that neither window covers the
    // other.
    table.setGeometry(600, 100, 400, 200);
    table.show();
    QVERIFY(waitUntilClickable(&table));
    const QModelIndex cell = table.model()->index(0, 0);
    table.edit(cell);
    QTRY_VERIFY(delegate->pick && delegate->pick->isVisible());
    click(centreOf(delegate->pick));
    // Then the focus is inside the popup, and the editor stays open.
    QTRY_VERIFY(delegate->red && delegate->red->isVisible() && delegate->red->window()->isActiveWindow());
    // An item delegate closes its editor when the focus leaves it. This gives a late focus change
    // time to do so; the editor would take the "Red" button with it and the next check would fail.
    QTest::qWait(200);
    QVERIFY(delegate->red);
    click(centreOf(delegate->red));
    QTRY_COMPARE(table.model()->data(cell).toString(), QStringLiteral("Red"));
}

void tst_X11Belonging::styleSheetsReachThePopup_data()
{
    QTest::addColumn<bool>("onForm"); // else on the panel itself
    QTest::addColumn<QColor>("colour");
    QTest::newRow("the form's, to every widget") << true << QColor(0x20, 0x30, 0x40);
    QTest::newRow("the panel's background, as on a frame") << false << QColor(0x40, 0x50, 0x60);
}

// Judged from the screen, by the share of the popup's pixels in the sheet's colour. The panel has
// 200 x 120 = 24000 pixels and the "Inside" button 3000, so 87.5% is left even if the button is
// drawn in another colour: hence the limit of 0.8.
void tst_X11Belonging::styleSheetsReachThePopup()
{
    QFETCH(bool, onForm);
    QFETCH(QColor, colour);
    if (onForm)
        form->setStyleSheet(QStringLiteral("QWidget { background: %1 }").arg(colour.name()));
    else
        panel->setStyleSheet(QStringLiteral("TVexPopupPanel { background: %1 }").arg(colour.name()));
    Host host = popUp();
    QVERIFY(host);
    const QRect r = geometry(host->winId());
    double share = 0;
    QTRY_VERIFY2((share = shareOf(screenshot(), r, colour)) > 0.8, qPrintable(QString::number(share)));
}

void tst_X11Belonging::disabledFormDisablesThePopup_data()
{
    QTest::addColumn<bool>("beforePopup");
    QTest::newRow("disabled while popped up") << false;
    QTest::newRow("popped up from a disabled form") << true;
}

void tst_X11Belonging::disabledFormDisablesThePopup()
{
    QFETCH(bool, beforePopup);
    int clicks = 0;
    connect(inside, &QPushButton::clicked, this, [&] { ++clicks; });
    TRootVexPopUpPanel *host = nullptr;
    if (beforePopup) {
        // A disabled form's button takes no click, so this row calls Popup() directly, at the
        // point just under the form's lower left corner.
        form->setEnabled(false);
        QVERIFY(panel->Popup(form->mapToGlobal(QPoint(0, form->height()))));
        host = panel->rootPanel();
        QVERIFY(QTest::qWaitForWindowExposed(host));
    } else {
        QVERIFY(host = popUp());
        form->setEnabled(false);
    }
    QVERIFY(!inside->isEnabled());
    click(centreOf(inside));
    // A click that must not arrive gives nothing to wait for, so a fixed time has to pass before
    // counting.
    QTest::qWait(300);
    QCOMPARE(clicks, 0);
    QVERIFY(panel->rootPanel());

    // The same click now has to count, which shows that the first one was aimed well and failed
    // only because the button was disabled.
    form->setEnabled(true);
    QVERIFY(inside->isEnabled());
    click(centreOf(inside));
    QTRY_COMPARE(clicks, 1);
}

void tst_X11Belonging::aboveAnotherApplicationsOnTopWindow()
{
    QProcess other;
    // The argument makes main() show the window instead of running the tests.
    other.start(QCoreApplication::applicationFilePath(), {QLatin1String(onTopArgument)});
    QVERIFY(other.waitForStarted());
    // Qt knows nothing of another process's window, so its colour on the screen tells when it is
    // up.
    QTRY_VERIFY(shareOf(screenshot(), onTopGeometry, Qt::magenta) > 0.99);
    // A swatch of the popup where the other window is.
    QWidget *swatch = support::colouredChild(panel, Qt::green, QRect(60, 50, 60, 42));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // On a loaded machine the other program's window can take the activation
    // late, and that would dismiss the popup: its stacking is the point here.
    panel->SetOnBeforeHide([](QObject *, bool &Accept) { Accept = false; });
    // This is (320, 320), so the 200 x 120 panel ends at (519, 439), well within the other window,
    // which ends at (599, 499). Were the popup below it, the swatch's place would show magenta
    // instead of green.
    const QPoint at = onTopGeometry.topLeft() + QPoint(20, 20);
    QVERIFY(panel->Popup(at));
    const Host host = panel->rootPanel();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // Exposed is not yet placed: a slow program can see it before the move.
    QTRY_COMPARE(geometry(host->winId()).topLeft(), at);
    const QRect onScreen(at + swatch->mapTo(host, QPoint(0, 0)), swatch->size());
    double share = 0;
    QTRY_VERIFY2((share = shareOf(screenshot(), onScreen, Qt::green)) > 0.99, qPrintable(QString::number(share)));
    panel->hide();
    other.kill();
    other.waitForFinished();
}

void tst_X11Belonging::rightToLeftAlignsRightEdges()
{
    form->setLayoutDirection(Qt::RightToLeft);
    Host host = popUp();
    QVERIFY(host);
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    // A QRect's right and bottom are its last pixels, hence the extra 1 downwards. With the form
    // at (100, 100) the button spans x 110 to 209 and y 110 to 139, so the popup's top right
    // corner is due at (209, 140).
    QCOMPARE(geometry(host->winId()).topRight(), anchor.bottomRight() + QPoint(0, 1));
}

void tst_X11Belonging::escapeWhenAskedFor_data()
{
    QTest::addColumn<bool>("escapeCloses");
    QTest::addColumn<bool>("inComboList"); // else in a line edit
    QTest::addColumn<int>("requests");
    QTest::newRow("asked for, in a line edit") << true << false << 1;
    // The open list takes the Escape for itself, so the panel gets no request although it closes
    // on Escape.
    QTest::newRow("asked for, in an open combo box list") << true << true << 0;
    QTest::newRow("not asked for, in a line edit") << false << false << 0;
}

void tst_X11Belonging::escapeWhenAskedFor()
{
    QFETCH(bool, escapeCloses);
    QFETCH(bool, inComboList);
    QFETCH(int, requests);
    // Both children are added before the popup is shown: a child given to a visible parent stays
    // hidden until it is shown itself.
    auto *edit = new QLineEdit(panel);
    edit->setGeometry(20, 60, 100, 24);
    auto *combo = new QComboBox(panel);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo->setGeometry(20, 88, 100, 24);
    panel->SetEscapeCloses(escapeCloses);
    Host host = popUp();
    QVERIFY(host);
    if (inComboList) {
        click(centreOf(combo));
        QTRY_VERIFY(combo->view()->isVisible());
    } else {
        click(centreOf(edit));
        QTRY_VERIFY(edit->hasFocus());
    }
    key(QStringLiteral("Escape"));
    if (inComboList)
        QTRY_VERIFY(!combo->view()->isVisible());
    // Where no request is expected this passes at once, so the count is checked again after a
    // pause. Where one is expected, it waits for it and the pause would reveal a second.
    QTRY_COMPARE(asked, requests);
    QTest::qWait(200);
    QCOMPARE(asked, requests);
    // The counting handler refuses nothing, so one request ends the popup and none leaves it up.
    QCOMPARE(bool(panel->rootPanel()), requests == 0);
}

int main(int argc, char **argv)
{
    // Checked before QTest sees the arguments, since it would reject this one as an unknown
    // option.
    if (argc > 1 && qstrcmp(argv[1], onTopArgument) == 0)
        return runOnTopWindow(argc, argv);
    QApplication app(argc, argv);
    tst_X11Belonging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_belonging.moc"
