#include "VexPopupPanel.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QBackingStore>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <utility>

#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

Q_LOGGING_CATEGORY(lcPopupPanel, "vex.popuppanel")

// --- Platform differences -----------------------------------------------------

#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
static xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
#endif

static bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A Wayland client cannot place a top-level window, only a popup relative to
// its parent, and Qt makes one of a Qt::Popup with a transient parent. Such a
// popup grabs the pointer and the keys and never becomes the active window:
// a press on another window of ours, not activation, is the trigger there,
// and the compositor's own dismissal closes it without asking.
static bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

static Qt::WindowType hostWindowType()
{
    return onWayland() ? Qt::Popup : Qt::Tool;
}

// The X11 host is activated like any window, and gives the activation back
// when it goes. A Wayland popup takes the keys by its grab and is never
// activated; asking for activation there would only have the compositor
// move the focus.
static bool hostTakesActivation()
{
    return !onWayland();
}

// An X11 window manager gives the focus to a window of its choice when the
// focused one goes; without one, the focus stays where it was.
static bool windowManagerPicksFocus()
{
    return onX11();
}

namespace {
// Qt's Wayland backend makes a grabbing popup only once the application has
// had input from a seat; before that a Qt::Popup becomes a toplevel, placed
// by the compositor.
struct InputSeen : QObject
{
    bool seen = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            if (e->spontaneous()) {
                seen = true;
                qApp->removeEventFilter(this); // every event passed here until then
            }
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

static bool hadInput()
{
    static InputSeen *input = [] {
        auto *filter = new InputSeen;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    return input->seen;
}

// Qt's xcb backend calls the application inactive when no FocusIn follows a
// FocusOut within its timer. A slow event loop misses that timer while the
// window manager is handing the focus to another window of ours (a dialog
// being mapped); the X server knows where the focus really is.
static bool focusStillOurs()
{
#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !onX11())
        return false;
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    free(reply);
    const QWindowList ours = QGuiApplication::allWindows();
    return focus != XCB_NONE && std::any_of(ours.begin(), ours.end(), [focus](QWindow *w) {
        return w->handle() && w->isVisible() && w->winId() == focus;
    });
#else
    return false;
#endif
}

// The window manager's close arrives as a WM_DELETE_WINDOW client message;
// Qt turns it into the same spontaneous QCloseEvent as closeAllWindows().
static bool isWindowSystemClose(const QByteArray &eventType, void *message)
{
#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *e = static_cast<const xcb_generic_event_t *>(message);
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *m = static_cast<const xcb_client_message_event_t *>(message);
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    static const xcb_atom_t deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    return m->format == 32 && m->data.data32[0] == deleteWindow;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

// --- Placement ----------------------------------------------------------------

// Qt keeps a screen's top-left at the same point in logical and in device
// pixels, and scales from there.
static QPoint toDevice(QPoint p, const QScreen *s)
{
    const QPoint o = s->geometry().topLeft();
    return o + ((p - o) * s->devicePixelRatio());
}

static QPoint fromDevice(QPoint p, const QScreen *s)
{
    const QPoint o = s->geometry().topLeft();
    return o + ((p - o) / s->devicePixelRatio());
}

static QRect deviceGeometry(const QScreen *s)
{
    return QRect(s->geometry().topLeft(), s->geometry().size() * s->devicePixelRatio());
}

static QScreen *screenNearest(QPoint p)
{
    if (QScreen *s = QGuiApplication::screenAt(p))
        return s;
    const QList<QScreen *> screens = QGuiApplication::screens();
    auto distance = [p](const QScreen *s) {
        const QRect g = s->geometry();
        const QPoint inside(std::clamp(p.x(), g.left(), g.right()), std::clamp(p.y(), g.top(), g.bottom()));
        return (p - inside).manhattanLength();
    };
    return *std::min_element(screens.begin(), screens.end(),
                             [&](QScreen *a, QScreen *b) { return distance(a) < distance(b); });
}

// Qt's rule for the screen of a top-level window: the one under the centre of
// its rectangle in device pixels, the current one first; under none, the last
// one it touches.
static QScreen *screenHolding(const QRect &device, QScreen *current)
{
    const QPoint centre = device.center();
    if (deviceGeometry(current).contains(centre))
        return current;
    QScreen *fallback = current;
    for (QScreen *s : QGuiApplication::screens()) {
        if (deviceGeometry(s).contains(centre))
            return s;
        if (deviceGeometry(s).intersects(device))
            fallback = s;
    }
    return fallback;
}

// The host's screen and logical rectangle for a popup whose top-left is P.
// A window shows at the scale of the screen Qt holds it on, and Qt moves one
// that reaches into a screen of another scale there, reading its device size
// at the new scale: a popup asked for on a screen at 2 that reached one at 1
// came out twice its size, the panel in its corner. So the host is made, at
// P's device pixel, with the panel's logical size at the scale of the screen
// that will hold it: P's screen while the popup's centre stays on it,
// otherwise the one the centre falls on.
static std::pair<QScreen *, QRect> placeHost(QPoint P, QSize size)
{
    if (onWayland()) // the compositor places it, relative to the form
        return {nullptr, QRect(P, size)};
    QScreen *home = screenNearest(P);
    const QPoint at = toDevice(P, home);
    QScreen *holder = screenHolding(QRect(at, size * home->devicePixelRatio()), home);
    // Where its centre crosses back at the other scale, neither screen keeps
    // it: left on P's, Qt moves it once and it shows at the wrong size.
    if (holder == home || screenHolding(QRect(at, size * holder->devicePixelRatio()), holder) != holder)
        holder = home;
    return {holder, QRect(fromDevice(at, holder), size)};
}

// As Qt's menus keep themselves on screen: inside the available area of the
// screen holding the top-left, shifted left at the right edge and up at the
// bottom, then clamped to the left and top.
static QRect keptOnScreen(QRect r, int above = INT_MIN)
{
    if (onWayland()) // the compositor does, at the output's edges
        return r;
    const QRect area = screenNearest(r.topLeft())->availableGeometry();
    if (r.bottom() > area.bottom() && above != INT_MIN && above - r.height() >= area.top())
        r.moveBottom(above - 1); // an anchor's popup flips above it
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    r.moveLeft(std::max(r.left(), area.left()));
    r.moveTop(std::max(r.top(), area.top()));
    return r;
}

// --- TRootVexPopUpPanel -------------------------------------------------------

namespace {
// A 1-pixel line at a fractional scale covers a fractional number of device
// pixels, and rounding makes the top and left sides thicker than the others.
// The frame is drawn in device pixels instead: the same whole number on every
// side, one per whole step of scale, as Qt's own menus have it.
class PopupFrame : public QWidget
{
public:
    explicit PopupFrame(QWidget *host)
        : QWidget(host)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Wide enough for the drawn line at any scale from 1 up (2 device pixels
    // at 1.5 are 1.33 logical ones); the panel shows through the rest.
    void fit(const QRect &r)
    {
        setGeometry(r);
        setMask(QRegion(rect()) - QRegion(rect().adjusted(2, 2, -2, -2)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        const int t = qMax(1, qRound(dpr));
        // What Qt makes the window's size in device pixels.
        const int w = qRound(width() * dpr), h = qRound(height() * dpr);
        p.scale(1 / dpr, 1 / dpr);
        const QColor c = palette().color(QPalette::WindowText);
        p.fillRect(0, 0, w, t, c);
        p.fillRect(0, h - t, w, t, c);
        p.fillRect(0, t, t, h - 2 * t, c);
        p.fillRect(w - t, t, t, h - 2 * t, c);
    }
};
} // namespace

#if QT_CONFIG(accessibility)
namespace {
// A screen reader announces a window as it is activated, by its role and
// name; a plain unnamed widget it passed over in silence. To a screen reader
// the host is what a dialog is, a window of ordinary controls over its form,
// and the frame is only drawing.
class HostAccessible : public QAccessibleWidget
{
public:
    explicit HostAccessible(QWidget *host)
        : QAccessibleWidget(host, QAccessible::Dialog)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The panel's name, else its form's title (an outer popup has none).
        const auto *panel = widget()->findChild<TVexCustomPopupPanel *>(QString(), Qt::FindDirectChildrenOnly);
        if (panel && !panel->accessibleName().isEmpty())
            return panel->accessibleName();
        for (const QWindow *w = widget()->windowHandle()->transientParent(); w; w = w->transientParent())
            if (!w->title().isEmpty())
                return w->title();
        return TVexCustomPopupPanel::tr("Popup");
    }

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> c = controls();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(controls().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> controls() const
    {
        QList<QWidget *> found;
        for (QObject *o : widget()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !dynamic_cast<PopupFrame *>(w))
                found << w;
        return found;
    }
};

QAccessibleInterface *hostAccessible(const QString &className, QObject *object)
{
    return className == QLatin1String("TRootVexPopUpPanel") ? new HostAccessible(static_cast<QWidget *>(object))
                                                            : nullptr;
}
} // namespace
#endif

TRootVexPopUpPanel::TRootVexPopUpPanel(bool ADrawBorder, QWidget *owner)
    : QWidget(nullptr, hostWindowType() | Qt::FramelessWindowHint)
    , FDrawBorder(ADrawBorder)
{
#if QT_CONFIG(accessibility)
    static const bool factory = (QAccessible::installFactory(hostAccessible), true);
    Q_UNUSED(factory);
#endif
    // A new form's colour is the window colour. A background role, not a
    // palette of its own: re-parenting into a fresh palette on every popup
    // gives every child a new palette cache key, and the style's pixmap cache
    // fills with one set of pixmaps per popup.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true); // or a window fills with the Window role anyway

    if (FDrawBorder) {
        setContentsMargins(1, 1, 1, 1);
        // Children paint over their parent, so the frame is a masked sibling
        // kept on top of the panel: it hides the panel's last two columns and
        // rows, which stick out of the client area.
        FBorder = new PopupFrame(this);
    }
    CreateParams();
    // A tool window with a transient parent is what Qt's xcb backend marks
    // WM_TRANSIENT_FOR, so that the window manager keeps it above its owner.
    windowHandle()->setTransientParent(owner->window()->windowHandle());

    FAppState = QGuiApplication::applicationState();
    if (onWayland()) {
        qApp->installEventFilter(this); // presses on our other windows
    } else {
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &TRootVexPopUpPanel::WMActivateApp);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &TRootVexPopUpPanel::FormDeactivate);
    }
    // exit() closes no window: the holder would find out only when destroyed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

void TRootVexPopUpPanel::CreateParams()
{
    // Qt 6.4 only applies the window type once the native window exists.
    // create(), not winId(): winId() would make every widget of the owner
    // window native, the panel's children included.
    create();
    setAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu);

#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
    // The offscreen platform answers to the X11 interface too, without a connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !onX11())
        return;
    xcb_connection_t *c = x11->connection();
    const auto wid = xcb_window_t(internalWinId());
    static const xcb_atom_t netWmState = internAtom(c, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbar = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    // Only valid before the first map: afterwards the window manager owns the
    // property and rewrites it at its next state change.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, netWmState, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
    // Lets the server restore what the popup covered without repainting it.
    const uint32_t saveUnder = 1;
    xcb_change_window_attributes(c, wid, XCB_CW_SAVE_UNDER, &saveUnder);
#endif
}

// Qt paints a window only once it is exposed, and a new window's paint buffer
// is fresh memory: faulting its pages in added 1-2 ms to the first paint.
// Done while the window manager maps the window, it is off the way to the
// screen.
void TRootVexPopUpPanel::prepareFirstPaint()
{
    QBackingStore *store = backingStore();
    if (!store || !isVisible() || windowHandle()->isExposed())
        return;
    store->resize(size());
    store->beginPaint(rect());
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter p(device);
        p.fillRect(rect(), palette().color(backgroundRole()));
    }
    store->endPaint();
}

void TRootVexPopUpPanel::DoHide(bool &Accept)
{
    if (!FOnHideRequest)
        return;
    // One user action, one request: hiding deactivates the host synchronously,
    // and a veto handler may run a dialog that takes the activation.
    QPointer<TRootVexPopUpPanel> self(this);
    FRequesting = true;
    // Called through a copy: the handler may uninstall itself.
    const TOnBeforeHideEvent handler = FOnHideRequest;
    handler(this, Accept);
    if (self)
        FRequesting = false;
}

// The old parent owned what the host holds, and the host lives only for it.
void TRootVexPopUpPanel::oldParentDestroyed()
{
    // QWidget signals its destruction before QPointer lets go of it.
    FOldParent = nullptr;
    FOnHideRequest = nullptr;
    hide();
    for (QObject *child : children())
        if (child != FBorder && child->isWidgetType())
            delete child;
    if (FRequesting) // never inside one of our own handlers
        deleteLater();
    else
        delete this;
}

void TRootVexPopUpPanel::FormActivate()
{
    raise();
}

// Every trigger comes here. After a refusal the host gets the activation back
// when asked to, or when the veto handler itself took it away (a dialog).
void TRootVexPopUpPanel::raiseHideRequest(bool refocus)
{
    QPointer<TRootVexPopUpPanel> self(this);
    refocus = refocus || isActiveWindow();
    bool Accept = true;
    DoHide(Accept);
    if (!self || Accept || !refocus || isActiveWindow()
        || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    reclaimActivation();
}

// Until the activation is back, a focus change elsewhere (the window manager's
// own pick, a dialog closing) is no new request: it calls this again.
void TRootVexPopUpPanel::reclaimActivation()
{
    FReclaim = true;
    // A modal window of someone else blocks the host; its closing moves the
    // focus, and that brings us back here.
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && !holds(modal))
        return;
    // A window that closed left the focus with nobody, and the window manager
    // picks the next one when it notices, which was seen to be after it had
    // given the activation back to us. Its pick brings us back here.
    const QWindow *focus = QGuiApplication::focusWindow();
    if ((!focus || !focus->isVisible()) && windowManagerPicksFocus()) {
        QTimer::singleShot(300, this, [this] { // or it picked nothing
            if (FReclaim && canRequest() && !QGuiApplication::focusWindow())
                reclaimActivation();
        });
        return;
    }
    activateWindow();
    // The host's focus widget survives its deactivation: the one to give back.
    if (QWidget *focused = focusWidget())
        focused->setFocus(Qt::ActiveWindowFocusReason);
}

TRootVexPopUpPanel *TRootVexPopUpPanel::outerPopup() const
{
    return FOldParent ? qobject_cast<TRootVexPopUpPanel *>(FOldParent->window()) : nullptr;
}

QList<TRootVexPopUpPanel *> TRootVexPopUpPanel::innerPopups() const
{
    QList<TRootVexPopUpPanel *> inner;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *host = qobject_cast<TRootVexPopUpPanel *>(w); host && host->isVisible() && host->outerPopup() == this)
            inner << host;
    return inner;
}

bool TRootVexPopUpPanel::holds(const QWindow *window) const
{
    const QWindow *own = windowHandle();
    return window && (window == own || own->isAncestorOf(window, QWindow::IncludeTransients));
}

// A dialog of the popup that closes leaves the focus with nobody, or with
// whatever the window manager picks: it belongs back here, at once.
void TRootVexPopUpPanel::watchInnerFocus(QWindow *window)
{
    if (FInnerFocusWidget)
        FInnerFocusWidget->removeEventFilter(this);
    const QWidgetList all = QApplication::topLevelWidgets();
    const auto it = std::find_if(all.begin(), all.end(), [window](QWidget *w) { return w->windowHandle() == window; });
    FInnerFocusWidget = it != all.end() ? *it : nullptr;
    if (FInnerFocusWidget)
        FInnerFocusWidget->installEventFilter(this);
}

bool TRootVexPopUpPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && watched->isWindowType() && isVisible()) {
        auto *window = static_cast<QWindow *>(watched);
        auto *press = static_cast<QMouseEvent *>(e);
        // Qt's Wayland backend gives a press on our other windows to the
        // popup that grabs the pointer, at its place relative to the popup.
        if (window == windowHandle() ? !rect().contains(press->position().toPoint()) : !holds(window))
            return pressOutside(window, press);
    }
    if (e->type() == QEvent::Hide && watched == FInnerFocusWidget && FInnerFocusHeld && isVisible()
        && !deciding(innerChain()) && QGuiApplication::applicationState() == Qt::ApplicationActive)
        reclaimActivation();
    return false;
}

// Wayland: a press on another window of ours while the popup grabs the
// pointer. It is consumed; once a request grants the hide, it goes where the
// user meant it, through the popups outside this one first.
bool TRootVexPopUpPanel::pressOutside(QWindow *window, QMouseEvent *e)
{
    if (deciding(innerChain()))
        return true;
    // Given to us: meant for the window we were opened from (the form, or the
    // popup this one is inside); Qt's global positions are consistent among
    // the windows of one chain.
    QPointer<QWindow> target = window;
    if (window == windowHandle())
        target = FOldParent ? FOldParent->window()->windowHandle() : nullptr;
    QPointer<TRootVexPopUpPanel> self(this);
    raiseHideRequest(false);
    if ((!self || !isVisible()) && target) {
        const QPointF local = target->mapFromGlobal(e->globalPosition());
        QMouseEvent press(e->type(), local, local, e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                          e->pointingDevice());
        QCoreApplication::sendEvent(target, &press);
    }
    return true;
}

// This popup's part of a focus change, decided before any popup is asked.
TRootVexPopUpPanel::Answer TRootVexPopUpPanel::focusMoved(QWindow *now)
{
    // No window of ours: losing the whole application is WMActivateApp's.
    if (!isVisible() || !now)
        return Answer::Stay;
    if (holds(now)) {
        FReclaim = false;
        FInnerFocusHeld = now != windowHandle();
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
    return FReclaim || wentAway ? Answer::Reclaim : Answer::Request;
}

// This popup and those opened from inside it, innermost first.
QList<QPointer<TRootVexPopUpPanel>> TRootVexPopUpPanel::innerChain()
{
    QList<QPointer<TRootVexPopUpPanel>> chain;
    for (QList<TRootVexPopUpPanel *> level{this}; !level.isEmpty();) {
        QList<TRootVexPopUpPanel *> next;
        for (TRootVexPopUpPanel *host : level) {
            chain.prepend(host);
            next << host->innerPopups();
        }
        level = next;
    }
    return chain;
}

// Empty when this popup is inside another one, which answers for all.
QList<QPointer<TRootVexPopUpPanel>> TRootVexPopUpPanel::popupChain()
{
    const TRootVexPopUpPanel *outer = outerPopup();
    return outer && outer->isVisible() ? QList<QPointer<TRootVexPopUpPanel>>() : innerChain();
}

// While a handler in the chain is deciding (maybe in a dialog), nobody else
// is asked: its answer decides what the others see.
bool TRootVexPopUpPanel::deciding(const QList<QPointer<TRootVexPopUpPanel>> &chain)
{
    return std::any_of(chain.begin(), chain.end(), [](TRootVexPopUpPanel *host) { return host && host->FRequesting; });
}

// Stops at the first popup that stays: the popups it is inside stay with it.
void TRootVexPopUpPanel::answerChain(const QList<QPointer<TRootVexPopUpPanel>> &chain,
                                     const QList<Answer> &answers, bool refocus)
{
    for (int i = 0; i < chain.size(); ++i) {
        const QPointer<TRootVexPopUpPanel> host = chain[i];
        if (!host || !host->isVisible() || answers[i] == Answer::Stay)
            continue;
        if (answers[i] == Answer::Request)
            host->raiseHideRequest(refocus);
        else
            host->reclaimActivation();
        if (host && host->isVisible())
            break;
    }
}

void TRootVexPopUpPanel::FormDeactivate(QWindow *now)
{
    const QList<QPointer<TRootVexPopUpPanel>> chain = popupChain();
    // All decided before any is asked: asking one hides windows that the
    // others' answers depend on.
    QList<Answer> answers;
    for (TRootVexPopUpPanel *host : chain)
        answers << host->focusMoved(now);
    if (!deciding(chain))
        answerChain(chain, answers, true);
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
    if (canRequest())
        raiseHideRequest(false);
}

void TRootVexPopUpPanel::WMActivateApp(Qt::ApplicationState state)
{
    const bool deactivated = FAppState == Qt::ApplicationActive && state != Qt::ApplicationActive;
    FAppState = state;
    if (!deactivated || focusStillOurs())
        return;
    const QList<QPointer<TRootVexPopUpPanel>> chain = popupChain();
    if (deciding(chain))
        return;
    for (TRootVexPopUpPanel *host : chain) // coming back is a new start
        host->FReclaim = false;
    answerChain(chain, QList<Answer>(chain.size(), Answer::Request), false);
}

void TRootVexPopUpPanel::keyPressEvent(QKeyEvent *e)
{
    FormKeyPress(e);
}

void TRootVexPopUpPanel::closeEvent(QCloseEvent *e)
{
    // Any other close is the program's or the application's, and wins: the
    // host hides, and its holder takes back what it holds.
    if (!std::exchange(FWindowSystemClose, false))
        return;
    e->ignore();
    if (canRequest())
        raiseHideRequest(false);
}

bool TRootVexPopUpPanel::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (isWindowSystemClose(eventType, message))
        FWindowSystemClose = true;
    return QWidget::nativeEvent(eventType, message, result);
}

bool TRootVexPopUpPanel::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::ChildAdded:
        if (FBorder && static_cast<QChildEvent *>(e)->child() != FBorder)
            FBorder->raise();
        break;
    case QEvent::Resize:
        if (FBorder)
            static_cast<PopupFrame *>(FBorder)->fit(rect());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

// --- TVexCustomPopupPanel ----------------------------------------------------

TVexCustomPopupPanel::TVexCustomPopupPanel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    if (onWayland())
        hadInput(); // starts watching for it
    // Invisible in its form until popped up; a form's stored geometry,
    // applied after construction, wins over this size.
    setVisible(false);
    resize(100, 100);
}

TVexCustomPopupPanel::~TVexCustomPopupPanel()
{
    // Destroyed while popped up: the host has nothing left to show.
    if (TRootVexPopUpPanel *root = rootPanel()) {
        root->removeEventFilter(this);
        root->FOnHideRequest = nullptr;
        root->hide();
        root->deleteLater();
    }
}

TRootVexPopUpPanel *TVexCustomPopupPanel::rootPanel() const
{
    return FRootPanel && parentWidget() == FRootPanel ? FRootPanel.data() : nullptr;
}

void TVexCustomPopupPanel::SetDrawBorder(bool value)
{
    FDrawBorder = value;
}

bool TVexCustomPopupPanel::Popup(const QPoint &P)
{
    return popUp(FKeepOnScreen ? keptOnScreen(QRect(P, size())).topLeft() : P);
}

bool TVexCustomPopupPanel::PopupBelow(QWidget *anchor)
{
    if (!anchor)
        return false;
    const QPoint top = anchor->mapToGlobal(QPoint(0, 0));
    return popUp(keptOnScreen(QRect(top + QPoint(0, anchor->height()), size()), top.y()).topLeft());
}

bool TVexCustomPopupPanel::popUp(QPoint P)
{
    if (rootPanel())
        return false;
    QWidget *home = parentWidget();
    if (!home) {
        qCWarning(lcPopupPanel, "Control '%s' has no parent window", qUtf8Printable(objectName()));
        return false;
    }
    if (onWayland() && !hadInput()) {
        qCWarning(lcPopupPanel, "Control '%s' cannot pop up before the application has had input: "
                                "Wayland places a popup only in answer to one", qUtf8Printable(objectName()));
        return false;
    }

    // Owned by nobody: it releases itself after the hide, or goes with home.
    auto *root = new TRootVexPopUpPanel(FDrawBorder, home->window());
    FRootPanel = root;
    root->FOldParent = home;
    connect(home, &QObject::destroyed, root, &TRootVexPopUpPanel::oldParentDestroyed);
    // Its calendars and number fields read as they did at home: a top-level
    // window has the application's locale, not the form's.
    root->setLocale(home->locale());
    // From here until the hide the host owns the panel.
    setParent(root);
    keepOwnColours();
    move(root->clientOrigin());
    show();
    const auto [screen, geometry] = placeHost(P, size());
    if (screen)
        root->setScreen(screen);
    root->setGeometry(geometry);
    root->FOnHideRequest = [this](QObject *Sender, bool &Accept) { RootHideRequest(Sender, Accept); };
    FHomeWindow = home->window();
    FHomeWindow->installEventFilter(this);
    root->installEventFilter(this);
    root->show();
    if (hostTakesActivation())
        root->activateWindow();
    else // the focus widget that the grab's keys go to
        setFocus(Qt::PopupFocusReason);
    root->prepareFirstPaint();
    emit poppedUp();
    return true;
}

// The host's background role reaches every child that has no role of its own,
// also those whose palette gives that role at home a colour of its own (a
// colour swatch): those keep their home role while popped up.
void TVexCustomPopupPanel::keepOwnColours()
{
    const QPalette::ColorRole hostRole = parentWidget()->backgroundRole();
    const QPalette::ColorRole homeRole = FRootPanel->FOldParent->backgroundRole();
    if (hostRole == homeRole)
        return;
    for (QWidget *child : findChildren<QWidget *>()) {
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
    QPointer<TVexCustomPopupPanel> self(this);
    TRootVexPopUpPanel *root = FRootPanel;
    // A copy, so that a handler which replaces itself keeps running intact.
    if (const TOnBeforeHideEvent handler = FOnBeforeHide)
        handler(this, Accept);
    // The handler may have destroyed the panel, or taken it out itself.
    if (!Accept || !self || rootPanel() != root)
        return;
    takeHome();
}

// Every way out ends here: a granted request, the program's hide, the host
// closed or the home window gone.
void TVexCustomPopupPanel::takeHome()
{
    TRootVexPopUpPanel *root = rootPanel();
    if (!root || !root->FOldParent) // no home: it is being destroyed, and the panel with it
        return;
    root->removeEventFilter(this);
    if (FHomeWindow)
        FHomeWindow->removeEventFilter(this);
    // Their home is going: popups opened from inside this one go first.
    for (TRootVexPopUpPanel *inner : root->innerPopups())
        if (auto *panel = inner->findChild<TVexCustomPopupPanel *>(QString(), Qt::FindDirectChildrenOnly))
            panel->takeHome();

    // Not when another application took over: that would steal its focus.
    // No focus window at all: a dialog of the popup was destroyed with it.
    const QWindow *focus = QGuiApplication::focusWindow();
    const bool wasActive = hostTakesActivation() && QGuiApplication::applicationState() == Qt::ApplicationActive
                           && (!focus || root->holds(focus));
    // The window goes first: what the user sees should not wait for the
    // panel's children to follow it home.
    root->hide();
    QWidget::setVisible(false);
    setParent(root->FOldParent);
    // Windows still open over the host (a dialog of a child) stay open, over
    // the home window: Qt's Wayland backend closes a destroyed window's
    // transients, and on X11 they would be transient for nothing.
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->transientParent() == root->windowHandle())
            w->setTransientParent(root->FOldParent->window()->windowHandle());
    for (const QPointer<QWidget> &child : std::exchange(FPinnedRoles, {}))
        if (child)
            child->setBackgroundRole(QPalette::NoRole); // inherits again
    move(0, 0);
    // Without a window manager nobody else gives the focus back to the form.
    // A popup this one was opened from takes it back as after a refusal: the
    // window manager may have a late pick of its own.
    QWidget *home = parentWidget() ? parentWidget()->window() : nullptr;
    if (wasActive && home && home->isVisible() && !home->isMinimized()) {
        if (auto *outer = qobject_cast<TRootVexPopUpPanel *>(home))
            outer->reclaimActivation();
        else
            home->activateWindow();
    }
    // Maybe inside one of the host's own handlers.
    root->deleteLater();
    emit dismissed();
}

void TVexCustomPopupPanel::setVisible(bool visible)
{
    if (!visible && rootPanel())
        takeHome();
    else
        QWidget::setVisible(visible);
}

void TVexCustomPopupPanel::resizeEvent(QResizeEvent *)
{
    if (TRootVexPopUpPanel *root = rootPanel())
        root->resize(size());
}

bool TVexCustomPopupPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::Hide)
        return false;
    // A host closed by code or by the application quitting is empty.
    if (watched == FRootPanel) {
        takeHome();
    } else if (watched == FHomeWindow) {
        // A form hidden, closed or minimized has no popup left. Later, not
        // now: a form being destroyed hides itself too, and its children
        // (the panel's home among them) are about to go.
        QPointer<TRootVexPopUpPanel> root = FRootPanel;
        QMetaObject::invokeMethod(this, [this, root] {
            if (root && rootPanel() == root)
                takeHome();
        }, Qt::QueuedConnection);
    }
    return false;
}

void TVexCustomPopupPanel::setDesignMode(bool on)
{
    if (FDesigning == on)
        return;
    FDesigning = on;
    setVisible(on);
    update();
}

// Halves toward minus infinity, so that text wider than the panel is cut off
// evenly on both sides.
static int halfDown(int v)
{
    return v / 2 - (v % 2 < 0);
}

void TVexCustomPopupPanel::paintEvent(QPaintEvent *)
{
    if (!FDesigning)
        return;
    QPainter p(this);
    const QRect R = rect();
    // Fusion's grey nearest to that of inactive window borders, and unlike the
    // window colour it stands out from the form.
    const QColor fill = palette().color(QPalette::Midlight);
    p.fillRect(R, fill);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(R.adjusted(0, 0, -1, -1));

    const QString text = tr("Place control here");
    const QFontMetrics fm = fontMetrics();
    p.setPen(palette().color(QPalette::WindowText));
    // The text's cell is filled too, so that the frame never runs through it.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(fill);
    p.drawText(halfDown(R.width() - fm.horizontalAdvance(text)),
               halfDown(R.height() - fm.height()) + fm.ascent(), text);
}
