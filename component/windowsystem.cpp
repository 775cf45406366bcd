// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "windowsystem_p.h"

#include <QGuiApplication>
#include <QList>

#include <utility>

namespace {
struct Registered
{
    const char *prefix;
    std::function<std::unique_ptr<WindowSystem>()> make;
};

// Filled by the backends' static objects as the library loads.
QList<Registered> &backends()
{
    static QList<Registered> all;
    return all;
}
} // namespace

WindowSystem::Backend::Backend(const char *prefix, std::function<std::unique_ptr<WindowSystem>()> make)
{
    backends().append({prefix, std::move(make)});
}

WindowSystem &WindowSystem::instance()
{
    static const std::unique_ptr<WindowSystem> chosen = [] {
        const QString platform = QGuiApplication::platformName();
        for (const Registered &b : std::as_const(backends()))
            if (platform.startsWith(QLatin1String(b.prefix)))
                return b.make();
        return std::make_unique<WindowSystem>();
    }();
    return *chosen;
}
