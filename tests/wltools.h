// Real input and the compositor's view, for tests on a headless compositor
// (scripts/waysession). Under sway the pointer moves and clicks through
// swaymsg's seat commands and keys go through wtype, both reaching Qt as input
// from the seat's virtual devices, and where windows are is read from sway's
// tree, since a Qt top-level on Wayland does not know its own position. Under
// Mutter all of it goes through its remote-desktop session, held by
// tests/wayland/mutter-input.py, and windows are found on its screenshots.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace wltools {

inline bool onMutter() { return qgetenv("VEX_COMPOSITOR") == "mutter"; }

inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning() << program << args << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

inline QByteArray swaymsg(const QStringList &args) { return run(QStringLiteral("swaymsg"), args); }

//! One call of mutter-input.py's service, returning once Mutter has the event.
inline void mutterInput(const QString &method, const QStringList &args)
{
    run(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                             QStringLiteral("--dest"), QStringLiteral("org.vex.TestInput"),
                                             QStringLiteral("--object-path"), QStringLiteral("/org/vex/TestInput"),
                                             QStringLiteral("--method"), QStringLiteral("org.vex.TestInput.") + method}
                                     + args);
}

inline void seatCursor(const QStringList &args)
{
    swaymsg(QStringList{QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor")} + args);
}

//! Moves the pointer to \a global, in the compositor's layout coordinates.
inline void moveTo(QPoint global)
{
    if (onMutter())
        return mutterInput(QStringLiteral("Move"), {QString::number(global.x()), QString::number(global.y())});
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

inline void button(int button, bool pressed)
{
    if (onMutter())
        return mutterInput(QStringLiteral("Button"), {QString::number(button), pressed ? QStringLiteral("true") : QStringLiteral("false")});
    seatCursor({pressed ? QStringLiteral("press") : QStringLiteral("release"), QStringLiteral("button%1").arg(button)});
}
inline void press(int b = 1) { button(b, true); }
inline void release(int b = 1) { button(b, false); }

inline void click(QPoint global, int button = 1)
{
    moveTo(global);
    press(button);
    release(button);
}

inline void type(const QString &text)
{
    if (onMutter())
        return mutterInput(QStringLiteral("Type"), {text});
    run(QStringLiteral("wtype"), {text});
}

//! Presses and releases the key of an XKB keysym name: Escape, Return, Down...
inline void key(const QString &name)
{
    if (!onMutter())
        return (void)run(QStringLiteral("wtype"), {QStringLiteral("-k"), name});
    mutterInput(QStringLiteral("Key"), {name, QStringLiteral("true")});
    mutterInput(QStringLiteral("Key"), {name, QStringLiteral("false")});
}

//! Holds the keys down in order and lets them go in reverse: Alt_L, Tab.
inline void chord(const QStringList &names)
{
    QStringList args;
    for (const QString &name : names)
        onMutter() ? mutterInput(QStringLiteral("Key"), {name, QStringLiteral("true")}) : void(args << QStringLiteral("-P") << name);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        onMutter() ? mutterInput(QStringLiteral("Key"), {*it, QStringLiteral("false")}) : void(args << QStringLiteral("-p") << *it);
    if (!onMutter())
        run(QStringLiteral("wtype"), args);
}

//! The whole output as the compositor shows it; one pixel per layout unit at scale 1.
inline QImage screenshot()
{
    if (!onMutter())
        return QImage::fromData(run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}));
    static const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.ppm"));
    mutterInput(QStringLiteral("Screenshot"), {file});
    return QImage(file);
}

//! The bounding box of a colour on the screen; null where it shows nowhere.
inline QRect colourRect(const QColor &colour)
{
    const QImage shot = screenshot().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    QRect found;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (line[x] == wanted)
                found |= QRect(x, y, 1, 1);
    }
    return found;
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
