// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A helper program of a session (xdotool, swaymsg, gdbus...), run to its end.
#pragma once

#include <QDebug>
#include <QProcess>

namespace support {

//! Its output; a failure is told, and then the output is what there was.
inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning() << program << args << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace support
