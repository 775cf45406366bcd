// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Model-based randomized test: long seeded sequences of user, window-system
// and program actions (a second panel inside the first one among them),
// checked after every step against a small model of where the panels must
// be. A failure prints the seed and the shortest
// sequence found that still fails. VEX_MODEL_SEQUENCES and VEX_MODEL_SEED
// change how many sequences run and where the seeds start.
#include "fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include "activation.h"

#include <optional>
#include <random>

namespace {

// The values are used as numbers: generate() draws from 0 up to ChildWindow, so that one has to
// stay last, and Step::toString() uses the value as an index into its names.
enum class Op {
    Popup,
    FocusOther,
    FocusInside,
    Escape,
    AppDeactivate,
    AppReactivate,
    Close,
    Handler,
    Resize,
    ToggleBorder,
    Turn,
    QuitAttempt,
    ProgramHide,
    FormHidden,
    InnerPopup,
    DialogInside,
    ChildWindow
};
// How OnBeforeHide answers until the next Handler step, which casts a number from 0 to 4 to this
// type. The two dialog modes answer from a message box run inside the handler, and Reentrant calls
// Popup from there and then accepts.
enum class Mode { Accept, Refuse, DialogYes, DialogNo, Reentrant };
// What has the focus when Escape is pressed, cast from 0 to 3. Only with Host and None is the key
// expected to ask for a dismissal.
enum class Focus { Host, Panel, Child, None };

// One action with its arguments. What a and b mean depends on op: a position for Popup and
// InnerPopup, a size for Resize, an enum value for Escape and Handler, a kind of window for
// ChildWindow. They stay 0 for the rest.
struct Step
{
    Op op;
    int a = 0, b = 0;

    QString toString() const
    {
        // In the order of Op. A new operation needs its name at the same place, or the failure
        // messages name the wrong step.
        static const char *ops[] = {"Popup",         "FocusOther",  "FocusInside", "Escape",     "AppDeactivate",
                                    "AppReactivate", "Close",       "Handler",     "Resize",     "ToggleBorder",
                                    "Turn",          "QuitAttempt", "ProgramHide", "FormHidden", "InnerPopup",
                                    "DialogInside",  "ChildWindow"};
        return QStringLiteral("%1(%2,%3)").arg(QLatin1String(ops[int(op)])).arg(a).arg(b);
    }
};

using Sequence = std::vector<Step>;

// The sequence depends on nothing but the seed and the length, so a reported seed can be run
// again. The standard leaves the algorithm of uniform_int_distribution open, so another standard
// library may give other steps for the same seed.
Sequence generate(unsigned seed, int length)
{
    std::mt19937 rng(seed);
    // Both ends are included.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Sequence steps;
    for (int i = 0; i < length; ++i) {
        const auto op = Op(pick(0, int(Op::ChildWindow)));
        switch (op) {
        case Op::Popup:
            // A braced list is evaluated from left to right, so x is drawn before y. Negative
            // positions are wanted too: the model expects the host exactly where it was asked for.
            steps.push_back({op, pick(-400, 1600), pick(-400, 1200)});
            break;
        case Op::Escape:
            steps.push_back({op, pick(0, 3)});
            break;
        case Op::Handler:
            steps.push_back({op, pick(0, 4)});
            break;
        case Op::Resize:
            steps.push_back({op, pick(1, 400), pick(1, 400)});
            break;
        case Op::InnerPopup:
            steps.push_back({op, pick(0, 99), pick(0, 99)});
            break;
        case Op::ChildWindow:
            steps.push_back({op, pick(0, 2)});
            break;
        default:
            steps.push_back({op});
            break;
        }
    }
    return steps;
}

// What the state must be, after any sequence.
struct Model
{
    // Whether the outer panel is popped up. Both flags follow what the handler should have
    // answered and are not read back from the widgets, or check() would compare the widgets with
    // themselves.
    bool shown = false;
    bool innerShown = false; // the panel inside the panel
    // Before its first popup the panel lies wherever the form put it, so its position at home is
    // checked only once this is set.
    bool everPopped = false;
    bool drawBorder = true;
    // The border setting as it was at the last popup. ToggleBorder changes drawBorder alone, so a
    // popup that is up is expected to keep its origin.
    bool hostBorder = true;
    QRect hostGeometry;
    int calls = 0;
    int released = 0; // hidden hosts that may still wait for their deletion
    Mode mode = Mode::Accept;
};

// Applies each step both to a real form and to the model. The steps act on the widgets and book in
// the model what should come of it, and check() then compares the two.
class Run
{
public:
    Run()
    {
        QApplication::setQuitOnLastWindowClosed(false); // QuitAttempt closes every window
        inner->resize(60, 40);
        // Children with windows of their own, which Qt keeps from one popup
        // to the next.
        combo->addItems({QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")});
        combo->setGeometry(16, 40, 60, 22);
        completing->setCompleter(
            new QCompleter(QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}, completing));
        completing->setGeometry(80, 40, 60, 22);
        auto *menu = new QMenu(tool);
        menu->addAction(QStringLiteral("One"));
        QObject::connect(menu, &QMenu::triggered, menu, [this] { ++menuPicks; });
        tool->setMenu(menu);
        tool->setPopupMode(QToolButton::InstantPopup);
        tool->setGeometry(120, 80, 30, 22);
        // Both panels share one handler, which tells them apart by Sender.
        for (TVexPopupPanel *p : {form.panel, inner})
            p->SetOnBeforeHide([this](QObject *Sender, bool &Accept) { veto(Sender, Accept); });
        // The first step has to find the form active, since several operations do nothing or
        // expect no request depending on what is active.
        form.window.activateWindow();
        settle();
    }

    // Runs the whole sequence; returns the first discrepancy, if any.
    std::optional<QString> operator()(const Sequence &steps)
    {
        // The state is compared after each step, so the step named in the error is the first one
        // where widgets and model part.
        for (size_t i = 0; i < steps.size(); ++i) {
            apply(steps[i]);
            if (auto error = check())
                return QStringLiteral("step %1 %2: %3").arg(i).arg(steps[i].toString(), *error);
        }
        return std::nullopt;
    }

private:
    // Has to stay ahead of the members below: they take form.panel as their parent, and members
    // are initialised in the order of their declaration. As children, those widgets are deleted
    // along with the panel.
    Form form;
    OtherWindow other;
    TVexPopupPanel *inner = new TVexPopupPanel(form.panel);
    QComboBox *combo = new QComboBox(form.panel);
    QLineEdit *completing = new QLineEdit(form.panel);
    QToolButton *tool = new QToolButton(form.panel);
    int menuPicks = 0;
    Model model;
    // Handlers and timer callbacks can't return an error, so they leave it here for the next
    // check().
    QString handlerError;
    int calls = 0; // OnBeforeHide calls seen
    bool inHandler = false;

    // Null while the outer panel is not popped up, which is what check() compares with
    // model.shown.
    TRootVexPopUpPanel *host() const { return form.panel->rootPanel(); }

    // Window-system events are queued first. They are handed over before the event loop runs, so
    // that what they post is handled in the same call.
    static void settle()
    {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }

    static void setAppState(QWindow *focus, Qt::ApplicationState state)
    {
        // If the focus window is already the wanted one, reporting it again would be no change, so
        // the application state is reported directly.
        if (QGuiApplication::focusWindow() == focus)
            QWindowSystemInterface::handleApplicationStateChanged(state);
        else
            reportActivation(focus);
    }

    void veto(QObject *Sender, bool &Accept)
    {
        if (Sender != form.panel && Sender != inner)
            handlerError = QStringLiteral("Sender is not the panel");
        if (inHandler)
            handlerError = QStringLiteral("OnBeforeHide re-entered");
        // Restores the flag on every way out. While a dialog runs its own event loop in here, a
        // second request would find the flag set and be reported.
        QScopedValueRollback<bool> guard(inHandler, true);
        ++calls;
        switch (model.mode) {
        case Mode::Accept:
            break;
        case Mode::Refuse:
            Accept = false;
            break;
        case Mode::Reentrant:
            // The panel is still up while the handler is asked, so this call has to return false
            // and change nothing.
            if (form.panel->Popup({5, 5}))
                handlerError = QStringLiteral("Popup accepted while popped up");
            break;
        case Mode::DialogYes:
        case Mode::DialogNo: {
            const auto answer = model.mode == Mode::DialogYes ? QMessageBox::Yes : QMessageBox::No;
            QMessageBox box(QMessageBox::Question, QStringLiteral("Popup"), QStringLiteral("Close?"),
                            QMessageBox::Yes | QMessageBox::No, static_cast<QWidget *>(Sender));
            // exec() blocks, so the click is queued beforehand and fires inside the dialog's loop.
            // With the box as context, the timer can't fire after the box is gone.
            QTimer::singleShot(0, &box, [&] { box.button(answer)->click(); });
            Accept = box.exec() == QMessageBox::Yes;
            break;
        }
        }
    }

    // The modes that end with Accept false. Reentrant is not one of them, as it leaves Accept as
    // it came.
    bool refusing() const { return model.mode == Mode::Refuse || model.mode == Mode::DialogNo; }

    // A request to the inner popup, then, if it went, to the outer one: the
    // model follows the handler's answer.
    void expectRequest()
    {
        // A refusal by the inner popup ends the request, and the outer one is not asked. With both
        // up, Refuse adds one call and no released host, while Accept adds two calls and two
        // released hosts.
        if (model.innerShown) {
            ++model.calls;
            if (refusing())
                return;
            model.innerShown = false;
            ++model.released;
        }
        expectOuterRequest();
    }

    void expectOuterRequest()
    {
        // With nothing popped up there is nobody to ask, so the call count must not grow.
        if (!model.shown)
            return;
        ++model.calls;
        if (refusing())
            return;
        model.shown = false;
        ++model.released;
    }

    // The program's or the application's own dismissal: nobody is asked.
    void expectGone()
    {
        // Counted before the flags are cleared: with both popups up this adds 2, with none it adds
        // 0.
        model.released += int(model.shown) + int(model.innerShown);
        model.shown = model.innerShown = false;
    }

    // The windows come back after the form or all windows were hidden.
    void showWindowsAgain()
    {
        // The form comes last and is activated, so the following steps start from it and not from
        // the other window.
        other.show();
        form.window.show();
        form.window.activateWindow();
    }

    void apply(const Step &step)
    {
        // Host and activation are read before the step acts, as the step itself may change them.
        TRootVexPopUpPanel *h = host();
        const bool hostActive = h && h->isActiveWindow();
        const bool appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        switch (step.op) {
        case Op::Popup: {
            const QPoint at(step.a, step.b);
            // A second Popup while the panel is up has to return false and leave place and border
            // alone, so the model is updated only when a popup was expected.
            const bool expected = !model.shown;
            if (form.panel->Popup(at) != expected)
                handlerError = QStringLiteral("Popup returned %1").arg(!expected);
            if (expected) {
                model.shown = model.everPopped = true;
                model.hostBorder = model.drawBorder;
                model.hostGeometry = QRect(at, form.panel->size());
            }
            break;
        }
        case Op::FocusOther: {
            // Activation ending on a window outside the popup asks, also on
            // the way back from another application.
            const bool moves = QGuiApplication::focusWindow() != other.windowHandle();
            other.activateWindow();
            if (moves)
                expectRequest();
            break;
        }
        case Op::FocusInside:
            if (h) {
                const bool moves = QGuiApplication::focusWindow() != h->windowHandle();
                h->activateWindow();
                form.edit->setFocus();
                // Going back to the outer popup asks the inner one alone. expectRequest() would go
                // on to the outer one once the inner had accepted, and so can't be used here.
                if (moves && model.innerShown) { // leaves the inner popup
                    ++model.calls;
                    if (!refusing()) {
                        model.innerShown = false;
                        ++model.released;
                    }
                }
            }
            break;
        case Op::Escape: {
            if (!hostActive)
                break; // real keys only reach the active window
            const auto focus = Focus(step.a);
            if (focus == Focus::Host)
                h->setFocus();
            else if (focus == Focus::Panel)
                form.panel->setFocus();
            else if (focus == Focus::Child)
                form.edit->setFocus();
            else if (QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
            // Without a focus widget a key goes to the window itself, so the host receives it.
            QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : h;
            QTest::keyClick(receiver, Qt::Key_Escape);
            // With the focus on the panel or its line edit, Escape is expected to ask nobody and
            // leave the popup up.
            if (focus == Focus::Host || focus == Focus::None)
                expectOuterRequest();
            break;
        }
        case Op::AppDeactivate:
            if (!appActive)
                break;
            // Offscreen can be active with no focus window (after a dialog),
            // where a focus change alone would not deactivate it.
            setAppState(nullptr, Qt::ApplicationInactive);
            expectRequest();
            break;
        case Op::AppReactivate:
            if (!appActive) {
                // The focus window can still be the form if only the application state was changed
                // before. Coming back then moves no focus, and no request is expected.
                const bool moves = QGuiApplication::focusWindow() != form.window.windowHandle();
                setAppState(form.window.windowHandle(), Qt::ApplicationActive);
                if (moves)
                    expectRequest();
            }
            break;
        case Op::Close:
            if (h) {
                h->close(); // the program's close: never asked
                expectGone();
            }
            break;
        case Op::Handler:
            model.mode = Mode(step.a);
            break;
        case Op::Resize:
            form.panel->resize(step.a, step.b);
            // While the panel is at home the new size needs no booking: the next Popup step reads
            // it from the panel.
            if (model.shown)
                model.hostGeometry.setSize(form.panel->size()); // the host follows
            break;
        case Op::ToggleBorder:
            model.drawBorder = !model.drawBorder;
            form.panel->SetDrawBorder(model.drawBorder);
            break;
        case Op::Turn:
            // Pending events go first, as they may release further hosts, and then the deletions
            // run. After that no released host may be left, so the count restarts at 0 and check()
            // gets stricter.
            settle();
            flushDeferredDeletes();
            model.released = 0;
            break;
        case Op::QuitAttempt:
            // Closing all windows counts as the application's own dismissal, so no OnBeforeHide
            // call is expected even in Refuse mode.
            QApplication::closeAllWindows();
            expectGone();
            settle();
            showWindowsAgain();
            break;
        case Op::ProgramHide:
            form.panel->hide();
            expectGone();
            break;
        case Op::FormHidden:
            form.window.hide();
            settle(); // the panel goes home from the event loop
            expectGone();
            showWindowsAgain();
            break;
        case Op::InnerPopup:
            // The inner panel is popped up only from an active outer popup, at a point given in
            // screen coordinates near the host's top left corner.
            if (hostActive && !model.innerShown) {
                if (!inner->Popup(h->mapToGlobal(QPoint(step.a % 100, step.b % 100))))
                    handlerError = QStringLiteral("inner Popup refused");
                model.innerShown = true;
            }
            break;
        case Op::ChildWindow:
            if (hostActive)
                useChildWindow(step.a);
            break;
        case Op::DialogInside:
            // No request is booked: a dialog whose parent is inside the popup belongs to it and
            // must not dismiss it, although it takes the focus.
            if (hostActive) { // opened by a button inside the popup
                QMessageBox box(QMessageBox::Information, QStringLiteral("Popup"), QStringLiteral("Inside"),
                                QMessageBox::Ok, form.edit);
                // Queued before exec() and run in its loop, where settle() lets the focus arrive
                // at the box before it is checked.
                QTimer::singleShot(0, &box, [&] {
                    settle();
                    if (QGuiApplication::focusWindow() != box.windowHandle())
                        handlerError = QStringLiteral("the dialog inside did not get the focus");
                    box.button(QMessageBox::Ok)->click();
                });
                box.exec();
            }
            break;
        }
        // Lets queued activation and hide events take effect, so that check() sees their outcome
        // and not a state in between.
        settle();
    }

    // A window of a child's own opens, takes the keys as a grab does, is
    // picked from with keys and closes, and the keys come back to the host,
    // as the window system hands them back when a grab ends.
    void useChildWindow(int kind)
    {
        TRootVexPopUpPanel *h = host();
        QWidget *window = nullptr;
        std::function<bool()> picked;
        if (kind == 0) {
            const int was = combo->currentIndex();
            combo->showPopup();
            window = combo->view()->window();
            // Down moves one item on and the last item wraps to the first: from index 2 of 3 the
            // expected index is (2 + 1) % 3 = 0. A plain Down would stay on the last item, so the
            // current index is cleared below for that case.
            picked = [this, was] { return combo->currentIndex() == (was + 1) % combo->count(); };
            if (was == combo->count() - 1) // Down from the last item goes nowhere: from above the first
                combo->view()->setCurrentIndex(QModelIndex());
        } else if (kind == 1) {
            completing->clear();
            completing->setFocus();
            // Both words start with these letters, so the list opens with two entries, and Down
            // and Return take the first, apple.
            QTest::keyClicks(completing, QStringLiteral("ap"));
            window = completing->completer()->popup();
            picked = [this] { return completing->text() == QLatin1String("apple"); };
        } else {
            const int was = menuPicks;
            // showMenu() returns only when the menu has closed, so the keys are queued first and
            // sent from within the menu's loop.
            QTimer::singleShot(0, tool, [this, &window] {
                QMenu *menu = tool->menu();
                window = menu;
                reportActivation(menu->windowHandle());
                settle();
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            tool->showMenu(); // its own event loop, as on a click
            picked = [this, was] { return menuPicks == was + 1; };
        }
        // The menu has had its keys by now. The combo box and completer lists open without
        // blocking and are driven from here.
        if (kind != 2) {
            if (!window || !window->isVisible()) {
                handlerError = QStringLiteral("child window %1 did not open").arg(kind);
                return;
            }
            reportActivation(window->windowHandle());
            settle();
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Down);
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
        }
        settle();
        if (window && window->isVisible())
            handlerError = QStringLiteral("child window %1 did not close").arg(kind);
        else if (!picked())
            handlerError = QStringLiteral("the pick in child window %1 did not arrive").arg(kind);
        // No request is booked for any of this. Handing the activation back has to leave a popup
        // that is still up in place.
        if (h && h->isVisible())
            reportActivation(h->windowHandle());
    }

    std::optional<QString> check()
    {
        // An error from a handler comes first, since it names the cause where the comparisons
        // below might show only its results.
        if (!handlerError.isEmpty())
            return handlerError;
        if (calls != model.calls)
            return QStringLiteral("%1 OnBeforeHide calls, model says %2").arg(calls).arg(model.calls);
        TRootVexPopUpPanel *h = host();
        // Both directions count: a popup that stayed after an accepted request, and one that went
        // although it was refused.
        if (bool(h) != model.shown)
            return QStringLiteral("popped up: %1, model says %2").arg(bool(h)).arg(model.shown);
        if (form.label->parentWidget() != form.panel || form.edit->parentWidget() != form.panel
            || combo->parentWidget() != form.panel)
            return QStringLiteral("a child left the panel");
        if (model.shown) {
            // A host with a border leaves one pixel for it at the top and left, so the panel sits
            // at 1,1 inside it, and at 0,0 without.
            const QPoint origin = model.hostBorder ? QPoint(1, 1) : QPoint(0, 0);
            if (!h->isVisible() || !form.panel->isVisible())
                return QStringLiteral("popup not visible");
            if (h->geometry() != model.hostGeometry)
                return QStringLiteral("host at %1,%2 %3x%4").arg(h->x()).arg(h->y()).arg(h->width()).arg(h->height());
            if (form.panel->pos() != origin)
                return QStringLiteral("panel not at the client origin");
        } else {
            // After a popup the panel has to be a hidden child of the form again, whichever way it
            // was dismissed.
            if (form.panel->parentWidget() != &form.window)
                return QStringLiteral("panel not at home");
            if (!form.panel->isHidden())
                return QStringLiteral("panel visible at home");
            if (model.everPopped && form.panel->pos() != QPoint(0, 0))
                return QStringLiteral("panel not at 0,0 at home");
        }
        TRootVexPopUpPanel *ih = inner->rootPanel();
        if (bool(ih) != model.innerShown)
            return QStringLiteral("inner popped up: %1, model says %2").arg(bool(ih)).arg(model.innerShown);
        // The inner host has to name the outer host as the popup it belongs to, and be visible
        // with it.
        if (ih && (ih->outerPopup() != h || !ih->isVisible()))
            return QStringLiteral("inner popup not inside the outer one");
        if (!ih && inner->parentWidget() != form.panel)
            return QStringLiteral("inner panel not at home");
        // Never up, inactive, with nothing pending: the innermost popup holds the focus.
        if (h && QGuiApplication::applicationState() == Qt::ApplicationActive
            && !(ih ? ih : h)->holds(QGuiApplication::focusWindow()))
            return QStringLiteral("popup up but inactive: %1").arg(QDebug::toString(QGuiApplication::focusWindow()));
        // Hosts are deleted late, so the count has a range. With the outer panel up, the inner one
        // down and one host released since the last Turn, 1 to 1 + 1 + 2 = 4 hosts are accepted.
        const int live = hosts().size(), shown = int(model.shown) + int(model.innerShown);
        const int kept = 2; // each panel's last host waits for its next popup
        if (live < shown || live > shown + model.released + kept)
            return QStringLiteral("%1 live hosts, expected %2 to %3")
                .arg(live)
                .arg(shown)
                .arg(shown + model.released + kept);
        return std::nullopt;
    }
};

// Runs a sequence on a form of its own, so no state passes from one run to the next and shrink()
// can compare results.
std::optional<QString> runFresh(const Sequence &steps)
{
    std::optional<QString> error;
    // Inside an event loop, as in an application: a host released before a
    // veto handler's dialog then waits for this loop, not for the dialog's.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        {
            // The inner block destroys the form and its panels before the loop is told to quit.
            // Once the deferred deletions have run, even the hosts kept for a next popup have to
            // be gone.
            Run run;
            error = run(steps);
        }
        loop.quit();
    });
    loop.exec();
    flushDeferredDeletes();
    if (!error && !hosts().isEmpty())
        error = QStringLiteral("%1 hosts left after the form was destroyed").arg(hosts().size());
    return error;
}

// Drops chunks of steps for as long as the sequence keeps failing.
Sequence shrink(Sequence steps)
{
    // The chunk is halved after each pass: 60 steps are tried in chunks of 30, 15, 7, 3 and 1 if
    // none can be dropped. Half of 1 is 0, which ends the loop, so a sequence of one step comes
    // back as it is.
    for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= steps.size();) {
            Sequence shorter = steps;
            shorter.erase(shorter.begin() + at, shorter.begin() + at + chunk);
            // Any failure counts, not just the first one seen, so the shortest sequence may fail
            // with another message. After a drop the position stays, because the following steps
            // have moved up to it.
            if (runFresh(shorter))
                steps = std::move(shorter);
            else
                at += chunk;
        }
    }
    return steps;
}

} // namespace

class tst_Model : public QObject
{
    Q_OBJECT

private slots:
    void randomSequences();
};

void tst_Model::randomSequences()
{
    // Unset, 0 and text that is no number all read as 0 and give 2000. The operator without a
    // middle part is a GNU extension.
    const int sequences = qEnvironmentVariableIntValue("VEX_MODEL_SEQUENCES") ?: 2000;
    // Tested for being set and not for its value, so that 0 can be used as a seed.
    const unsigned firstSeed =
        qEnvironmentVariableIsSet("VEX_MODEL_SEED") ? qEnvironmentVariableIntValue("VEX_MODEL_SEED") : 1;
    for (unsigned seed = firstSeed; seed < firstSeed + unsigned(sequences); ++seed) {
        const Sequence steps = generate(seed, 60);
        if (!runFresh(steps))
            continue;
        const Sequence shortest = shrink(steps);
        QStringList ops;
        for (const Step &s : shortest)
            ops << s.toString();
        // The shortest sequence runs once more to get its own message. If it passes this time, the
        // report says flaky. QFAIL returns from the test, so later seeds are not tried.
        QFAIL(qPrintable(
            QStringLiteral("seed %1 fails: %2\n   shortest sequence: %3")
                .arg(seed)
                .arg(runFresh(shortest).value_or(QStringLiteral("(flaky)")), ops.join(QStringLiteral(" ")))));
    }
}

QTEST_MAIN(tst_Model)
#include "tst_model.moc"
