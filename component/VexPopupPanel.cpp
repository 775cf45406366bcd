#include "VexPopupPanel.h"

#include <QChildEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>

#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

Q_LOGGING_CATEGORY(lcPopupPanel, "vex.popuppanel")

// --- TRootVexPopUpPanel -------------------------------------------------------

TRootVexPopUpPanel::TRootVexPopUpPanel(bool ADrawBorder, QWidget *owner)
    // A tool window with a parent is what Qt's xcb backend marks WM_TRANSIENT_FOR.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , FDrawBorder(ADrawBorder)
{
    // A new form's colour is the window colour; the panel inherits it.
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, pal.base());
    setPalette(pal);

    if (FDrawBorder) {
        setContentsMargins(1, 1, 1, 1);
        // Children paint over their parent, so the frame is a masked sibling
        // kept on top of the panel: it hides the panel's last two columns and
        // rows, which stick out of the client area.
        auto *frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        FBorder = frame;
    }
    CreateParams();
}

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
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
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

void TRootVexPopUpPanel::DoHide(bool &Accept)
{
    if (FOnHideRequest)
        FOnHideRequest(this, Accept);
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
    case QEvent::ChildAdded:
        if (FBorder && static_cast<QChildEvent *>(e)->child() != FBorder)
            FBorder->raise();
        break;
    case QEvent::Resize:
        if (FBorder) {
            FBorder->setGeometry(rect());
            FBorder->setMask(QRegion(rect()) - QRegion(contentsRect()));
        }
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
    // Invisible in its form until popped up; a form's stored geometry,
    // applied after construction, wins over this size.
    setVisible(false);
    resize(100, 100);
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
    if (rootPanel())
        return false;
    QWidget *home = parentWidget();
    if (!home) {
        qCWarning(lcPopupPanel, "Control '%s' has no parent window", qUtf8Printable(objectName()));
        return false;
    }

    auto *root = new TRootVexPopUpPanel(FDrawBorder, home->window());
    FRootPanel = root;
    root->FOldParent = home;
    // From here until the hide the host owns the panel (and the form the host).
    setParent(root);
    move(root->clientOrigin());
    show();
    root->setGeometry(QRect(P, size()));
    root->FOnHideRequest = [this](QObject *Sender, bool &Accept) { RootHideRequest(Sender, Accept); };
    root->show();
    root->activateWindow();
    return true;
}

void TVexCustomPopupPanel::RootHideRequest(QObject *Sender, bool &Accept)
{
    Q_UNUSED(Sender);
    // A copy, so that a handler which replaces itself keeps running intact.
    if (const TOnBeforeHideEvent handler = FOnBeforeHide)
        handler(this, Accept);
    if (!Accept)
        return;

    TRootVexPopUpPanel *root = FRootPanel;
    const bool wasActive = root->isActiveWindow();
    hide();
    setParent(root->FOldParent);
    move(0, 0);
    root->hide();
    // Without a window manager nobody else gives the focus back to the form.
    if (wasActive && parentWidget())
        parentWidget()->activateWindow();
    // The request runs inside one of the host's own handlers.
    root->deleteLater();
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
