// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "popuppanel_p.h"

#include "placement_p.h"
#include "popuphost_p.h"
#include "windowsystem_p.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <utility>

Q_LOGGING_CATEGORY(lcPopupPanel, "vex.popuppanel")

TVexCustomPopupPanel::TVexCustomPopupPanel(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<TVexCustomPopupPanelPrivate>(this))
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_StyledBackground); // a style sheet's background paints, as on a QFrame
    // A layout gives the panel its popup size, so that a form editor shows it so.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    WindowSystem::instance(); // from now on it sees what a popup may need, such as input
    // Invisible in its form until popped up; a form's stored geometry,
    // applied after construction, wins over this size.
    setVisible(false);
    resize(100, 100);
    setAttribute(Qt::WA_Resized, false); // no size given yet
    d->FKeptHostRelease.setSingleShot(true);
    d->FKeptHostRelease.setInterval(TVexCustomPopupPanelPrivate::keptHostMs);
    QObject::connect(&d->FKeptHostRelease, &QTimer::timeout, this, [this] { d->releaseHost(); });
}

TVexCustomPopupPanel::~TVexCustomPopupPanel()
{
    // Destroyed while popped up: the host has nothing left to show.
    if (TRootVexPopUpPanel *root = rootPanel()) {
        root->removeEventFilter(this);
        TRootVexPopUpPanelPrivate::get(root)->FOnHideRequest = nullptr;
        root->hide();
    }
    if (d->FRootPanel)
        d->FRootPanel->deleteLater();
}

TRootVexPopUpPanel *TVexCustomPopupPanel::rootPanel() const
{
    return d->FRootPanel && parentWidget() == d->FRootPanel ? d->FRootPanel.data() : nullptr;
}

bool TVexCustomPopupPanel::DrawBorder() const
{
    return d->FDrawBorder;
}

void TVexCustomPopupPanel::SetDrawBorder(bool value)
{
    d->FDrawBorder = value;
}

TOnBeforeHideEvent TVexCustomPopupPanel::OnBeforeHide() const
{
    return d->FOnBeforeHide;
}

void TVexCustomPopupPanel::SetOnBeforeHide(TOnBeforeHideEvent handler)
{
    d->FOnBeforeHide = std::move(handler);
}

bool TVexCustomPopupPanel::KeepOnScreen() const
{
    return d->FKeepOnScreen;
}

void TVexCustomPopupPanel::SetKeepOnScreen(bool on)
{
    d->FKeepOnScreen = on;
}

bool TVexCustomPopupPanel::EscapeCloses() const
{
    return d->FEscapeCloses;
}

void TVexCustomPopupPanel::SetEscapeCloses(bool on)
{
    d->FEscapeCloses = on;
}

// A window system that places the host keeps it on its outputs itself.
static QRect keptOnScreen(QRect r, Qt::LayoutDirection direction, int above = INT_MIN)
{
    return WindowSystem::instance().placesHost() ? r
                                                 : placement::keptOnScreen(placement::screens(), r, direction, above);
}

bool TVexCustomPopupPanel::Popup(const QPoint &P)
{
    return Popup(P, nullptr);
}

bool TVexCustomPopupPanel::Popup(const QPoint &P, QWidget *opener)
{
    return d->popUp(
        [this, P](QSize s) { return d->FKeepOnScreen ? keptOnScreen(QRect(P, s), layoutDirection()).topLeft() : P; },
        opener);
}

// Right to left, as Qt aligns a button's menu: right edge to right edge.
bool TVexCustomPopupPanel::PopupBelow(QWidget *anchor)
{
    if (!anchor)
        return false;
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    return d->popUp(
        [a, anchor](QSize s) {
            QRect r(QPoint(a.left(), a.bottom() + 1), s);
            if (anchor->isRightToLeft())
                r.moveRight(a.right());
            return keptOnScreen(r, anchor->layoutDirection(), a.top()).topLeft();
        },
        anchor);
}

// Its size in the host: the one given, never less than its own layout needs,
// else what a layout with room gives it, as in a form editor, and as a
// top-level window with the panel's layout takes when shown.
void TVexCustomPopupPanelPrivate::fitSize()
{
    const bool given = q->testAttribute(Qt::WA_Resized);
    q->ensurePolished();
    const QLayout *layout = q->layout();
    QSize s = q->minimumSizeHint();
    if (given) {
        s = s.expandedTo(q->size());
    } else {
        s = s.expandedTo(layout ? q->sizeHint() : q->size()).boundedTo(q->maximumSize()).expandedTo(q->minimumSize());
        if (q->hasHeightForWidth()) // wrapped text: its lines at that width
            s.setHeight(qBound(q->minimumHeight(), q->heightForWidth(s.width()), q->maximumHeight()));
    }
    if (layout && layout->hasHeightForWidth())
        s.setHeight(qMax(s.height(), layout->totalMinimumHeightForWidth(s.width())));
    q->resize(s);
    q->setAttribute(Qt::WA_Resized, given); // the next popup measures anew
}

bool TVexCustomPopupPanelPrivate::popUp(const std::function<QPoint(QSize)> &place, QWidget *opener)
{
    if (q->rootPanel())
        return false;
    QWidget *home = q->parentWidget();
    if (!home) {
        qCWarning(lcPopupPanel, "Control '%s' has no parent window", qUtf8Printable(q->objectName()));
        return false;
    }
    const WindowSystem &ws = WindowSystem::instance();
    if (const char *why = ws.popupRefusal()) {
        qCWarning(lcPopupPanel, "Control '%s' %s", qUtf8Printable(q->objectName()), why);
        return false;
    }

    TRootVexPopUpPanel *root = hostFor(home);
    auto *host = TRootVexPopUpPanelPrivate::get(root);
    host->beginPopup();
    // Its calendars and number fields read as they did at home: a top-level
    // window has the application's locale, not the form's.
    root->setLocale(home->locale());
    // A layout forgets a widget that leaves its parent: a hidden stand-in
    // keeps the panel's place there.
    if (QLayout *layout = home->layout()) {
        auto *standIn = new QWidget(home);
        standIn->hide();
        if (QLayoutItem *item = layout->replaceWidget(q, standIn)) {
            delete item;
            FStandIn = standIn;
        } else {
            delete standIn;
        }
    }
    // From here until the hide the host owns the panel.
    q->setParent(root);
    keepOwnColours();
    fitSize(); // in the host's font
    const QPoint P = place(q->size());
    q->move(root->clientOrigin());
    q->show();
    if (ws.placesHost()) {
        root->setGeometry(touchingOwner(QRect(P, q->size()), home->window()->frameGeometry()));
    } else {
        const placement::Host at = placement::placeHost(placement::screens(), P, q->size());
        root->setScreen(QGuiApplication::screens().at(at.screen));
        root->setGeometry(at.geometry);
    }
    host->FOnHideRequest = [this](QObject *Sender, bool &Accept) { q->RootHideRequest(Sender, Accept); };
    watchOpener(opener);
    host->FOpener = opener;
    host->FOpenerPressComes = [this] { FOpenerPressDue = QDeadlineTimer(500); };
    FHomeWindow = home->window();
    FHomeWindow->installEventFilter(q);
    root->installEventFilter(q);
    root->show();
    if (ws.hostTakesActivation())
        root->activateWindow();
    else // the focus widget that the grab's keys go to
        q->setFocus(Qt::PopupFocusReason);
    host->prepareFirstPaint();
    emit q->poppedUp();
    return true;
}

// The panels whose hosts wait for their next popup, the longest waiting
// first: a few, so that a program with many panels keeps fewer windows than
// as many menus would.
static QList<QPointer<TVexCustomPopupPanel>> &keepingPanels()
{
    static QList<QPointer<TVexCustomPopupPanel>> panels;
    return panels;
}

// Home's child, as a menu is its parent's, so that it goes with home. The
// one kept from the last popup if it suits; its window and paint buffer are
// what makes a popup slower to show than a menu.
TRootVexPopUpPanel *TVexCustomPopupPanelPrivate::hostFor(QWidget *home)
{
    FKeptHostRelease.stop();
    keepingPanels().removeAll(q);
    if (FRootPanel) {
        // Shown again before the window system has taken it off the screen,
        // a window manager's window was seen never to come back.
        const TRootVexPopUpPanelPrivate *kept = TRootVexPopUpPanelPrivate::get(FRootPanel);
        const QWindow *window = FRootPanel->windowHandle();
        if (kept->FOldParent == home && kept->FDrawBorder == FDrawBorder && !FRootPanel->isMinimized()
            && !(window && window->isExposed()))
            return FRootPanel;
        releaseHost();
    }
    auto *root = new TRootVexPopUpPanel(FDrawBorder, home);
    auto *host = TRootVexPopUpPanelPrivate::get(root);
    host->FOldParent = home;
    QObject::connect(home, &QObject::destroyed, root, [host] { host->oldParentDestroyed(); });
    FRootPanel = root;
    return root;
}

// Only a host that the popup took off the screen is kept.
void TVexCustomPopupPanelPrivate::keepHost(bool offScreen)
{
    if (offScreen || (FRootPanel->outerPopup() && !WindowSystem::instance().keepsInnerHost())) {
        releaseHost();
        return;
    }
    FKeptHostRelease.start();
    QList<QPointer<TVexCustomPopupPanel>> &panels = keepingPanels();
    panels.removeAll(nullptr);
    panels.append(q);
    while (panels.size() > maxKeptHosts)
        if (TVexCustomPopupPanel *panel = panels.takeFirst())
            panel->d->releaseHost();
}

// Maybe inside one of the host's own handlers.
void TVexCustomPopupPanelPrivate::releaseHost()
{
    FKeptHostRelease.stop();
    keepingPanels().removeAll(q);
    if (FRootPanel && !q->rootPanel())
        std::exchange(FRootPanel, nullptr)->deleteLater();
}

QRect TVexCustomPopupPanelPrivate::touchingOwner(const QRect &asked, const QRect &owner)
{
    if (!WindowSystem::instance().hostTouchesOwner())
        return asked;
    const QRect moved = placement::touching(asked, owner);
    if (moved != asked && !std::exchange(FToldMoved, true))
        qCWarning(lcPopupPanel,
                  "Control '%s' pops up at %d,%d, not %d,%d: on this platform a popup must touch "
                  "the window it is opened from",
                  qUtf8Printable(q->objectName()), moved.x(), moved.y(), asked.x(), asked.y());
    return moved;
}

// The host's background role reaches every child that has no role of its own,
// also those whose palette gives that role at home a colour of its own (a
// colour swatch): those keep their home role while popped up.
void TVexCustomPopupPanelPrivate::keepOwnColours()
{
    const QPalette::ColorRole hostRole = q->parentWidget()->backgroundRole();
    const QPalette::ColorRole homeRole = TRootVexPopUpPanelPrivate::get(FRootPanel)->FOldParent->backgroundRole();
    if (hostRole == homeRole)
        return;
    for (QWidget *child : q->findChildren<QWidget *>()) {
        const QPalette &pal = child->palette();
        if (child->backgroundRole() == hostRole && pal.isBrushSet(QPalette::Active, homeRole)
            && !pal.isBrushSet(QPalette::Active, hostRole)) {
            child->setBackgroundRole(homeRole);
            FPinnedRoles << child;
        }
    }
}

void TVexCustomPopupPanel::RootHideRequest(QObject *Sender, bool &Accept)
{
    Q_UNUSED(Sender);
    // The window manager's answer to a press on the opener that has asked
    // already, and was refused: the same request, the same answer. It may
    // come again before the press reaches the opener, or after. (A grabbing
    // popup's press gets no such answer, nor its release.)
    if ((d->FOpenerReleasePending || !d->FOpenerPressDue.hasExpired())
        && WindowSystem::instance().hostTakesActivation()) {
        Accept = false;
        return;
    }
    QPointer<TVexCustomPopupPanel> self(this);
    TRootVexPopUpPanel *root = d->FRootPanel;
    d->armOpener();
    // A copy, so that a handler which replaces itself keeps running intact.
    if (const TOnBeforeHideEvent handler = d->FOnBeforeHide)
        handler(this, Accept);
    // The handler may have destroyed the panel, or taken it out itself.
    if (!Accept || !self || rootPanel() != root)
        return;
    d->takeHome();
}

void TVexCustomPopupPanelPrivate::watchOpener(QWidget *opener)
{
    FOpenerPressDue = {};
    FOpenerReleasePending = false;
    if (FOpener == opener)
        return;
    if (FOpener)
        FOpener->removeEventFilter(q);
    FOpener = opener;
    if (opener)
        opener->installEventFilter(q);
}

// Where the host takes the activation, a press on the opener asks before the
// application reads it: as the window system reports it, or as the window
// manager moves the activation to the opener's window. When it reaches the
// opener it must neither ask again nor open the popup again. Only a button
// held over the opener is such a press: the pointer may be there by now for
// a later click. (A grabbing popup's press asks as it comes, and is not
// passed on to the opener.)
void TVexCustomPopupPanelPrivate::armOpener()
{
    const WindowSystem &ws = WindowSystem::instance();
    const QWindow *focus = QGuiApplication::focusWindow();
    const TRootVexPopUpPanelPrivate *host = FRootPanel ? TRootVexPopUpPanelPrivate::get(FRootPanel) : nullptr;
    const bool pressComes = FOpener && FOpener->isVisible() && ws.hostTakesActivation()
        && (host && host->FPressOn ? host->FPressOn == FOpener->window()->windowHandle()
                                   : focus && focus == FOpener->window()->windowHandle() && ws.pointerButtonDown())
        && FOpener->rect().contains(FOpener->mapFromGlobal(QCursor::pos()));
    // It comes at once, or went elsewhere.
    FOpenerPressDue = pressComes ? QDeadlineTimer(500) : QDeadlineTimer();
}

// The opener's button ends its popup, as a menu button does: while the popup
// is up a press on it is a hide request, and neither that press nor one that
// already ended the popup reaches it.
bool TVexCustomPopupPanelPrivate::openerMouse(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!std::exchange(FOpenerPressDue, {}).hasExpired()) {
            // asked already
        } else if (TRootVexPopUpPanel *root = q->rootPanel()) { // not one released, still to be deleted
            if (TRootVexPopUpPanelPrivate *host = TRootVexPopUpPanelPrivate::get(root); host->canRequest())
                host->raiseHideRequest(true);
            FOpenerPressDue = {}; // this press asked
        } else {
            return false;
        }
        FOpenerReleasePending = true;
        return true;
    case QEvent::MouseButtonRelease:
        return std::exchange(FOpenerReleasePending, false);
    default:
        return false;
    }
}

// Every way out ends here: a granted request, the program's hide, the host
// closed or the home window gone.
void TVexCustomPopupPanelPrivate::takeHome(bool windowSystem)
{
    TRootVexPopUpPanel *root = q->rootPanel();
    TRootVexPopUpPanelPrivate *host = root ? TRootVexPopUpPanelPrivate::get(root) : nullptr;
    if (!host || !host->FOldParent) // no home: it is being destroyed, and the panel with it
        return;
    root->removeEventFilter(q);
    if (FHomeWindow)
        FHomeWindow->removeEventFilter(q);
    // Their home is going: popups opened from inside this one go first.
    for (TRootVexPopUpPanel *inner : host->innerPopups())
        if (auto *panel = inner->findChild<TVexCustomPopupPanel *>(QString(), Qt::FindDirectChildrenOnly))
            panel->d->takeHome();

    // Not when another application took over: that would steal its focus.
    // No focus window at all: a dialog of the popup was destroyed with it.
    const QWindow *focus = QGuiApplication::focusWindow();
    const bool wasActive = !windowSystem && WindowSystem::instance().hostTakesActivation()
        && QGuiApplication::applicationState() == Qt::ApplicationActive && (!focus || root->holds(focus));
    // A minimized host would come back minimized: it is not kept.
    const bool offScreen = windowSystem || root->isMinimized() || WindowSystem::instance().hostMinimized(root);
    WindowSystem::instance().beforeHostHides();
    // The window goes first: what the user sees should not wait for the
    // panel's children to follow it home.
    root->hide();
    q->QWidget::setVisible(false);
    q->setParent(host->FOldParent);
    if (QWidget *standIn = FStandIn.data()) {
        if (QLayout *layout = standIn->parentWidget()->layout())
            delete layout->replaceWidget(standIn, q);
        delete standIn;
    }
    // Windows still open over the host (a dialog of a child) stay open, over
    // the home window: Qt's Wayland backend closes a destroyed window's
    // transients, and on X11 they would be transient for nothing.
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->transientParent() == root->windowHandle())
            w->setTransientParent(host->FOldParent->window()->windowHandle());
    for (const QPointer<QWidget> &child : std::exchange(FPinnedRoles, {}))
        if (child)
            child->setBackgroundRole(QPalette::NoRole); // inherits again
    q->move(0, 0);
    // Without a window manager nobody else gives the focus back to the form.
    // A popup this one was opened from takes it back as after a refusal: the
    // window manager may have a late pick of its own.
    QWidget *home = q->parentWidget() ? q->parentWidget()->window() : nullptr;
    if (wasActive && home && home->isVisible() && !home->isMinimized()) {
        if (auto *outer = qobject_cast<TRootVexPopUpPanel *>(home))
            TRootVexPopUpPanelPrivate::get(outer)->reclaimActivation();
        else
            home->activateWindow();
    }
    keepHost(offScreen);
    emit q->dismissed();
}

void TVexCustomPopupPanel::setVisible(bool visible)
{
    if (!visible && rootPanel())
        d->takeHome();
    else
        QWidget::setVisible(visible);
}

void TVexCustomPopupPanel::resizeEvent(QResizeEvent *)
{
    if (TRootVexPopUpPanel *root = rootPanel())
        root->resize(size());
}

// Qt gives a key that a child ignores to its parent: one that reaches the
// panel no child used.
void TVexCustomPopupPanel::keyPressEvent(QKeyEvent *e)
{
    TRootVexPopUpPanel *root = rootPanel();
    if (!root || !d->FEscapeCloses || e->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept(); // the request may release the host
    if (TRootVexPopUpPanelPrivate *host = TRootVexPopUpPanelPrivate::get(root); host->canRequest())
        host->raiseHideRequest(false);
}

bool TVexCustomPopupPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == d->FOpener)
        return d->openerMouse(e);
    if (e->type() != QEvent::Hide)
        return false;
    // A host closed by code or by the application quitting is empty; one
    // that the window system hid has left the screen.
    if (watched == d->FRootPanel) {
        d->takeHome(e->spontaneous());
    } else if (watched == d->FHomeWindow) {
        // A form hidden, closed or minimized has no popup left. Later, not
        // now: a form being destroyed hides itself too, and its children
        // (the panel's home among them) are about to go.
        QPointer<TRootVexPopUpPanel> root = d->FRootPanel;
        QMetaObject::invokeMethod(
            this,
            [this, root] {
                if (root && rootPanel() == root)
                    d->takeHome();
            },
            Qt::QueuedConnection);
    }
    return false;
}
