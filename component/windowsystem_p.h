// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What the window system gives a popup. The host, the panel and placement
// ask here and never test for a platform themselves.
//
// A platform with answers of its own is one file, windowsystem_<name>.cpp,
// listed in CMakeLists.txt: a subclass overriding the answers that differ from
// the defaults below (which suit a platform of plain top-level windows that
// the program places and activates itself, with no window manager), made by a
// function declared at the end of this file and listed in windowsystem.cpp
// with the QGuiApplication::platformName() it answers for.
#pragma once

#include <Qt>

#include <memory>

class QByteArray;
class QWidget;
class QWindow;

class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // The one for this application's platform, chosen at the first call,
    // which must come after QGuiApplication's construction.
    static WindowSystem &instance();

    // The Qt window type and hints of the host window; it is frameless too.
    virtual Qt::WindowFlags hostWindowFlags() const { return Qt::Tool; }

    // Sets what the host's native window needs before its first show: it
    // exists already (QWidget::create()), and is frameless.
    virtual void prepareHost(QWidget *host) const { Q_UNUSED(host); }

    // Whether the host becomes the active window. One that does not holds
    // the keys and the pointer by a grab instead: then a press on another
    // window of the application, not activation, tells that the user moved
    // on.
    virtual bool hostTakesActivation() const { return true; }

    // Whether the window system places the host itself, relative to its
    // form, and keeps it on the output: then the component does neither.
    virtual bool placesHost() const { return false; }

    // Whether the host must overlap or touch the window it is opened from, or
    // the window system dismisses it at once.
    virtual bool hostTouchesOwner() const { return false; }

    // Whether a window manager gives the focus to a window of its choice
    // when the focused one goes away.
    virtual bool windowManagerPicksFocus() const { return false; }

    // Whether this native event is the window system closing a window (the
    // user's Alt+F4, a window manager's close), which Qt delivers as the same
    // QCloseEvent as the program's own close.
    virtual bool isWindowSystemClose(const QByteArray &eventType, void *message) const
    {
        Q_UNUSED(eventType);
        Q_UNUSED(message);
        return false;
    }

    // Whether the window system's input focus is on one of our windows,
    // asked when Qt calls the application inactive.
    virtual bool focusStillOurs() const { return false; }

    // Whether the window system has minimized the host, also when Qt has not
    // been told yet.
    virtual bool hostMinimized(const QWidget *host) const
    {
        Q_UNUSED(host);
        return false;
    }

    // Whether a mouse button is held now, also when its press has not reached
    // the application yet.
    virtual bool pointerButtonDown() const;

    // The window of ours under the pointer as the window system stacks them:
    // null over another client's window.
    virtual QWindow *windowUnderPointer() const;

    // Where the window manager moves the activation on a press before the
    // application reads the press, a backend that sees presses as they
    // happen calls this at each one, from the first host on.
    void (*pressSeen)() = nullptr;
    // Whether the hidden host of a popup inside a popup may serve the next
    // popup; any other host does.
    virtual bool keepsInnerHost() const { return true; }

    // Called as a popup goes, before any of it hides.
    virtual void beforeHostHides() const {}

    // Null when a popup can be shown now; otherwise why not, for a warning.
    virtual const char *popupRefusal() const { return nullptr; }
};

// The platforms' own answers.
std::unique_ptr<WindowSystem> makeWaylandWindowSystem();
std::unique_ptr<WindowSystem> makeFramebufferWindowSystem();
#ifdef VEX_HAVE_X11
std::unique_ptr<WindowSystem> makeX11WindowSystem();
#endif
