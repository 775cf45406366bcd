// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The register of known platform faults (tests/known-faults), asked by a
// case where it may meet one: VEX_KNOWN_SKIP ends the case as known,
// VEX_KNOWN_EXPECT_FAIL marks the next check as failing for a known reason.
// The only place that asks which version of its desktop a test runs on.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QVersionNumber>
#include <QtTest>

namespace knownfaults {

struct Platform
{
    QString session; // x11, wayland or offscreen
    QString desktop; // as the session script names it: openbox, kwin, mutter, sway
    int version = 0; // the desktop's major version
};

inline const Platform &platform()
{
    static const Platform p = [] {
        Platform p;
        const QString qpa = QGuiApplication::platformName();
        p.session = qpa == QLatin1String("xcb") ? QStringLiteral("x11") : qpa;
        // As the session scripts tell them.
        p.desktop = qEnvironmentVariable("VEX_DESKTOP");
        p.version = QVersionNumber::fromString(qEnvironmentVariable("VEX_DESKTOP_VERSION")).majorVersion();
        return p;
    }();
    return p;
}

// "5", "48-", "6.8-6.10", "any": whether v is in it, compared to as many
// numbers as each end gives (6.10 holds 6.10.2).
inline bool inRange(const QString &range, const QVersionNumber &v)
{
    if (range == QLatin1String("any"))
        return true;
    const QStringList ends = range.split(QLatin1Char('-'));
    const QVersionNumber low = QVersionNumber::fromString(ends.first());
    const QVersionNumber high = QVersionNumber::fromString(ends.last()); // null for "48-"
    auto cut = [&v](const QVersionNumber &to) { return QVersionNumber(v.segments().mid(0, to.segmentCount())); };
    return cut(low) >= low && (high.isNull() || cut(high) <= high);
}

struct Fault
{
    QString key, where, session, desktop, qt, why;
};

inline const QList<Fault> &faults()
{
    static const QList<Fault> all = [] {
        QList<Fault> list;
        QFile file(QStringLiteral(VEX_KNOWN_FAULTS));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read the register of known faults %s", VEX_KNOWN_FAULTS);
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList f = line.split(QStringLiteral(" | "));
            if (f.size() != 6)
                qFatal("known-faults: not six fields: %s", qPrintable(line));
            // A misspelt field would never match: the fault would pass for fixed.
            static const QRegularExpression range(QStringLiteral("^(any|\\d+(\\.\\d+)*(-(\\d+(\\.\\d+)*)?)?)$"));
            static const QRegularExpression desktop(
                QStringLiteral("^(any|(openbox|kwin|mutter|sway)( \\d+(\\.\\d+)*(-(\\d+(\\.\\d+)*)?)?)?)$"));
            if (!QStringList{QStringLiteral("x11"), QStringLiteral("wayland"), QStringLiteral("any")}.contains(f[2])
                || !desktop.match(f[3]).hasMatch() || !range.match(f[4]).hasMatch())
                qFatal("known-faults: a field is not one the reader knows: %s", qPrintable(line));
            list << Fault{f[0], f[1], f[2], f[3], f[4], f[5]};
        }
        return list;
    }();
    return all;
}

inline bool matches(const Fault &f, const QString &key)
{
    const Platform &p = platform();
    const QString here = QCoreApplication::applicationName() + QLatin1Char('/')
        + QLatin1String(QTest::currentTestFunction()) + QLatin1Char('/')
        + QLatin1String(QTest::currentDataTag() ? QTest::currentDataTag() : "");
    // * is any text, slashes too (Qt's wildcards stop at a slash).
    const QString pattern = QRegularExpression::escape(f.where).replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    if (f.key != key || !QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(here).hasMatch())
        return false;
    if (f.session != QLatin1String("any") && f.session != p.session)
        return false;
    if (f.desktop != QLatin1String("any")) {
        const QString name = f.desktop.section(QLatin1Char(' '), 0, 0);
        const QString versions = f.desktop.section(QLatin1Char(' '), 1);
        if (name != p.desktop || (!versions.isEmpty() && !inRange(versions, QVersionNumber(p.version))))
            return false;
    }
    return inRange(f.qt, QLibraryInfo::version());
}

// Why this case meets the fault named key here, or an empty string.
inline QString why(const char *key)
{
    for (const Fault &f : faults())
        if (matches(f, QLatin1String(key)))
            return QStringLiteral("known: ") + f.why;
    return {};
}

} // namespace knownfaults

#define VEX_KNOWN_SKIP(key)                                                                                            \
    do {                                                                                                               \
        if (const QString vexWhy = knownfaults::why(key); !vexWhy.isEmpty())                                           \
            QSKIP(qPrintable(vexWhy));                                                                                 \
    } while (false)

#define VEX_KNOWN_EXPECT_FAIL(key)                                                                                     \
    do {                                                                                                               \
        if (const QString vexWhy = knownfaults::why(key); !vexWhy.isEmpty())                                           \
            QEXPECT_FAIL("", qPrintable(vexWhy), Continue);                                                            \
    } while (false)
