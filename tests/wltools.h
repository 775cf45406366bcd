// Real input and the compositor's view, for tests on a headless sway
// (scripts/waysession). The pointer moves and clicks through swaymsg's seat
// commands and keys go through wtype, both reaching Qt as input from the
// seat's virtual devices; where windows are is read from sway's tree, since a
// Qt top-level on Wayland does not know its own position.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace wltools {

inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning() << program << args << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

inline QByteArray swaymsg(const QStringList &args) { return run(QStringLiteral("swaymsg"), args); }

inline void seatCursor(const QStringList &args)
{
    swaymsg(QStringList{QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor")} + args);
}

//! Moves the pointer to \a global, in the compositor's layout coordinates.
inline void moveTo(QPoint global)
{
    seatCursor({QStringLiteral("set"), QString::number(global.x()), QString::number(global.y())});
}

//! Moves the pointer to \a global and waits until Qt has it over \a widget.
//! Sway's tree shows a newly mapped window at once, but sway puts it on the
//! output only once the client has committed to its first configure: a click
//! before that lands on what was there before, and is lost.
inline bool hover(QPoint global, QWidget *widget)
{
    moveTo(global);
    return QTest::qWaitFor([widget] { return widget->underMouse(); });
}

inline void press(int button = 1) { seatCursor({QStringLiteral("press"), QStringLiteral("button%1").arg(button)}); }
inline void release(int button = 1) { seatCursor({QStringLiteral("release"), QStringLiteral("button%1").arg(button)}); }

inline void click(QPoint global, int button = 1)
{
    moveTo(global);
    press(button);
    release(button);
}

inline void type(const QString &text) { run(QStringLiteral("wtype"), {text}); }

//! Presses and releases the key of an XKB keysym name: Escape, Return, Down...
inline void key(const QString &name) { run(QStringLiteral("wtype"), {QStringLiteral("-k"), name}); }

//! The whole output as the compositor shows it; one pixel per layout unit at scale 1.
inline QImage screenshot()
{
    return QImage::fromData(run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}));
}

//! Where sway has the content of the first top-level whose app_id or title is
//! \a name, in layout coordinates; null if there is none. xdg popups are not
//! in sway's tree.
inline QRect toplevel(const QString &name)
{
    const auto rect = [](const QJsonValue &r) {
        return QRect(r[QLatin1String("x")].toInt(), r[QLatin1String("y")].toInt(), r[QLatin1String("width")].toInt(),
                     r[QLatin1String("height")].toInt());
    };
    const std::function<QRect(const QJsonObject &)> find = [&](const QJsonObject &node) {
        if (node[QLatin1String("app_id")].toString() == name || (node[QLatin1String("pid")].isDouble()
                                                                 && node[QLatin1String("name")].toString() == name)) {
            // window_rect is the content inside the container's border, relative to it.
            const QRect content = rect(node[QLatin1String("window_rect")]);
            return content.translated(rect(node[QLatin1String("rect")]).topLeft());
        }
        for (const char *children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue &child : node[QLatin1String(children)].toArray()) {
                const QRect found = find(child.toObject());
                if (!found.isNull())
                    return found;
            }
        }
        return QRect();
    };
    return find(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object());
}

inline bool onWayland() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

} // namespace wltools
