// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// When the host asks to be hidden, and what happens after a refusal.
#include "popuphost_p.h"

#include "windowsystem_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

// Every trigger comes here. After a refusal the host gets the activation back
// when asked to, or when the veto handler itself took it away (a dialog).
void TRootVexPopUpPanelPrivate::raiseHideRequest(bool refocus)
{
    QPointer<TRootVexPopUpPanel> self(q);
    refocus = refocus || q->isActiveWindow();
    bool Accept = true;
    q->DoHide(Accept);
    if (!self || Accept || !refocus || q->isActiveWindow()
        || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    reclaimActivation();
}

// Until the activation is back, a focus change elsewhere (the window manager's
// own pick, a dialog closing) is no new request: it calls this again.
void TRootVexPopUpPanelPrivate::reclaimActivation()
{
    FReclaim = true;
    // A modal window of someone else blocks the host; its closing moves the
    // focus, and that brings us back here.
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && !q->holds(modal))
        return;
    // A window that closed left the focus with nobody, and the window manager
    // picks the next one when it notices, which was seen to be after it had
    // given the activation back to us. Its pick brings us back here.
    const QWindow *focus = QGuiApplication::focusWindow();
    if ((!focus || !focus->isVisible()) && WindowSystem::instance().windowManagerPicksFocus()) {
        QTimer::singleShot(300, q, [this] { // or it picked nothing
            if (FReclaim && canRequest() && !QGuiApplication::focusWindow())
                reclaimActivation();
        });
        return;
    }
    q->activateWindow();
    // The host's focus widget survives its deactivation: the one to give back.
    if (QWidget *focused = q->focusWidget())
        focused->setFocus(Qt::ActiveWindowFocusReason);
}

TRootVexPopUpPanel *TRootVexPopUpPanel::outerPopup() const
{
    return d->FOldParent ? qobject_cast<TRootVexPopUpPanel *>(d->FOldParent->window()) : nullptr;
}

QList<TRootVexPopUpPanel *> TRootVexPopUpPanelPrivate::innerPopups() const
{
    QList<TRootVexPopUpPanel *> inner;
    for (TRootVexPopUpPanel *host : hosts())
        if (host->isVisible() && host->outerPopup() == q)
            inner << host;
    return inner;
}

// The top-level widget of a window: by its native window where it has one,
// as a press's lookups must not walk all widgets (see hosts()).
static QWidget *widgetOf(const QWindow *window)
{
    if (window->handle())
        if (QWidget *w = QWidget::find(window->winId()); w && w->windowHandle() == window)
            return w;
    const QWidgetList all = QApplication::topLevelWidgets();
    const auto it = std::find_if(all.begin(), all.end(), [window](QWidget *w) { return w->windowHandle() == window; });
    return it != all.end() ? *it : nullptr;
}

// The window that owns a window of ours: the window of its widget's parent
// (a combo box's list, a button's menu, a dialog of a child), of the widget a
// parentless popup passes its focus to (a completer's list), else its
// transient parent (a popup opened from inside the popup).
static const QWindow *ownerOf(const QWindow *window)
{
    const QWidget *widget = widgetOf(window);
    const QWidget *owner = widget ? widget->parentWidget() : nullptr;
    if (!owner && widget && widget->focusProxy() && widget->focusProxy()->window() != widget)
        owner = widget->focusProxy();
    if (owner)
        return owner->window()->windowHandle();
    return window->transientParent() ? window->transientParent() : window->parent();
}

// Asked by its owners, not by its transient parent alone: Qt sets that when it
// makes a window, and a window kept from an earlier popup names that popup's
// host, or none.
bool TRootVexPopUpPanel::holds(const QWindow *window) const
{
    const QWindow *own = windowHandle();
    for (int depth = 0; window && own && depth < 32; ++depth, window = ownerOf(window)) // owners may loop
        if (window == own)
            return true;
    return false;
}

// A dialog of the popup that closes leaves the focus with nobody, or with
// whatever the window manager picks: it belongs back here, at once.
void TRootVexPopUpPanelPrivate::watchInnerFocus(QWindow *window)
{
    if (FInnerFocusWidget)
        FInnerFocusWidget->removeEventFilter(q);
    FInnerFocusWidget = widgetOf(window);
    if (FInnerFocusWidget)
        FInnerFocusWidget->installEventFilter(q);
}

bool TRootVexPopUpPanel::eventFilter(QObject *watched, QEvent *e)
{
    const bool doubleClick = e->type() == QEvent::MouseButtonDblClick;
    if ((e->type() == QEvent::MouseButtonPress || doubleClick) && watched->isWindowType() && isVisible()) {
        auto *window = static_cast<QWindow *>(watched);
        auto *press = static_cast<QMouseEvent *>(e);
        // Qt's Wayland backend gives a press on our other windows to the
        // popup that grabs the pointer, at its place relative to the popup.
        // A second press soon after comes once more as a double click, which
        // a popup window takes for a press outside and closes on: its press
        // has asked already.
        if (window == windowHandle() ? !rect().contains(press->position().toPoint()) : !holds(window))
            return doubleClick || d->pressOutside(window, press);
    }
    if (e->type() == QEvent::Hide && watched == d->FInnerFocusWidget && d->FInnerFocusHeld && isVisible()
        && !d->deciding(d->innerChain()) && QGuiApplication::applicationState() == Qt::ApplicationActive)
        d->reclaimActivation();
    return false;
}

// Wayland: a press on another window of ours while the popup grabs the
// pointer. It is consumed; once a request grants the hide, it goes where the user meant it,
// through the popups outside this one first.
bool TRootVexPopUpPanelPrivate::pressOutside(QWindow *window, QMouseEvent *e)
{
    if (deciding(innerChain()))
        return true;
    // Given to us: meant for the window we were opened from (the form, or the
    // popup this one is inside); Qt's global positions are consistent among
    // the windows of one chain.
    QPointer<QWindow> target = window;
    if (window == q->windowHandle())
        target = FOldParent ? FOldParent->window()->windowHandle() : nullptr;
    // The opener's press ends the popup there, as a menu button's does: it
    // goes on, for the window's sake, to be dropped at the opener.
    const QWidget *opener = FOpener;
    const std::function<void()> openerPressComes = opener && opener->window()->windowHandle() == target
            && opener->rect().contains(opener->mapFromGlobal(e->globalPosition().toPoint()))
        ? FOpenerPressComes
        : nullptr;
    QPointer<TRootVexPopUpPanel> self(q);
    raiseHideRequest(false);
    if ((!self || !self->isVisible()) && target) {
        if (openerPressComes)
            openerPressComes();
        const QPointF local = target->mapFromGlobal(e->globalPosition());
        QMouseEvent press(e->type(), local, local, e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                          e->pointingDevice());
        QCoreApplication::sendEvent(target, &press);
    }
    return true;
}

// This popup's part of a focus change, decided before any popup is asked.
TRootVexPopUpPanelPrivate::Answer TRootVexPopUpPanelPrivate::focusMoved(QWindow *now)
{
    // No window of ours: losing the whole application is WMActivateApp's.
    if (!q->isVisible() || !now)
        return Answer::Stay;
    if (q->holds(now)) {
        FReclaim = false;
        FInnerFocusHeld = now != q->windowHandle();
        if (FInnerFocusHeld && now != FInnerFocus)
            watchInnerFocus(now);
        FInnerFocus = now;
        return Answer::Stay;
    }
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return Answer::Stay;
    // Destroyed, or hidden where we did not see it.
    const bool wentAway = FInnerFocusHeld && (!FInnerFocus || !FInnerFocus->isVisible());
    FInnerFocusHeld = false;
    // The window manager's answer to a press that has asked, and was refused;
    // Mutter 48 can give it twice, after the host has taken the activation back.
    const bool pressAsked = !FPressAnswerDue.hasExpired();
    return FReclaim || wentAway || pressAsked ? Answer::Reclaim : Answer::Request;
}

// A press as the window system reports it, before the window manager moves
// the activation: on another window of ours it asks now, as that move would.
void TRootVexPopUpPanelPrivate::pressSeen()
{
    // Qt's own popup (a menu, a combo box's list) takes the press first, as it
    // grabs the pointer; a modal window blocks the press; a handler deciding
    // is asked nothing more.
    if (QApplication::activePopupWidget() || QGuiApplication::modalWindow()
        || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    Chain chain;
    for (TRootVexPopUpPanel *host : hosts())
        if (host->isVisible() && !(chain = get(host)->popupChain()).isEmpty())
            break; // one chain holds the activation
    // Once the activation has moved, that move is the request.
    const QWindow *focus = QGuiApplication::focusWindow();
    if (chain.isEmpty() || deciding(chain) || !focus
        || std::none_of(chain.begin(), chain.end(), [focus](TRootVexPopUpPanel *host) { return host->holds(focus); }))
        return;
    // Qt has yet to deliver the pointer's leave from a host it just left (a
    // move and a click at once): hidden now, its widget under the pointer
    // would stay hovered into the next popup. The activation's move asks.
    if (std::any_of(chain.begin(), chain.end(), [](TRootVexPopUpPanel *host) { return host->underMouse(); }))
        return;
    QWindow *window = WindowSystem::instance().windowUnderPointer();
    if (!window || !window->isVisible() || window->type() == Qt::ToolTip)
        return;
    QList<Answer> answers;
    for (TRootVexPopUpPanel *host : chain)
        answers << (host->holds(window) ? Answer::Stay : Answer::Request);
    if (!answers.contains(Answer::Request))
        return;
    for (TRootVexPopUpPanel *host : chain) {
        get(host)->FPressOn = window;
        get(host)->FPressAnswerDue = QDeadlineTimer(500); // it comes at once, or not at all
    }
    answerChain(chain, answers, true);
    for (const QPointer<TRootVexPopUpPanel> &host : chain)
        if (host)
            get(host)->FPressOn = nullptr;
}

// This popup and those opened from inside it, innermost first.
TRootVexPopUpPanelPrivate::Chain TRootVexPopUpPanelPrivate::innerChain()
{
    Chain chain;
    for (QList<TRootVexPopUpPanel *> level{q}; !level.isEmpty();) {
        QList<TRootVexPopUpPanel *> next;
        for (TRootVexPopUpPanel *host : level) {
            chain.prepend(host);
            next << get(host)->innerPopups();
        }
        level = next;
    }
    return chain;
}

// Empty when this popup is inside another one, which answers for all.
TRootVexPopUpPanelPrivate::Chain TRootVexPopUpPanelPrivate::popupChain()
{
    const TRootVexPopUpPanel *outer = q->outerPopup();
    return outer && outer->isVisible() ? Chain() : innerChain();
}

// While a handler in the chain is deciding (maybe in a dialog), nobody else
// is asked: its answer decides what the others see.
bool TRootVexPopUpPanelPrivate::deciding(const Chain &chain)
{
    return std::any_of(chain.begin(), chain.end(),
                       [](TRootVexPopUpPanel *host) { return host && get(host)->FRequesting; });
}

// Stops at the first popup that stays: the popups it is inside stay with it.
void TRootVexPopUpPanelPrivate::answerChain(const Chain &chain, const QList<Answer> &answers, bool refocus)
{
    for (int i = 0; i < chain.size(); ++i) {
        const QPointer<TRootVexPopUpPanel> host = chain[i];
        // A minimized host goes home unasked, once Qt sees it hidden.
        if (!host || !host->isVisible() || answers[i] == Answer::Stay || WindowSystem::instance().hostMinimized(host))
            continue;
        if (answers[i] == Answer::Request)
            get(host)->raiseHideRequest(refocus);
        else
            get(host)->reclaimActivation();
        if (host && host->isVisible())
            break;
    }
}

void TRootVexPopUpPanel::FormDeactivate(QWindow *now)
{
    const TRootVexPopUpPanelPrivate::Chain chain = d->popupChain();
    // All decided before any is asked: asking one hides windows that the
    // others' answers depend on.
    QList<TRootVexPopUpPanelPrivate::Answer> answers;
    for (TRootVexPopUpPanel *host : chain)
        answers << TRootVexPopUpPanelPrivate::get(host)->focusMoved(now);
    if (!d->deciding(chain))
        d->answerChain(chain, answers, true);
}

void TRootVexPopUpPanel::FormKeyPress(QKeyEvent *e)
{
    e->ignore();
    if (e->key() != Qt::Key_Escape && e->text() != QLatin1String("\x1b"))
        return;
    // Keys go to the focus widget first and only propagate up to the host
    // when ignored there: those are not typed into the host itself. The
    // host's own focus widget: a Wayland popup is never the active window.
    QWidget *focus = focusWidget();
    if (focus && focus != this && isAncestorOf(focus))
        return;
    // Consumed: the request may have released the host.
    e->accept();
    if (d->canRequest())
        d->raiseHideRequest(false);
}

void TRootVexPopUpPanel::WMActivateApp(Qt::ApplicationState state)
{
    const bool deactivated = d->FAppState == Qt::ApplicationActive && state != Qt::ApplicationActive;
    d->FAppState = state;
    if (!deactivated || WindowSystem::instance().focusStillOurs())
        return;
    const TRootVexPopUpPanelPrivate::Chain chain = d->popupChain();
    if (d->deciding(chain))
        return;
    for (TRootVexPopUpPanel *host : chain) // coming back is a new start
        TRootVexPopUpPanelPrivate::get(host)->FReclaim = false;
    d->answerChain(chain,
                   QList<TRootVexPopUpPanelPrivate::Answer>(chain.size(), TRootVexPopUpPanelPrivate::Answer::Request),
                   false);
}

void TRootVexPopUpPanel::keyPressEvent(QKeyEvent *e)
{
    FormKeyPress(e);
}

void TRootVexPopUpPanel::closeEvent(QCloseEvent *e)
{
    // Any other close is the program's or the application's, and wins: the
    // host hides, and its holder takes back what it holds.
    if (!std::exchange(d->FWindowSystemClose, false))
        return;
    e->ignore();
    if (d->canRequest())
        d->raiseHideRequest(false);
}

bool TRootVexPopUpPanel::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (WindowSystem::instance().isWindowSystemClose(eventType, message))
        d->FWindowSystemClose = true;
    return QWidget::nativeEvent(eventType, message, result);
}
