// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The drivers of a private headless compositor (scripts/waysession): sway,
// KWin or Mutter. Pointer and keys reach Qt as input from the seat's devices:
// on sway through swaymsg's seat commands and wtype, on KWin through its fake
// input (kwin-input), on Mutter through its remote-desktop session, held by
// tests/wayland/mutter-input.py.
// Where windows are is the compositor's to say, since a Qt top-level on
// Wayland does not know its own position: sway's tree, or a KWin script;
// Mutter has no such thing to ask, so there windows are found on its
// screenshots.
#pragma once

#include "colour.h"
#include "input.h"
#include "process.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace wltools {

inline bool onKWin()
{
    return qgetenv("VEX_COMPOSITOR") == "kwin";
}
inline bool onMutter()
{
    return qgetenv("VEX_COMPOSITOR") == "mutter";
}

using support::run;

// --- sway -------------------------------------------------------------------

inline QByteArray swaymsg(const QStringList &args)
{
    return run(QStringLiteral("swaymsg"), args);
}

inline void seatCursor(const QStringList &args)
{
    swaymsg(QStringList{QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor")} + args);
}

inline bool swayOnTitle(const QString &title, const QStringList &command)
{
    return swaymsg(QStringList{QStringLiteral("[title=\"%1\"]").arg(title)} + command).contains("true");
}

// Where sway has the content of the first top-level whose app_id or title is
// name. xdg popups are not in sway's tree.
inline QRect swayToplevel(const QString &name)
{
    const auto rect = [](const QJsonValue &r) {
        return QRect(r[QLatin1String("x")].toInt(), r[QLatin1String("y")].toInt(), r[QLatin1String("width")].toInt(),
                     r[QLatin1String("height")].toInt());
    };
    const std::function<QRect(const QJsonObject &)> find = [&](const QJsonObject &node) {
        if (node[QLatin1String("app_id")].toString() == name
            || (node[QLatin1String("pid")].isDouble() && node[QLatin1String("name")].toString() == name)) {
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

// --- KWin -------------------------------------------------------------------

inline void kwinInput(const QStringList &commands)
{
    run(QString::fromLocal8Bit(qgetenv("VEX_KWIN_INPUT")), commands);
}

inline QDBusMessage kwinCall(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &args = {}, bool quiet = false)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage && !quiet)
        qWarning() << "KWin" << path << method << "failed:" << reply.errorMessage();
    return reply;
}

// Where a KWin script sends its answer: done(value) in the script calls us
// back over the session bus.
class ScriptAnswer : public QDBusVirtualObject
{
public:
    std::optional<QByteArray> json;
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        json = message.arguments().value(0).toString().toUtf8();
        connection.send(message.createReply());
        return true;
    }
};

//! Runs \a body as a KWin script, with `windows` the list of KWin's windows,
//! `byName(name)` the first whose caption or resource class is name,
//! `content(window)` the rectangle of its content, and `done(value)` to
//! answer; returns the value, null if none came.
inline QJsonValue kwinScript(const QString &body)
{
    static ScriptAnswer answer;
    QDBusConnection bus = QDBusConnection::sessionBus();
    static const bool registered = bus.registerVirtualObject(QStringLiteral("/wltools"), &answer);
    if (!registered)
        return {};
    static int count = 0;
    const QString plugin = QStringLiteral("wltools%1").arg(++count);
    QTemporaryFile file;
    if (!file.open())
        return {};
    // KWin 5 calls its windows clients.
    file.write(QStringLiteral(R"(
        function done(value) {
            callDBus("%1", "/wltools", "org.vex.wltools", "done", JSON.stringify({value: value}));
        }
        var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
        // The content's rectangle, inside the decoration: KWin 5 knows it as the buffer's.
        function content(w) { return w.clientGeometry || w.bufferGeometry; }
        function byName(name) {
            for (var i = 0; i < windows.length; ++i)
                if (windows[i].caption == name || windows[i].resourceClass == name)
                    return windows[i];
            return null;
        }
        %2
    )")
                   .arg(bus.baseService(), body)
                   .toUtf8());
    file.close();
    answer.json.reset();
    const QString scripting = QStringLiteral("/Scripting");
    const QString interface = QStringLiteral("org.kde.kwin.Scripting");
    const int id = kwinCall(scripting, interface, QStringLiteral("loadScript"), {file.fileName(), plugin})
                       .arguments()
                       .value(0, -1)
                       .toInt();
    // KWin 5.27 has the script at /<id>, KWin 6 at /Scripting/Script<id>.
    const QString script = QStringLiteral("org.kde.kwin.Script");
    if (kwinCall(QStringLiteral("/Scripting/Script%1").arg(id), script, QStringLiteral("run"), {}, true).type()
        == QDBusMessage::ErrorMessage)
        kwinCall(QStringLiteral("/%1").arg(id), script, QStringLiteral("run"));
    (void)QTest::qWaitFor([] { return answer.json.has_value(); }, 5000);
    kwinCall(scripting, interface, QStringLiteral("unloadScript"), {plugin});
    return answer.json ? QJsonDocument::fromJson(*answer.json)[QLatin1String("value")] : QJsonValue();
}

// The whole workspace through KWin's screenshot interface, whose pixels come
// through a pipe.
inline QImage kwinScreenshot()
{
    // KWin 6 without a GPU: its output is the screen of an X server (scripts/waysession).
    if (const QString output = qEnvironmentVariable("VEX_KWIN_OUTPUT_DISPLAY"); !output.isEmpty())
        return QImage::fromData(run(QStringLiteral("import"),
                                    {QStringLiteral("-display"), output, QStringLiteral("-window"),
                                     QStringLiteral("root"), QStringLiteral("ppm:-")}));
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const QVariantMap options{{QStringLiteral("native-resolution"), true}};
    const QDBusMessage reply =
        kwinCall(QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
                 QStringLiteral("CaptureWorkspace"), {options, QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))});
    close(fds[1]);
    QByteArray data;
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    close(fds[0]);
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const int width = info.value(QStringLiteral("width")).toInt(),
              height = info.value(QStringLiteral("height")).toInt();
    const int stride = info.value(QStringLiteral("stride")).toInt();
    if (reply.type() == QDBusMessage::ErrorMessage || data.size() < qsizetype(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, stride,
                  QImage::Format(info.value(QStringLiteral("format")).toInt()))
        .convertToFormat(QImage::Format_RGB32);
}

inline QRect kwinToplevel(const QString &name)
{
    const QJsonArray r = kwinScript(QStringLiteral(R"(
        var w = byName("%1"), g = w && content(w);
        done(g ? [g.x, g.y, g.width, g.height] : null);
    )")
                                        .arg(name))
                             .toArray();
    return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
}

// --- Mutter -----------------------------------------------------------------

//! One call of mutter-input.py's service, returning once Mutter has the event.
inline void mutterInput(const QString &method, const QStringList &args)
{
    run(QStringLiteral("gdbus"),
        QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QStringLiteral("org.vex.TestInput"), QStringLiteral("--object-path"),
                    QStringLiteral("/org/vex/TestInput"), QStringLiteral("--method"),
                    QStringLiteral("org.vex.TestInput.") + method}
            + args);
}

inline QImage mutterScreenshot()
{
    static const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.ppm"));
    mutterInput(QStringLiteral("Screenshot"), {file});
    return QImage(file);
}

inline void mutterKey(const QString &name, bool pressed)
{
    mutterInput(QStringLiteral("Key"), {name, pressed ? QStringLiteral("true") : QStringLiteral("false")});
}

// --- the drivers ----------------------------------------------------------

class Sway : public support::Driver
{
public:
    void moveTo(QPoint at) override
    {
        seatCursor({QStringLiteral("set"), QString::number(at.x()), QString::number(at.y())});
    }
    void button(bool pressed, int n) override
    {
        seatCursor({pressed ? QStringLiteral("press") : QStringLiteral("release"), QStringLiteral("button%1").arg(n)});
    }
    void type(const QString &text) override { run(QStringLiteral("wtype"), {text}); }
    void chord(const QStringList &names) override
    {
        QStringList args;
        for (const QString &name : names)
            args << QStringLiteral("-P") << name;
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            args << QStringLiteral("-p") << *it;
        run(QStringLiteral("wtype"), args);
    }
    void key(const QString &name) override { run(QStringLiteral("wtype"), {QStringLiteral("-k"), name}); }
    QImage screenshot() override
    {
        return QImage::fromData(
            run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}));
    }
    QRect toplevel(const QString &name) override { return swayToplevel(name); }
    bool placeToplevel(const QString &title, QPoint at) override
    {
        return swayOnTitle(
            title,
            {QStringLiteral("move"), QStringLiteral("position"), QString::number(at.x()), QString::number(at.y())});
    }
    bool focusToplevel(const QString &title) override { return swayOnTitle(title, {QStringLiteral("focus")}); }
    bool closeToplevel(const QString &title) override { return swayOnTitle(title, {QStringLiteral("kill")}); }
};

class KWin : public support::Driver
{
public:
    void moveTo(QPoint at) override
    {
        kwinInput({QStringLiteral("move"), QString::number(at.x()), QString::number(at.y())});
    }
    void button(bool pressed, int n) override
    {
        kwinInput({pressed ? QStringLiteral("press") : QStringLiteral("release"), QString::number(n)});
    }
    // KWin 6 takes a fake release only from the connection that pressed, and
    // lets the press go with that connection: the handle is that connection.
    // KWin 5 keeps the press past it, and takes the release from any.
    std::shared_ptr<void> hold(int n) override
    {
        auto held = std::make_shared<QProcess>();
        held->start(QString::fromLocal8Bit(qgetenv("VEX_KWIN_INPUT")),
                    {QStringLiteral("press"), QString::number(n), QStringLiteral("hold")});
        held->waitForReadyRead(5000); // "holding": KWin has the press
        return std::shared_ptr<void>(held.get(), [this, held, n](void *) {
            held->kill();
            held->waitForFinished();
            button(false, n);
        });
    }
    // KWin 6 keeps a fake press only while the connection that made it
    // lives: both go through one.
    void clickHere(int n) override
    {
        kwinInput({QStringLiteral("press"), QString::number(n), QStringLiteral("release"), QString::number(n)});
    }
    bool takesTouch() const override { return true; }
    void tap(QPoint at) override
    {
        kwinInput({QStringLiteral("tap"), QString::number(at.x()), QString::number(at.y())});
    }
    void type(const QString &text) override { kwinInput({QStringLiteral("type"), text}); }
    // kwin-input presses and releases a key at once: no chords.
    void chord(const QStringList &names) override
    {
        for (const QString &name : names)
            key(name);
    }
    void key(const QString &name) override { kwinInput({QStringLiteral("key"), name}); }
    QImage screenshot() override { return kwinScreenshot(); }
    QRect toplevel(const QString &name) override { return kwinToplevel(name); }
    bool placeToplevel(const QString &title, QPoint at) override
    {
        return kwinScript(QStringLiteral(R"(
            var w = byName("%1");
            if (w) {
                var f = w.frameGeometry, c = content(w);
                w.frameGeometry = {x: %2 - (c.x - f.x), y: %3 - (c.y - f.y), width: f.width, height: f.height};
            }
            done(!!w);
        )")
                              .arg(title)
                              .arg(at.x())
                              .arg(at.y()))
            .toBool();
    }
    bool focusToplevel(const QString &title) override
    {
        return kwinScript(QStringLiteral(R"(
            var w = byName("%1");
            if (w && "activeWindow" in workspace)
                workspace.activeWindow = w;
            else if (w)
                workspace.activeClient = w;
            done(!!w);
        )")
                              .arg(title))
            .toBool();
    }
    bool closeToplevel(const QString &title) override
    {
        return kwinScript(QStringLiteral(R"(
            var w = byName("%1");
            if (w)
                w.closeWindow();
            done(!!w);
        )")
                              .arg(title))
            .toBool();
    }
};

class Mutter : public support::Driver
{
public:
    void moveTo(QPoint at) override
    {
        mutterInput(QStringLiteral("Move"), {QString::number(at.x()), QString::number(at.y())});
    }
    void button(bool pressed, int n) override
    {
        mutterInput(QStringLiteral("Button"),
                    {QString::number(n), pressed ? QStringLiteral("true") : QStringLiteral("false")});
    }
    bool takesTouch() const override { return true; }
    // Lifted a moment later, as a finger is: on two busy cores, Mutter 48
    // lost taps that lifted at once.
    void tap(QPoint at) override
    {
        const QStringList where{QString::number(at.x()), QString::number(at.y())};
        mutterInput(QStringLiteral("Touch"), where + QStringList{QStringLiteral("true")});
        QTest::qWait(100);
        mutterInput(QStringLiteral("Touch"), where + QStringList{QStringLiteral("false")});
    }
    void type(const QString &text) override { mutterInput(QStringLiteral("Type"), {text}); }
    void chord(const QStringList &names) override
    {
        for (const QString &name : names)
            mutterKey(name, true);
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            mutterKey(*it, false);
    }
    QImage screenshot() override { return mutterScreenshot(); }
};

using support::colouredChild;

//! The bounding box of a colour on the screen; null where it shows nowhere.
inline QRect colourRect(const QColor &colour)
{
    return support::colourRect(input::screenshot(), colour);
}

inline bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

} // namespace wltools
