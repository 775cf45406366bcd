// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "windowsystem_p.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
// Named here rather than registered by static objects in the backends' files:
// a static library's linker drops an object file that nothing names.
const struct
{
    const char *platformPrefix;
    std::unique_ptr<WindowSystem> (*make)();
} backends[] = {
#ifdef VEX_HAVE_X11
    {"xcb", makeX11WindowSystem},
#endif
    {"wayland", makeWaylandWindowSystem},
    {"vnc", makeFramebufferWindowSystem},
    {"linuxfb", makeFramebufferWindowSystem},
    {"eglfs", makeFramebufferWindowSystem},
};
} // namespace

WindowSystem &WindowSystem::instance()
{
    static const std::unique_ptr<WindowSystem> chosen = [] {
        const QString platform = QGuiApplication::platformName();
        for (const auto &b : backends)
            if (platform.startsWith(QLatin1String(b.platformPrefix)))
                return b.make();
        return std::make_unique<WindowSystem>();
    }();
    return *chosen;
}

bool WindowSystem::pointerButtonDown() const
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

QWindow *WindowSystem::windowUnderPointer() const
{
    return QGuiApplication::topLevelAt(QCursor::pos());
}
