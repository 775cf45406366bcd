// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Wayland: a client cannot place a top-level window, only a popup relative to
// its parent, and Qt makes one of a Qt::Popup with a transient parent. Such a
// popup grabs the pointer and the keys and never becomes the active window,
// and the compositor's own dismissal closes it without asking.
#include "windowsystem_p.h"

#include <QGuiApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// Qt's Wayland backend makes a grabbing popup only once the application has
// had input from a seat; before that a Qt::Popup becomes a toplevel, placed
// by the compositor. Where Qt tells its last input serial, that is the
// answer; before Qt 6.5 the input that reaches the program, also what an
// input method made of keys it consumed.
class InputSeen : public QObject
{
public:
    using QObject::QObject;
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::InputMethod: // sent, not spontaneous, by the input context
            if (e->spontaneous() || e->type() == QEvent::InputMethod) {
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

class Wayland : public WindowSystem
{
public:
    // Made with the first panel, so that the input before its first popup counts.
    Wayland()
        : input(new InputSeen(qApp))
    {
        qApp->installEventFilter(input);
    }

    Qt::WindowFlags hostWindowFlags() const override { return Qt::Popup; }
    // Asking for activation would only have the compositor move the focus.
    bool hostTakesActivation() const override { return false; }
    bool placesHost() const override { return true; }
    // xdg-shell requires it of a popup. Mutter enforces it, ending any other
    // popup at once; sway and KWin let it be, but a client cannot tell them
    // apart.
    bool hostTouchesOwner() const override { return true; }
    // Kept hidden, the host of a popup inside the popup changed where the
    // press that ended both went on: Mutter 43 took the keys away from the
    // form and gave them back between the press and its release, and the
    // button pressed there lost its click.
    bool keepsInnerHost() const override { return false; }
    // Qt 6.11 anchors a popup at the right edge of the one-pixel rectangle at
    // the asked point, a pixel right of it; Qt 6.8 and older at its left edge.
    void prepareHost(QWidget *host) const override
    {
        host->windowHandle()->setProperty("_q_waylandPopupAnchor",
                                          QVariant::fromValue(Qt::Edges(Qt::TopEdge | Qt::LeftEdge)));
    }

    // Qt 6.8 can leave the focus window on a window of ours whose native
    // window is gone (a menu of the panel's, after a pick). Hiding the host
    // then has Qt ask for the form's activation, and its xdg-shell plugin
    // takes the token's surface from that focus window's missing native
    // window, and crashes. Given a native window again, never shown, it
    // answers for no surface.
    void beforeHostHides() const override
    {
        if (QWindow *focus = QGuiApplication::focusWindow(); focus && !focus->handle())
            focus->create();
    }

    const char *popupRefusal() const override
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#if QT_CONFIG(wayland)
        if (auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
            wayland && wayland->lastInputSerial())
            return nullptr;
#endif
#endif
        return input && input->seen
            ? nullptr
            : "cannot pop up before the application has had input: Wayland places a popup only in answer to one";
    }

private:
    QPointer<InputSeen> input;
};

} // namespace

std::unique_ptr<WindowSystem> makeWaylandWindowSystem()
{
    return std::make_unique<Wayland>();
}
