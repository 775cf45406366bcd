// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Qt's framebuffer platforms (vnc, linuxfb, eglfs): Qt itself stacks the
// windows, and moves the activation only when one is added, removed or
// raised, to the topmost plain window or dialog, never on a click. A press on
// another window of the application is the request, as on Wayland; the host
// is a plain window, so that Qt keeps the activation with it while the
// popup's own popups (a combo box's list) come and go.
#include "windowsystem_p.h"

namespace {

class Framebuffer : public WindowSystem
{
public:
    Qt::WindowFlags hostWindowFlags() const override { return Qt::Window; }
    bool hostTakesActivation() const override { return false; }
};

} // namespace

std::unique_ptr<WindowSystem> makeFramebufferWindowSystem()
{
    return std::make_unique<Framebuffer>();
}
