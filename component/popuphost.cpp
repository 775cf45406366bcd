// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "popuphost_p.h"

#include "hostaccessible_p.h"
#include "popupframe_p.h"
#include "windowsystem_p.h"

#include <QApplication>
#include <QBackingStore>
#include <QChildEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

TRootVexPopUpPanel::TRootVexPopUpPanel(bool ADrawBorder, QWidget *owner)
    : QWidget(owner, WindowSystem::instance().hostWindowFlags() | Qt::FramelessWindowHint)
    , d(std::make_unique<TRootVexPopUpPanelPrivate>(this, ADrawBorder))
{
    TRootVexPopUpPanelPrivate::hosts() << this;
    // Plasma's styles (Breeze, Oxygen) hand KWin a shadow for a frameless
    // window only with this; they look when they polish the window, at its
    // first show.
    setProperty("_KDE_NET_WM_FORCE_SHADOW", true);
    installHostAccessible();
    // A new form's colour is the window colour. A background role, not a
    // palette of its own: re-parenting into a fresh palette on every popup
    // gives every child a new palette cache key, and the style's pixmap cache
    // fills with one set of pixmaps per popup.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true); // or a window fills with the Window role anyway

    if (d->FDrawBorder) {
        setContentsMargins(1, 1, 1, 1);
        // Kept on top of the panel, it hides the panel's last two columns and
        // rows, which stick out of the client area.
        d->FBorder = new PopupFrame(this);
    }
    // Qt leaves a window made under a disabled widget enabled; the host is
    // disabled as a child would be, so that enabling the form enables it.
    if (!owner->isEnabled()) {
        setEnabled(false);
        setAttribute(Qt::WA_ForceDisabled, false);
    }
    d->FAppState = QGuiApplication::applicationState();
    if (WindowSystem &ws = WindowSystem::instance(); ws.hostTakesActivation()) {
        ws.pressSeen = &TRootVexPopUpPanelPrivate::pressSeen;
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &TRootVexPopUpPanel::WMActivateApp);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &TRootVexPopUpPanel::FormDeactivate);
    } else {
        qApp->installEventFilter(this); // presses on our other windows
    }
    // exit() closes no window: the holder would find out only when destroyed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

// Deleted while shown, the host hides first: the panel goes home while the
// host's state still says where home is.
TRootVexPopUpPanel::~TRootVexPopUpPanel()
{
    hide();
    TRootVexPopUpPanelPrivate::hosts().removeOne(this);
}

QList<TRootVexPopUpPanel *> &TRootVexPopUpPanelPrivate::hosts()
{
    static QList<TRootVexPopUpPanel *> all;
    return all;
}

// A kept host starts each popup as a new one does.
void TRootVexPopUpPanelPrivate::beginPopup()
{
    FReclaim = true;
    FInnerFocusHeld = false;
    FInnerFocus = nullptr;
    if (FInnerFocusWidget)
        std::exchange(FInnerFocusWidget, nullptr)->removeEventFilter(q);
    FWindowSystemClose = false;
    FPressAnswerDue = {};
    FAppState = QGuiApplication::applicationState();
    // As a new window: Qt passes the form's keyboard focus cues on at each
    // show, a Tab in the last popup's window is not for this one.
    q->setAttribute(Qt::WA_KeyboardFocusChange, false);
}

// Each time Qt makes the host's native window (as it is first shown, with
// the panel inside, and again when an OpenGL view in the panel needs another
// kind of surface) and each time it is about to map it. Made earlier, before
// the panel was inside, the window came back destroyed from the second popup
// of a panel with an OpenGL view and a window container.
void TRootVexPopUpPanelPrivate::CreateParams()
{
    WindowSystem::instance().prepareHost(q);
    // A tool window with a transient parent is what Qt's xcb backend marks
    // WM_TRANSIENT_FOR, so that the window manager keeps it above its owner.
    q->windowHandle()->setTransientParent(q->parentWidget()->window()->windowHandle());
    // Windows kept from an earlier popup (a combo box's list, a completer's)
    // were handed to the form as it ended, or name no window at all: on
    // Wayland a popup opens from the popup that holds the grab.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != q && !w->isVisible() && w->windowHandle() && q->holds(w->windowHandle()))
            w->windowHandle()->setTransientParent(q->windowHandle());
}

// Qt paints a window only once it is exposed, and a new window's paint buffer
// is fresh memory: faulting its pages in added 1-2 ms to the first paint.
// Done while the window manager maps the window, it is off the way to the
// screen.
void TRootVexPopUpPanelPrivate::prepareFirstPaint()
{
    QBackingStore *store = q->backingStore();
    if (!store || !q->isVisible() || q->windowHandle()->isExposed())
        return;
    store->resize(q->size());
    store->beginPaint(q->rect());
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter p(device);
        p.fillRect(q->rect(), q->palette().color(q->backgroundRole()));
    }
    store->endPaint();
}

void TRootVexPopUpPanel::DoHide(bool &Accept)
{
    if (!d->FOnHideRequest)
        return;
    // One user action, one request: hiding deactivates the host synchronously,
    // and a veto handler may run a dialog that takes the activation.
    QPointer<TRootVexPopUpPanel> self(this);
    d->FRequesting = true;
    // Called through a copy: the handler may uninstall itself.
    const TOnBeforeHideEvent handler = d->FOnHideRequest;
    handler(this, Accept);
    if (self)
        d->FRequesting = false;
}

// The old parent owned what the host holds, and the host lives only for it.
void TRootVexPopUpPanelPrivate::oldParentDestroyed()
{
    // QWidget signals its destruction before QPointer lets go of it.
    FOldParent = nullptr;
    FOnHideRequest = nullptr;
    q->hide();
    for (QObject *child : q->children())
        if (child != FBorder && child->isWidgetType())
            delete child;
    if (FRequesting) { // never inside one of our own handlers
        q->setParent(nullptr); // or the old parent deletes its children now
        q->deleteLater();
    } else {
        delete q;
    }
}

void TRootVexPopUpPanel::FormActivate()
{
    raise();
}

bool TRootVexPopUpPanel::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::WinIdChange:
    case QEvent::Show: // before the map: Qt 6.8 writes the window's types again when it shows it
        if (internalWinId())
            d->CreateParams();
        break;
    case QEvent::ChildAdded:
        if (d->FBorder && static_cast<QChildEvent *>(e)->child() != d->FBorder)
            d->FBorder->raise();
        break;
    case QEvent::Resize:
        if (d->FBorder)
            d->FBorder->fit(rect());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
