// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// X11: the host is a managed tool window, transient for its form, which the
// window manager activates and keeps above the form.
#include "windowsystem_p.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <xcb/xcb.h>
#ifdef VEX_HAVE_XCB_XINPUT
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSet>
#include <xcb/xinput.h>
#endif

namespace {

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

QWindow *ourWindow(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto it =
        std::find_if(windows.begin(), windows.end(), [id](QWindow *w) { return w->handle() && w->winId() == id; });
    return it != windows.end() ? *it : nullptr;
}

#ifdef VEX_HAVE_XCB_XINPUT
// XInput's raw events reach every client that selects them, whoever grabs the
// keyboard or the pointer, as the user types and clicks.
//
// Mutter offers no close action for a window typed as a menu, and takes its
// close key, Alt+F4, all the same: the popup never sees it, and the user has
// no key that closes it. An Alt+F4 typed into a host that the window manager
// would not close becomes the window manager's close message to it,
// WM_DELETE_WINDOW, asked as any window system's close.
//
// A window manager that activates a window on a click grabs the press, moves
// the activation, and only then lets the press go on to the window: the raw
// press tells of it first.
class RawInputWatch : public QAbstractNativeEventFilter
{
public:
    RawInputWatch(xcb_connection_t *c, const WindowSystem &ws)
        : c(c)
        , ws(ws)
    {
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
        if (!xi || !xi->present)
            return;
        opcode = xi->major_opcode;
        findKeys();
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                   | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        xcb_input_xi_select_events(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 1, &mask.head);
        qApp->installNativeEventFilter(this);
    }

    // Only live hosts: one per popup would pile up over a long run.
    void watch(QWidget *host)
    {
        hosts.removeAll(nullptr);
        if (!hosts.contains(host))
            hosts << host;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *e = static_cast<const xcb_ge_generic_event_t *>(message);
        if (eventType != "xcb_generic_event_t" || (e->response_type & 0x7f) != XCB_GE_GENERIC || e->extension != opcode)
            return false;
        if (e->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const uint32_t button = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(e)->detail;
            if (button >= 1 && button <= 3 && ws.pressSeen) // not the wheel
                ws.pressSeen();
            return false;
        }
        if (e->event_type != XCB_INPUT_RAW_KEY_PRESS && e->event_type != XCB_INPUT_RAW_KEY_RELEASE)
            return false;
        const auto key = xcb_keycode_t(reinterpret_cast<const xcb_input_raw_key_press_event_t *>(e)->detail);
        const bool pressed = e->event_type == XCB_INPUT_RAW_KEY_PRESS;
        if (altKeys.contains(key))
            pressed ? void(altDown.insert(key)) : void(altDown.remove(key));
        else if (pressed && key == f4 && !altDown.isEmpty())
            closeFocusedHost();
        return false;
    }

private:
    void findKeys()
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!map)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count * map->keysyms_per_keycode; ++i) {
            const auto key = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
            if (syms[i] == 0xffc1) // F4
                f4 = f4 ? f4 : key;
            else if (syms[i] == 0xffe9 || syms[i] == 0xffea) // Alt_L, Alt_R
                altKeys.insert(key);
        }
        free(map);
    }

    void closeFocusedHost()
    {
        QWidget *host = nullptr;
        for (const QPointer<QWidget> &h : std::as_const(hosts))
            if (h && h->windowHandle() && h->windowHandle() == QGuiApplication::focusWindow())
                host = h;
        if (!host || closable(host))
            return;
        static const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
        static const xcb_atom_t deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = xcb_window_t(host->internalWinId());
        m.type = protocols;
        m.data.data32[0] = deleteWindow;
        m.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, false, m.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
        xcb_flush(c);
    }

    // Whether the window manager lists a close action for the window.
    bool closable(const QWidget *host) const
    {
        static const xcb_atom_t allowed = internAtom(c, "_NET_WM_ALLOWED_ACTIONS");
        static const xcb_atom_t close = internAtom(c, "_NET_WM_ACTION_CLOSE");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, false, xcb_window_t(host->internalWinId()), allowed, XCB_ATOM_ATOM, 0, 64), nullptr);
        const auto *actions = reply ? static_cast<const xcb_atom_t *>(xcb_get_property_value(reply)) : nullptr;
        const int n = reply ? xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)) : 0;
        const bool found = actions && std::find(actions, actions + n, close) != actions + n;
        free(reply);
        return found;
    }

    xcb_connection_t *const c;
    const WindowSystem &ws;
    uint8_t opcode = 0;
    xcb_keycode_t f4 = 0;
    QSet<xcb_keycode_t> altKeys, altDown;
    QList<QPointer<QWidget>> hosts;
};
#endif

class X11 : public WindowSystem
{
public:
    void prepareHost(QWidget *host) const override
    {
        // Typed as a drop-down menu, so that a compositing manager gives it
        // the shadow of menus.
        host->setAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu);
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
        // A window manager takes the first type it knows. After the drop-down
        // menu Qt lists a tool window's utility type, and KWin, which knows
        // drop-down menus only as unmanaged windows, took the host for a
        // utility window, which it minimizes whenever another application is
        // activated. Normal instead: the host is transient for its form.
        static const xcb_atom_t windowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
        static const xcb_atom_t types[] = {internAtom(c, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                                           internAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, windowType, XCB_ATOM_ATOM, 32, 2, types);
        // Lets the server restore what the popup covered without repainting it.
        const uint32_t saveUnder = 1;
        xcb_change_window_attributes(c, wid, XCB_CW_SAVE_UNDER, &saveUnder);
#ifdef VEX_HAVE_XCB_XINPUT
        if (!rawInput)
            rawInput = std::make_unique<RawInputWatch>(c, *this);
        rawInput->watch(host);
#endif
    }

    bool windowManagerPicksFocus() const override
    {
        return true;
    }

    // The window manager's close arrives as a WM_DELETE_WINDOW client message;
    // Qt turns it into the same spontaneous QCloseEvent as closeAllWindows().
    bool isWindowSystemClose(const QByteArray &eventType, void *message) const override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = static_cast<const xcb_client_message_event_t *>(message);
        static const xcb_atom_t deleteWindow = internAtom(connection(), "WM_DELETE_WINDOW");
        return m->format == 32 && m->data.data32[0] == deleteWindow;
    }

    // Qt's xcb backend calls the application inactive when no FocusIn follows
    // a FocusOut within its timer. A slow event loop misses that timer while
    // the window manager is handing the focus to another window of ours (a
    // dialog being mapped); the X server knows where the focus really is.
    bool focusStillOurs() const override
    {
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
    }

    // The window manager moves the activation on a press before the
    // application reads the press.
    bool pointerButtonDown() const override
    {
        xcb_connection_t *c = connection();
        if (!c)
            return WindowSystem::pointerButtonDown();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        const bool down = reply
            && (reply->mask & (XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3));
        free(reply);
        return down;
    }

    // Each round trip between the press and the hide is time the user sees:
    // down from the root through the window manager's frames, asked of the
    // pointer itself, no position is needed first.
    QWindow *windowUnderPointer() const override
    {
        xcb_connection_t *c = connection();
        if (!c)
            return WindowSystem::windowUnderPointer();
        xcb_window_t w = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        while (w != XCB_NONE) {
            xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, w), nullptr);
            w = reply && reply->same_screen ? reply->child : xcb_window_t(XCB_NONE);
            free(reply);
            if (QWindow *window = ourWindow(w); window && window->isVisible())
                return window;
        }
        return nullptr;
    }

    // KWin 6 moves the activation to the form before Qt has read that it
    // minimized the host: the server has the host iconic already. No window
    // manager leaves the focus on an iconic window.
    bool hostMinimized(const QWidget *host) const override
    {
        xcb_connection_t *c = connection();
        if (!c || !host->internalWinId() || QGuiApplication::focusWindow() == host->windowHandle())
            return false;
        static const xcb_atom_t wmState = internAtom(c, "WM_STATE");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, false, xcb_window_t(host->internalWinId()), wmState, wmState, 0, 1), nullptr);
        const bool iconic = reply && xcb_get_property_value_length(reply) >= 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == 3; // IconicState
        free(reply);
        return iconic;
    }

#ifdef VEX_HAVE_XCB_XINPUT
private:
    mutable std::unique_ptr<RawInputWatch> rawInput; // from the first host on
#endif
};

} // namespace

std::unique_ptr<WindowSystem> makeX11WindowSystem()
{
    return std::make_unique<X11>();
}
