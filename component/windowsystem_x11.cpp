// X11: the host is a managed tool window, transient for its form, which the
// window manager activates and keeps above the form.
#include "windowsystem_p.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#if defined(VEX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define VEX_XCB 1
#endif

namespace {

#ifdef VEX_XCB
xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
#endif

class X11 : public WindowSystem
{
public:
    void prepareHost(QWidget *host) const override
    {
        // Typed as a drop-down menu, so that a compositing manager gives it
        // the shadow of menus.
        host->setAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu);
#ifdef VEX_XCB
        xcb_connection_t *c = connection();
        if (!c)
            return;
        const auto wid = xcb_window_t(host->internalWinId());
        static const xcb_atom_t netWmState = internAtom(c, "_NET_WM_STATE");
        // Above every window, as menus are: another application's always-on-top
        // window is in the window manager's layer above normal ones. Not by
        // Qt::WindowStaysOnTopHint: with it Qt 6.4 left a window container in
        // the panel blank from the second popup on.
        static const xcb_atom_t states[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                            internAtom(c, "_NET_WM_STATE_ABOVE")};
        // Only valid before the first map: afterwards the window manager owns
        // the property and rewrites it at its next state change.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, netWmState, XCB_ATOM_ATOM, 32, 2, states);
        // Lets the server restore what the popup covered without repainting it.
        const uint32_t saveUnder = 1;
        xcb_change_window_attributes(c, wid, XCB_CW_SAVE_UNDER, &saveUnder);
#endif
    }

    bool windowManagerPicksFocus() const override { return true; }

    // The window manager's close arrives as a WM_DELETE_WINDOW client message;
    // Qt turns it into the same spontaneous QCloseEvent as closeAllWindows().
    bool isWindowSystemClose(const QByteArray &eventType, void *message) const override
    {
#ifdef VEX_XCB
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = static_cast<const xcb_client_message_event_t *>(message);
        static const xcb_atom_t deleteWindow = internAtom(connection(), "WM_DELETE_WINDOW");
        return m->format == 32 && m->data.data32[0] == deleteWindow;
#else
        return WindowSystem::isWindowSystemClose(eventType, message);
#endif
    }

    // Qt's xcb backend calls the application inactive when no FocusIn follows
    // a FocusOut within its timer. A slow event loop misses that timer while
    // the window manager is handing the focus to another window of ours (a
    // dialog being mapped); the X server knows where the focus really is.
    bool focusStillOurs() const override
    {
#ifdef VEX_XCB
        xcb_connection_t *c = connection();
        if (!c)
            return false;
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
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
};

const WindowSystem::Backend backend("xcb", [] { return std::make_unique<X11>(); });

} // namespace
