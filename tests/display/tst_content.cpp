// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What a form holds works inside the popup on every popup of a program, not
// only the first: each control that opens a window of its own (a list, a
// completer, a menu, a calendar, a tooltip, a dialog) is picked from on the
// 1st, 2nd and 5th popup, and every popup ends with a click on the form,
// asked once. The same control in a QMenu, through QWidgetAction, in the same
// run: a fault they share is the platform's. Real input, on X11 and Wayland.
#include "VexPopupPanel.h"
#include "input.h"
#include "knownfaults.h"
#include "wltools.h"
#include "xtools.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFontComboBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <functional>

namespace {

const QColor marker(255, 0, 255); // the popup's corner, by which it is found on Wayland
const QColor formMarker(0, 255, 255); // the form's, under Mutter, which has no tree to ask

QWidget *activePopup()
{
    return QApplication::activePopupWidget();
}
bool shown(const QWidget *w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// Steps run one after another from a timer, each until it says it is done:
// menus and dialogs run event loops of their own, and the steps go on inside
// them as a user's hand does.
class Script : public QObject
{
public:
    using Step = std::function<bool()>;
    void add(const QString &what, Step step) { steps.append({what, std::move(step)}); }
    void then(const QString &what, std::function<void()> act)
    {
        add(what, [act] { return act(), true; });
    }
    void pause(int ms)
    {
        add(QStringLiteral("pause"), [this, ms] { return since.elapsed() >= ms; });
    }

    //! Empty when every step was done; otherwise the one that never was.
    QString run()
    {
        QTimer timer;
        since.start();
        connect(&timer, &QTimer::timeout, this, [this, &timer] {
            if (busy || at >= steps.size())
                return;
            busy = true;
            if (steps[at].second()) {
                ++at;
                since.restart();
            } else if (since.elapsed() > 10000) {
                failed = steps[at].first;
                timer.stop();
                const QWidget *under = QApplication::widgetAt(QCursor::pos());
                qWarning() << "stuck at" << failed << "pointer" << QCursor::pos() << "over" << under << "popup"
                           << activePopup() << (activePopup() ? activePopup()->geometry() : QRect()) << "focus"
                           << QApplication::focusWidget();
                if (!qEnvironmentVariableIsEmpty("VEX_CONTENT_SHOT"))
                    input::screenshot().save(qEnvironmentVariable("VEX_CONTENT_SHOT"));
                // Unwinds the loops the test waits in.
                while (QWidget *popup = activePopup())
                    popup->close();
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
            busy = false;
        });
        timer.start(10);
        (void)QTest::qWaitFor([&] { return at >= steps.size() || !failed.isEmpty(); }, 120000);
        if (failed.isEmpty() && at < steps.size())
            failed = steps[at].first;
        return failed;
    }

private:
    QList<QPair<QString, Step>> steps;
    int at = 0;
    bool busy = false;
    QString failed;
    QElapsedTimer since;
};

// One control, and how a user picks from the window it opens.
struct Control
{
    QWidget *widget = nullptr;
    std::function<void()> reset; // before each pick
    std::function<void(Script &)> pick;
    std::function<bool()> picked;
    bool opensDialog = false; // a window that takes the keys: a QMenu closes as it comes
};

} // namespace

class tst_Content : public QObject
{
    Q_OBJECT

    // A form with the button that pops up, a field that the click ending the
    // popup lands on, and the container: the panel, or the menu's widget.
    QWidget *form = nullptr;
    QPushButton *show = nullptr;
    QLineEdit *field = nullptr;
    TVexPopupPanel *panel = nullptr;
    QMenu *menu = nullptr;
    QWidget *box = nullptr; // what holds the control and the marker
    QWidget *corner = nullptr;
    QPoint popupOrigin; // where the compositor shows the popup's window, on Wayland
    int asked = 0;

    bool up() const { return panel ? panel->rootPanel() && panel->rootPanel()->isVisible() : menu->isVisible(); }
    bool gone() const { return panel ? !panel->rootPanel() && panel->isHidden() : !menu->isVisible(); }

    QRect formRect() const
    {
        if (!wltools::onMutter())
            return input::toplevel(QStringLiteral("content-form"));
        const QRect corner = wltools::colourRect(formMarker);
        return corner.isNull() ? corner : QRect(corner.topLeft(), form->size());
    }

    // Where a point of a widget is on the screen. On Wayland Qt knows no
    // top-level's place, but its popups' places relative to their parents:
    // the form's from the compositor, the popup's and those opened from it
    // from where the popup shows.
    QPoint onScreen(const QWidget *w, QPoint at) const
    {
        if (xtools::onX11())
            return w->mapToGlobal(at);
        if (w->window() == form)
            return formRect().topLeft() + w->mapTo(form, at);
        return popupOrigin + w->mapToGlobal(at) - corner->window()->mapToGlobal(QPoint());
    }

    // Pointing and clicking as a hand does: the click only once Qt has the
    // pointer over what is clicked (a window just mapped may not be on the
    // output yet).
    static void click(Script &s, const QString &what, std::function<QWidget *()> target,
                      std::function<QPoint(QWidget *)> at, int button = 1)
    {
        s.add(what, [=] {
            QWidget *w = target();
            return shown(w ? w->window() : nullptr);
        });
        s.pause(50); // a window just shown may still be laid out, or moved
        auto tries = std::make_shared<int>(0);
        s.add(what + QStringLiteral(" (hover)"), [=] {
            QWidget *w = target();
            if (!w)
                return false;
            if (*tries > 0 && w->underMouse())
                return true;
            // underMouse() may be left from before; a move to where the
            // pointer is already makes no event (KWin).
            if (const int n = (*tries)++; n % 10 == 0)
                input::moveTo(at(w) + QPoint(n / 10 % 2, 0));
            return false;
        });
        s.then(what, [=] { input::clickHere(button); });
    }
    void clickCentre(Script &s, const QString &what, std::function<QWidget *()> target, int button = 1)
    {
        click(
            s, what, std::move(target), [this](QWidget *w) { return onScreen(w, w->rect().center()); }, button);
    }
    // A row of an item view, visible.
    void clickRow(Script &s, const QString &what, std::function<QAbstractItemView *()> view,
                  std::function<QModelIndex(QAbstractItemView *)> row)
    {
        click(
            s, what,
            [view] {
                QAbstractItemView *v = view();
                return v ? v->viewport() : nullptr;
            },
            [this, view, row](QWidget *) {
                QAbstractItemView *v = view();
                const QModelIndex index = row(v);
                v->scrollTo(index);
                // An item may be wider than the list shows it.
                return onScreen(v->viewport(), v->visualRect(index).intersected(v->viewport()->rect()).center());
            });
    }
    void pickAction(Script &s, std::function<QMenu *()> menuOf, const QString &text)
    {
        auto picked = std::make_shared<QPointer<QMenu>>();
        auto action = [menuOf, text]() -> QAction * {
            QMenu *m = menuOf();
            for (QAction *a : m ? m->actions() : QList<QAction *>())
                if (a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == text)
                    return a;
            return nullptr;
        };
        click(
            s, QStringLiteral("pick %1").arg(text),
            [menuOf, action, picked]() -> QWidget * {
                QMenu *m = menuOf();
                return *picked = m && action() ? m : nullptr;
            },
            [this, action](QWidget *m) {
                return onScreen(m, static_cast<QMenu *>(m)->actionGeometry(action()).center());
            });
        s.add(QStringLiteral("menu closes"), [picked] { return !*picked || !(*picked)->isVisible(); });
    }

    Control make(const QString &name, QWidget *parent);
    bool popUp();
    void endByTheForm(Script &s);

private slots:
    void initTestCase();
    void cleanup();
    void everyPopup_data();
    void everyPopup();
};

static QMenu *menuWithThree(QWidget *parent)
{
    auto *m = new QMenu(parent);
    for (const char *text : {"One", "Two", "Three"})
        m->addAction(QLatin1String(text));
    return m;
}

Control tst_Content::make(const QString &name, QWidget *parent)
{
    Control c;
    const QStringList fruit{QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana")};
    auto next = [](QComboBox *combo) {
        return [combo](QAbstractItemView *v) {
            return v->model()->index((combo->currentIndex() + 1) % combo->count(), 0);
        };
    };
    auto arrow = [this](QWidget *w) { return onScreen(w, QPoint(w->width() - 8, w->height() / 2)); };
    auto typeInto = [this](Script &s, QWidget *w, const QString &text) {
        clickCentre(s, QStringLiteral("click into the field"), [w] { return w; });
        s.add(QStringLiteral("field has the keys"), [w] { return w->hasFocus(); });
        s.then(QStringLiteral("type"), [text] { input::type(text); });
    };
    if (name == QLatin1String("combo box") || name == QLatin1String("font combo box")) {
        QComboBox *combo = name == QLatin1String("combo box") ? new QComboBox(parent) : new QFontComboBox(parent);
        if (!qobject_cast<QFontComboBox *>(combo))
            combo->addItems(
                {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        auto wanted = std::make_shared<int>(-1);
        c.widget = combo;
        c.reset = [combo, wanted] {
            combo->setCurrentIndex(0);
            *wanted = 1;
        };
        c.pick = [=](Script &s) {
            click(
                s, QStringLiteral("open the list"), [combo] { return combo; }, arrow);
            clickRow(
                s, QStringLiteral("pick the next item"),
                [combo] { return shown(combo->view()->window()) ? combo->view() : nullptr; }, next(combo));
            s.add(QStringLiteral("list closes"), [combo] { return !combo->view()->isVisible(); });
        };
        c.picked = [combo, wanted] { return combo->currentIndex() == *wanted; };
    } else if (name == QLatin1String("editable combo box")) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(fruit);
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        c.widget = combo;
        c.reset = [combo] {
            combo->setCurrentIndex(-1);
            combo->clearEditText();
        };
        c.pick = [=](Script &s) {
            typeInto(s, combo->lineEdit(), QStringLiteral("ap"));
            clickRow(
                s, QStringLiteral("pick apricot"),
                [combo] { return shown(combo->completer()->popup()) ? combo->completer()->popup() : nullptr; },
                [](QAbstractItemView *v) { return v->model()->index(1, 0); });
            s.add(QStringLiteral("completer closes"), [combo] { return !combo->completer()->popup()->isVisible(); });
        };
        c.picked = [combo] { return combo->currentText() == QLatin1String("apricot"); };
    } else if (name == QLatin1String("line edit completer")) {
        auto *edit = new QLineEdit(parent);
        auto *completer = new QCompleter(fruit, edit);
        edit->setCompleter(completer);
        c.widget = edit;
        c.reset = [edit] { edit->clear(); };
        c.pick = [=](Script &s) {
            typeInto(s, edit, QStringLiteral("ap"));
            clickRow(
                s, QStringLiteral("pick apricot"),
                [completer] { return shown(completer->popup()) ? completer->popup() : nullptr; },
                [](QAbstractItemView *v) { return v->model()->index(1, 0); });
            s.add(QStringLiteral("completer closes"), [completer] { return !completer->popup()->isVisible(); });
        };
        c.picked = [edit] { return edit->text() == QLatin1String("apricot"); };
    } else if (name == QLatin1String("date edit") || name == QLatin1String("date-time edit")) {
        QDateTimeEdit *edit = name == QLatin1String("date edit") ? new QDateEdit(parent) : new QDateTimeEdit(parent);
        edit->setCalendarPopup(true);
        const QDate start(2026, 6, 15), wanted(2026, 6, 10);
        c.widget = edit;
        c.reset = [edit, start] { edit->setDate(start); };
        c.pick = [=](Script &s) {
            click(
                s, QStringLiteral("open the calendar"), [edit] { return edit; }, arrow);
            clickRow(
                s, QStringLiteral("pick the 10th"),
                [edit]() -> QAbstractItemView * {
                    auto *view =
                        edit->calendarWidget()->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
                    return view && shown(view->window()) ? view : nullptr;
                },
                [](QAbstractItemView *v) {
                    for (int row = 1; row < 4; ++row) // the first weeks: not the 10th of the month after
                        for (int column = 0; column < v->model()->columnCount(); ++column)
                            if (const QModelIndex day = v->model()->index(row, column); day.data().toInt() == 10)
                                return day;
                    return QModelIndex();
                });
            s.add(QStringLiteral("calendar closes"), [edit] { return !edit->calendarWidget()->isVisible(); });
        };
        c.picked = [edit, wanted] { return edit->date() == wanted; };
    } else if (name.startsWith(QLatin1String("tool button")) || name == QLatin1String("push button menu")) {
        QMenu *m = nullptr;
        QAbstractButton *button = nullptr;
        if (name == QLatin1String("push button menu")) {
            auto *b = new QPushButton(QStringLiteral("Menu"), parent);
            m = menuWithThree(b);
            b->setMenu(m);
            button = b;
        } else {
            auto *b = new QToolButton(parent);
            b->setText(QStringLiteral("Tool"));
            m = menuWithThree(b);
            b->setMenu(m);
            b->setPopupMode(name.endsWith(QLatin1String("instant")) ? QToolButton::InstantPopup
                                                                    : QToolButton::DelayedPopup);
            button = b;
        }
        auto chosen = std::make_shared<QString>();
        connect(m, &QMenu::triggered, this, [chosen](QAction *a) { *chosen = a->text(); });
        c.widget = button;
        c.reset = [chosen] { chosen->clear(); };
        const bool delayed = name.endsWith(QLatin1String("delayed"));
        c.pick = [=](Script &s) {
            if (delayed) { // held until the menu comes, then let go
                auto held = std::make_shared<std::shared_ptr<void>>();
                s.add(QStringLiteral("point at the button"), [this, button] {
                    input::moveTo(onScreen(button, button->rect().center()));
                    return true;
                });
                s.add(QStringLiteral("over the button"), [button] { return button->underMouse(); });
                s.then(QStringLiteral("press"), [held] { *held = input::hold(); });
                s.add(QStringLiteral("menu comes"), [m] { return shown(m); });
                s.then(QStringLiteral("let go"), [held] { held->reset(); });
            } else {
                clickCentre(s, QStringLiteral("open the menu"), [button] { return button; });
            }
            pickAction(
                s, [m] { return m; }, QStringLiteral("Two"));
        };
        c.picked = [chosen] { return *chosen == QLatin1String("Two"); };
    } else if (name == QLatin1String("line edit context menu") || name == QLatin1String("text edit context menu")) {
        auto *edit = name == QLatin1String("line edit context menu") ? static_cast<QWidget *>(new QLineEdit(parent))
                                                                     : new QTextEdit(parent);
        auto *line = qobject_cast<QLineEdit *>(edit);
        auto *text = qobject_cast<QTextEdit *>(edit);
        if (text)
            text->setFixedHeight(60);
        c.widget = edit;
        c.reset = [line, text] {
            line ? line->setText(QStringLiteral("hello world")) : text->setPlainText(QStringLiteral("hello world"));
        };
        c.pick = [=](Script &s) {
            clickCentre(
                s, QStringLiteral("context menu"),
                [line, text]() -> QWidget * { return line ? static_cast<QWidget *>(line) : text->viewport(); }, 3);
            pickAction(
                s, [] { return qobject_cast<QMenu *>(activePopup()); }, QStringLiteral("Select All"));
        };
        c.picked = [line, text] {
            return (line ? line->selectedText() : text->textCursor().selectedText()) == QLatin1String("hello world");
        };
    } else if (name == QLatin1String("calendar month menu")) {
        auto *calendar = new QCalendarWidget(parent);
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        c.widget = calendar;
        c.reset = [calendar] { calendar->setCurrentPage(2010, 1); };
        c.pick = [=](Script &s) {
            clickCentre(s, QStringLiteral("open the month menu"), [month] { return month; });
            pickAction(
                s, [month] { return month->menu(); }, QLocale().monthName(5));
        };
        c.picked = [calendar] { return calendar->monthShown() == 5; };
    } else if (name == QLatin1String("tooltip")) {
        auto *button = new QPushButton(QStringLiteral("Tip"), parent);
        button->setToolTip(QStringLiteral("A tip"));
        auto clicks = std::make_shared<int>(0);
        connect(button, &QPushButton::clicked, this, [clicks] { ++*clicks; });
        c.widget = button;
        c.reset = [clicks] {
            *clicks = 0;
            QToolTip::hideText();
        };
        c.pick = [=](Script &s) {
            s.add(QStringLiteral("point at the button"), [this, button] {
                input::moveTo(onScreen(button, button->rect().center()));
                return true;
            });
            s.pause(100);
            s.add(QStringLiteral("rest on the button"),
                  [this, button] { // a move inside: Qt's tooltip timer starts on one
                      input::moveTo(onScreen(button, button->rect().center() + QPoint(1, 1)));
                      return true;
                  });
            s.add(QStringLiteral("tooltip comes"), [] { return QToolTip::isVisible(); });
            s.pause(300);
            s.then(QStringLiteral("click the button"), [] { input::clickHere(); });
            s.add(QStringLiteral("clicked"), [clicks] { return *clicks == 1; });
        };
        c.picked = [clicks] { return *clicks == 1; };
    } else if (name == QLatin1String("colour dialog") || name == QLatin1String("message box")) {
        auto *button = new QPushButton(QStringLiteral("Ask..."), parent);
        const bool colour = name == QLatin1String("colour dialog");
        auto result = std::make_shared<int>(-1);
        connect(button, &QPushButton::clicked, this, [button, colour, result] {
            QDialog *dialog = nullptr;
            if (colour) {
                auto *d = new QColorDialog(Qt::red, button);
                d->setOption(QColorDialog::DontUseNativeDialog);
                connect(d, &QColorDialog::colorSelected, d, [result](QColor c) { *result = c == Qt::red; });
                dialog = d;
            } else {
                dialog = new QMessageBox(QMessageBox::Information, QStringLiteral("content-dialog"),
                                         QStringLiteral("From inside"), QMessageBox::Ok, button);
                connect(dialog, &QDialog::finished, dialog, [result](int r) { *result = r == QMessageBox::Ok; });
            }
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
        c.widget = button;
        c.reset = [result] { *result = -1; };
        c.pick = [=](Script &s) {
            clickCentre(s, QStringLiteral("open the dialog"), [button] { return button; });
            s.add(QStringLiteral("dialog has the keys"), [] {
                QWidget *modal = QApplication::activeModalWidget();
                return modal && modal->isActiveWindow();
            });
            s.pause(200);
            s.then(QStringLiteral("accept it"), [] { input::key(QStringLiteral("Return")); });
            s.add(QStringLiteral("dialog closes"), [] { return !QApplication::activeModalWidget(); });
        };
        c.picked = [result] { return *result == 1; };
        c.opensDialog = true;
    }
    return c;
}

// A real click on the form's button, and the popup up, shown where the
// display server has it, and ready for the next click.
bool tst_Content::popUp()
{
    Script s;
    clickCentre(s, QStringLiteral("click Show"), [this] { return show; });
    s.add(QStringLiteral("popped up"), [this] { return up() && shown(corner->window()); });
    if (xtools::onX11() && panel)
        s.add(QStringLiteral("window manager has it active"), [this] {
            return panel->rootPanel()->isActiveWindow() && xtools::activeWindow() == panel->rootPanel()->winId();
        });
    if (!xtools::onX11() && popupOrigin.isNull()) // the same place on every popup of a row
        s.add(QStringLiteral("on the screen"), [this] {
            const QRect r = wltools::colourRect(marker);
            popupOrigin = r.topLeft() - corner->mapTo(corner->window(), QPoint());
            return !r.isEmpty();
        });
    s.pause(150); // a new window's first click: Mutter takes it only after some 100 ms
    const QString failed = s.run();
    if (!failed.isEmpty())
        qWarning() << "popping up:" << failed;
    return failed.isEmpty();
}

// A press that ends the popup, let go a moment later as a person's is:
// Mutter 48 on Wayland loses a release that comes at once.
void tst_Content::endByTheForm(Script &s)
{
    auto held = std::make_shared<std::shared_ptr<void>>();
    s.add(QStringLiteral("point at the form"), [this] {
        input::moveTo(onScreen(field, field->rect().center()));
        return true;
    });
    s.pause(100); // the popup's grab: Qt may not tell that the pointer is over the form
    s.then(QStringLiteral("press the form"), [held] { *held = input::hold(); });
    s.pause(150);
    s.then(QStringLiteral("let go"), [held] { held->reset(); });
    s.add(QStringLiteral("popup gone"), [this] { return gone(); });
}

void tst_Content::initTestCase()
{
    if (!xtools::onX11() && !wltools::onWayland())
        QSKIP("needs a real display server: run through scripts/xsession or scripts/waysession");
}

void tst_Content::cleanup()
{
    delete form;
    form = nullptr;
    panel = nullptr;
    menu = nullptr;
    QTest::qWait(200); // the window manager's focus pick, before the next form
}

void tst_Content::everyPopup_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("inMenu");
    for (const char *control :
         {"combo box", "editable combo box", "font combo box", "date edit", "date-time edit", "tool button instant",
          "tool button delayed", "push button menu", "line edit context menu", "text edit context menu",
          "line edit completer", "calendar month menu", "tooltip", "colour dialog", "message box"}) {
        QTest::addRow("%s in the panel", control) << QString::fromLatin1(control) << false;
        if (!qEnvironmentVariableIsSet("VEX_CONTENT_PANEL_ONLY"))
            QTest::addRow("%s in a QMenu", control) << QString::fromLatin1(control) << true;
    }
}

void tst_Content::everyPopup()
{
    QFETCH(QString, control);
    QFETCH(bool, inMenu);

    // Faults of Qt or of the desktop that the same control in a QMenu meets too.
    for (const char *fault : {"context-menu", "completer-list", "dialog-keys"})
        VEX_KNOWN_SKIP(fault);
    asked = 0;
    popupOrigin = QPoint();
    form = new QWidget;
    form->setWindowTitle(QStringLiteral("content-form"));
    form->setGeometry(100, 100, 500, 80);
    wltools::colouredChild(form, formMarker, QRect(0, 0, 8, 8));
    show = new QPushButton(QStringLiteral("Show"), form);
    show->setGeometry(10, 10, 100, 30);
    field = new QLineEdit(form);
    field->setGeometry(300, 10, 180, 30); // beside the popup, which comes below the button

    box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    corner = wltools::colouredChild(box, marker, QRect(0, 0, 24, 24));
    layout->addWidget(corner);
    Control c = make(control, box);
    QVERIFY2(c.widget, "no such control");
    layout->addWidget(c.widget);
    if (inMenu) {
        menu = new QMenu(form);
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(box);
        menu->addAction(action);
        connect(menu, &QMenu::aboutToHide, this, [this] { ++asked; });
        connect(show, &QPushButton::clicked, menu,
                [this] { menu->popup(show->mapToGlobal(QPoint(0, show->height()))); });
    } else {
        panel = new TVexPopupPanel(form);
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->addWidget(box);
        panel->SetOnBeforeHide([this](QObject *, bool &) { ++asked; });
        connect(show, &QPushButton::clicked, panel, [this] { panel->PopupBelow(show); });
    }
    form->show();
    if (xtools::onX11()) {
        QVERIFY(xtools::waitUntilClickable(form));
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (!wltools::onMutter())
            QTRY_VERIFY(input::placeToplevel(QStringLiteral("content-form"), {100, 100}));
        QTRY_VERIFY(!formRect().isNull());
        QTRY_VERIFY(!wltools::colourRect(marker).isValid());
    }

    for (int n = 1; n <= 5; ++n) {
        const bool picking = n == 1 || n == 2 || n == 5;
        asked = 0;
        QVERIFY2(popUp(), qPrintable(QStringLiteral("popup %1").arg(n)));
        if (picking) {
            c.reset();
            Script s;
            c.pick(s);
            const QString failed = s.run();
            QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("popup %1: %2").arg(n).arg(failed)));
            QVERIFY2(c.picked(), qPrintable(QStringLiteral("popup %1: the pick did not arrive").arg(n)));
            QTest::qWait(100); // anything the pick sets off
            if (!xtools::onX11() && c.opensDialog && panel) {
                // The compositor ends a grabbing popup as another window takes
                // the keys, and asks nobody; the dialog stays, over the form.
                QTRY_VERIFY(gone());
                QCOMPARE(asked, 0);
                continue;
            }
            if (menu && c.opensDialog) {
                QVERIFY(gone());
                QCOMPARE(asked, 1);
                continue;
            }
            QVERIFY2(up(), qPrintable(QStringLiteral("popup %1: the pick ended it").arg(n)));
            QCOMPARE(asked, 0);
        }
        Script s;
        endByTheForm(s);
        const QString failed = s.run();
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("popup %1: %2").arg(n).arg(failed)));
        QCOMPARE(asked, 1);
    }
    if (!xtools::onX11()) // what the compositor shows may lag behind Qt
        QTRY_VERIFY(!wltools::colourRect(marker).isValid());
}

QTEST_MAIN(tst_Content)
#include "tst_content.moc"
