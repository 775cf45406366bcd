// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Activation as the window system reports it, through Qt's private interface.
#pragma once

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Qt 6.7 renamed the call after what it reports: the focus window.
inline void reportActivation(QWindow *window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    QWindowSystemInterface::handleFocusWindowChanged(window);
#else
    QWindowSystemInterface::handleWindowActivated(window);
#endif
}
