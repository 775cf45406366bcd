// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Measures what a user feels of a popup: the time from the request to the
// painted window and the time it takes to go away; and what a larger panel
// costs. Side by side in one run, in interleaved rounds (the machine's speed
// drifts): this component, a QMenu holding the same content through a
// QWidgetAction, and a reused Qt::Popup frame. Prints figures; judges nothing.
// On X11 under openbox, or as a native Wayland client of sway.
#include "Unit1.h"
#include "VexPopupPanel.h"
#include "wltools.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

QElapsedTimer clock_;
double nowMs()
{
    return clock_.nsecsElapsed() / 1e6;
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A round trip: the X server has handled every request sent so far. (On
// Wayland a paint ends with its commit sent.)
void xsync()
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// Times a window's first paint: Qt paints and flushes synchronously while it
// handles the Expose event, so the time is taken when that handling returns.
// The time that handling starts ends everything before the first paint: the
// window's making, the window system's work and, for a popup, its buffer's.
// And its unmapping: Qt sends the Hide event right after the unmap request.
class PaintProbe : public QObject
{
public:
    double exposedAt = -1, paintedAt = -1, hiddenAt = -1;

    void watch(QWidget *widget)
    {
        QWindow *window = widget->windowHandle();
        if (window && window != watched) {
            window->installEventFilter(this);
            widget->installEventFilter(this);
            watched = window;
        }
        exposedAt = paintedAt = hiddenAt = -1;
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && o->isWidgetType() && hiddenAt < 0) {
            xsync();
            hiddenAt = nowMs();
        }
        if (e->type() != QEvent::Expose || inside || paintedAt >= 0 || !static_cast<QWindow *>(o)->isExposed())
            return false;
        exposedAt = nowMs();
        inside = true;
        QCoreApplication::sendEvent(o, e);
        inside = false;
        xsync();
        paintedAt = nowMs();
        return true;
    }

private:
    QPointer<QWindow> watched;
    bool inside = false;
};

bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

enum : size_t { Panel, PanelNew, Menu, Frame, methodCount };

struct Cycle
{
    double show = 0, exposed = 0, hide = 0, whole = 0;
};

// One way of popping a content up, and down again.
class Method
{
public:
    virtual ~Method() = default;
    virtual const char *name() const = 0;
    virtual Cycle cycle(QPoint at) = 0;
};

// fresh: every popup in a new host, as when the kept one has been let go.
class PanelMethod : public Method
{
public:
    explicit PanelMethod(TVexPopupPanel *panel, bool fresh = false)
        : panel(panel)
        , fresh(fresh)
    {}
    const char *name() const override { return fresh ? "panel-new" : "popup-panel"; }

    Cycle cycle(QPoint at) override
    {
        Cycle c;
        const double t0 = nowMs();
        if (!panel->Popup(at))
            qFatal("popup-panel refused to pop up");
        QPointer<TRootVexPopUpPanel> host = panel->rootPanel();
        probe.watch(host);
        if (!waitFor([&] { return probe.paintedAt >= 0; }))
            qFatal("popup-panel never painted");
        c.show = probe.paintedAt - t0;
        c.exposed = probe.exposedAt - t0;
        const double t1 = nowMs();
        bool accept = true;
        host->DoHide(accept);
        c.hide = probe.hiddenAt - t1;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        xsync();
        c.whole = nowMs() - t0;
        if (fresh)
            delete host; // outside its handlers: the next popup makes a new one
        return c;
    }

private:
    TVexPopupPanel *panel;
    const bool fresh;
    PaintProbe probe;
};

// A window that is shown and hidden again, its content placed once.
class ReusedWindowMethod : public Method
{
public:
    ReusedWindowMethod(const char *name, QWidget *window)
        : label(name)
        , window(window)
    {}
    const char *name() const override { return label; }

    Cycle cycle(QPoint at) override
    {
        Cycle c;
        const double t0 = nowMs();
        if (auto *menu = qobject_cast<QMenu *>(window))
            menu->popup(at);
        else {
            window->move(at);
            window->show();
        }
        probe.watch(window);
        if (!waitFor([&] { return probe.paintedAt >= 0; }))
            qFatal("%s never painted", label);
        c.show = probe.paintedAt - t0;
        c.exposed = probe.exposedAt - t0;
        const double t1 = nowMs();
        window->hide();
        c.hide = probe.hiddenAt - t1;
        QCoreApplication::processEvents();
        c.whole = nowMs() - t0;
        return c;
    }

private:
    const char *label;
    QWidget *window;
    PaintProbe probe;
};

struct Stats
{
    double median, p10, p90;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[size_t(q * double(v.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.1), at(0.9)};
}

QString fmt(const Stats &s)
{
    return QString::asprintf("%7.2f (%6.2f-%6.2f)", s.median, s.p10, s.p90);
}

long rssKib()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int countObjects(const QObject *o)
{
    int n = 1;
    for (const QObject *child : o->children())
        n += countObjects(child);
    return n;
}

int liveObjects()
{
    int n = countObjects(qApp);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parent())
            n += countObjects(w);
    return n;
}

int liveHosts()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TRootVexPopUpPanel *>(w) != nullptr;
    return n;
}

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A panel of n plain buttons, laid out in rows that wrap over each other.
void addButtons(QWidget *panel, int n)
{
    for (int i = 0; i < n; ++i) {
        auto *b = new QPushButton(QString::number(i), panel);
        b->setGeometry((i % 30) * 24, (i / 30 % 25) * 16, 24, 16);
    }
    panel->resize(30 * 24, 25 * 16);
}

struct Contestants
{
    std::vector<std::unique_ptr<QWidget>> owners;
    std::vector<std::unique_ptr<Method>> methods;
};

// The same content four times: in two forms for the panel (its kept host, a
// new host each time), in a menu, in a frame.
Contestants contestants(int buttons)
{
    Contestants c;
    auto content = [&](bool asPanel) -> QWidget * {
        if (buttons == 0) {
            auto *form = new TForm1;
            form->show();
            c.owners.emplace_back(form);
            return form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
        }
        QWidget *w;
        if (asPanel) {
            auto *form = new QWidget;
            form->setGeometry(20, 20, 200, 100);
            form->show();
            c.owners.emplace_back(form);
            w = new TVexPopupPanel(form);
        } else {
            w = new QWidget;
        }
        addButtons(w, buttons);
        return w;
    };
    c.methods.push_back(std::make_unique<PanelMethod>(static_cast<TVexPopupPanel *>(content(true))));
    c.methods.push_back(std::make_unique<PanelMethod>(static_cast<TVexPopupPanel *>(content(true)), true));

    auto *menu = new QMenu;
    auto *action = new QWidgetAction(menu);
    QWidget *menuContent = content(false);
    menuContent->setMinimumSize(menuContent->size()); // a menu sizes its items by their hints
    menuContent->setVisible(true);
    action->setDefaultWidget(menuContent);
    menu->addAction(action);
    c.owners.emplace_back(menu);
    c.methods.push_back(std::make_unique<ReusedWindowMethod>("qmenu", menu));

    auto *frame = new QFrame(nullptr, Qt::Popup);
    QWidget *frameContent = content(false);
    frameContent->setParent(frame);
    frameContent->move(0, 0);
    frameContent->setVisible(true);
    frame->resize(frameContent->size());
    c.owners.emplace_back(frame);
    c.methods.push_back(std::make_unique<ReusedWindowMethod>("qt-popup", frame));
    waitFor([] { return false; }, 300); // let the forms map
    return c;
}

struct Result
{
    Stats show[methodCount], exposed[methodCount], hide[methodCount], whole[methodCount];
    double showRatio, newShowRatio, hideRatio;
};

Result measure(const char *content, int buttons, int rounds)
{
    Contestants c = contestants(buttons);
    std::vector<double> show[methodCount], exposed[methodCount], hide[methodCount], whole[methodCount], showRatio,
        newShowRatio, hideRatio;
    const QPoint at(40, 60);
    for (int r = -3; r < rounds; ++r) { // three rounds of warm-up
        Cycle cycles[methodCount];
        for (size_t m = 0; m < methodCount; ++m)
            cycles[m] = c.methods[m]->cycle(at);
        if (r < 0)
            continue;
        for (size_t m = 0; m < methodCount; ++m) {
            show[m].push_back(cycles[m].show);
            exposed[m].push_back(cycles[m].exposed);
            hide[m].push_back(cycles[m].hide);
            whole[m].push_back(cycles[m].whole);
        }
        showRatio.push_back(cycles[Panel].show / cycles[Menu].show);
        newShowRatio.push_back(cycles[PanelNew].show / cycles[Menu].show);
        hideRatio.push_back(cycles[Panel].hide / cycles[Menu].hide);
    }
    Result res;
    for (size_t m = 0; m < methodCount; ++m) {
        res.show[m] = stats(show[m]);
        res.exposed[m] = stats(exposed[m]);
        res.hide[m] = stats(hide[m]);
        res.whole[m] = stats(whole[m]);
        std::printf("%-12s %-8s %5d  show %s  exposed %s  hide %s  cycle %s\n", c.methods[m]->name(), content, buttons,
                    qPrintable(fmt(res.show[m])), qPrintable(fmt(res.exposed[m])), qPrintable(fmt(res.hide[m])),
                    qPrintable(fmt(res.whole[m])));
    }
    res.showRatio = stats(showRatio).median;
    res.newShowRatio = stats(newShowRatio).median;
    res.hideRatio = stats(hideRatio).median;
    std::printf("%-12s %-8s %5d  show ratio %s, new host %s, hide ratio %s (to qmenu, paired per round)\n", "", content,
                buttons, qPrintable(fmt(stats(showRatio))), qPrintable(fmt(stats(newShowRatio))),
                qPrintable(fmt(stats(hideRatio))));
    std::fflush(stdout);
    return res;
}

// The window manager's share, without Qt: a new bare window from map to
// Expose, on a connection of its own, managed and override-redirect in turns.
void bareWindows(int rounds)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<double> times[2];
    for (int r = 0; r < rounds; ++r) {
        for (uint32_t bypass = 0; bypass < 2; ++bypass) {
            const double t0 = nowMs();
            const xcb_window_t w = xcb_generate_id(c);
            const uint32_t values[] = {screen->white_pixel, bypass, XCB_EVENT_MASK_EXPOSURE};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 60, 300, 300, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
            xcb_map_window(c, w);
            xcb_flush(c);
            while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
                const bool exposed = (e->response_type & 0x7f) == XCB_EXPOSE;
                free(e);
                if (exposed)
                    break;
            }
            times[bypass].push_back(nowMs() - t0);
            xcb_destroy_window(c, w);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            waitFor([] { return false; }, 5); // lets the window manager forget it
        }
    }
    xcb_disconnect(c);
    std::printf("bare window, map to exposed: managed %s, override-redirect %s\n", qPrintable(fmt(stats(times[0]))),
                qPrintable(fmt(stats(times[1]))));
}

// The time from a press as the X server reports it (XInput's raw event,
// which reaches this client whoever grabs the pointer) to the popup's Hide.
class PressClock : public QAbstractNativeEventFilter
{
public:
    double pressedAt = -1;

    explicit PressClock(xcb_connection_t *c)
    {
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
        if (!xi || !xi->present)
            qFatal("no XInput");
        opcode = xi->major_opcode;
        // The component's own selection on the root window, with the keys.
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                   | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        xcb_input_xi_select_events(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 1, &mask.head);
        qApp->installNativeEventFilter(this); // called before the component's
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *e = static_cast<const xcb_ge_generic_event_t *>(message);
        if (eventType == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_GE_GENERIC && e->extension == opcode
            && e->event_type == XCB_INPUT_RAW_BUTTON_PRESS && pressedAt < 0)
            pressedAt = nowMs();
        return false;
    }

private:
    uint8_t opcode = 0;
};

// On Wayland, from the press as it reaches the application: the filter
// installed last is asked first, and the component installs its own with
// each new host.
class AppPressClock : public QObject
{
public:
    double pressedAt = -1;
    AppPressClock() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress && pressedAt < 0)
            pressedAt = nowMs();
        return false;
    }
};

// Where sway shows the top-left of a window, found by its title.
QPoint onSway(QWidget &window)
{
    static int n = 0;
    window.setWindowTitle(QStringLiteral("bench-%1").arg(++n));
    QRect r;
    waitFor([&] { return !(r = wltools::swayToplevel(window.windowTitle())).isNull(); });
    return r.topLeft();
}

void clickAt(QPoint at)
{
    if (onX11())
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
    else
        input::click(at);
}

// Wayland places a popup only in answer to input: one click on a form of
// its own, after the first panel is made, so that the component sees it.
std::unique_ptr<QWidget> firstInput()
{
    if (onX11())
        return nullptr;
    auto form = std::make_unique<QWidget>();
    form->resize(100, 100);
    new TVexPopupPanel(form.get());
    form->show();
    input::moveTo(onSway(*form) + QPoint(5, 5));
    if (!waitFor([&] { return form->underMouse(); }))
        qFatal("the pointer never reached the form");
    input::clickHere();
    waitFor([] { return false; }, 300);
    return form;
}

// A real click on the form beside the popup, as a user ends one: the panel
// and a menu of the same 10 buttons in turns.
void clickOutside(int rounds)
{
    QWidget form;
    form.setGeometry(20, 20, 300, 200);
    form.show();
    auto *panel = new TVexPopupPanel(&form);
    addButtons(panel, 10);
    // After the component's own watch of the raw events, which comes with its
    // first host: the filter installed last is asked first.
    panel->Popup(form.mapToGlobal(QPoint(0, 100)));
    panel->hide();
    std::unique_ptr<PressClock> rawClock;
    std::unique_ptr<AppPressClock> appClock;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        rawClock = std::make_unique<PressClock>(x11->connection());
    else
        appClock = std::make_unique<AppPressClock>();
    double &pressedAt = rawClock ? rawClock->pressedAt : appClock->pressedAt;
    auto *menu = new QMenu(&form);
    auto *action = new QWidgetAction(menu);
    auto *content = new QWidget;
    addButtons(content, 10);
    content->setMinimumSize(content->size());
    action->setDefaultWidget(content);
    menu->addAction(action);
    waitFor([] { return false; }, 300);
    const QPoint at = form.mapToGlobal(QPoint(0, 100));
    // Where sway has the form: a Wayland client does not know.
    const QPoint beside = (onX11() ? form.mapToGlobal(QPoint(0, 0)) : onSway(form)) + QPoint(150, 50);
    std::vector<double> times[2], ratio;
    PaintProbe probe;
    for (int r = -2; r < rounds; ++r) {
        double t[2];
        for (int m = 0; m < 2; ++m) {
            if (onX11())
                form.activateWindow();
            if (!waitFor([&] { return form.isActiveWindow(); }))
                qFatal("the form never came back");
            QWidget *window = menu;
            if (m == 0) {
                panel->Popup(at);
                window = panel->rootPanel();
            } else {
                menu->popup(at);
            }
            probe.watch(window);
            if (!waitFor([&] { return probe.paintedAt >= 0 && (m == 1 || window->isActiveWindow()); }))
                qFatal("no popup to click beside");
            waitFor([] { return false; }, 50);
            pressedAt = -1;
            clickAt(beside);
            if (!waitFor([&] { return probe.hiddenAt >= 0 && pressedAt >= 0; }))
                qFatal("the click did not end the popup");
            t[m] = probe.hiddenAt - pressedAt;
        }
        if (r < 0)
            continue;
        times[0].push_back(t[0]);
        times[1].push_back(t[1]);
        ratio.push_back(t[0] / t[1]);
    }
    std::printf("click beside to hidden: popup-panel %s, qmenu %s, ratio %s\n", qPrintable(fmt(stats(times[0]))),
                qPrintable(fmt(stats(times[1]))), qPrintable(fmt(stats(ratio))));
}

// Resident growth over 1,000 and 5,000 popups of the same content, panel and
// menu in turns, after a warm-up that fills Qt's caches.
void growth(int scale)
{
    Contestants c = contestants(0);
    long grown[methodCount][2] = {};
    for (size_t m : {size_t(Panel), size_t(Menu)})
        for (int i = 0; i < 200; ++i)
            c.methods[m]->cycle({40, 60});
    const int marks[2] = {1000 / scale, 5000 / scale};
    for (size_t m : {size_t(Panel), size_t(Menu)}) {
        const long before = rssKib();
        for (int i = 0, mark = 0; mark < 2; ++i) {
            c.methods[m]->cycle({40 + i % 50, 60 + i % 30});
            if (i + 1 == marks[mark])
                grown[m][mark++] = rssKib() - before;
        }
    }
    std::printf("growth over %d / %d popups: popup-panel %ld / %ld KiB, qmenu %ld / %ld KiB\n", marks[0], marks[1],
                grown[Panel][0], grown[Panel][1], grown[Menu][0], grown[Menu][1]);
}

// Resident memory of a process with 100 forms, each with a panel or a menu
// of 10 buttons popped up once; for panels also once their kept hosts are let go.
int hundredMain(bool panels)
{
    clock_.start();
    const std::unique_ptr<QWidget> clicked = firstInput();
    std::vector<std::unique_ptr<QWidget>> forms;
    for (int i = 0; i < 100; ++i) {
        auto *form = new QWidget;
        forms.emplace_back(form);
        form->setGeometry(20 + i % 10 * 8, 20 + i / 10 * 8, 200, 100);
        form->show();
        QWidget *content = panels ? new TVexPopupPanel(form) : new QWidget;
        addButtons(content, 10);
        if (panels) {
            PanelMethod(static_cast<TVexPopupPanel *>(content)).cycle({40, 60});
        } else {
            auto *menu = new QMenu(form);
            auto *action = new QWidgetAction(menu);
            content->setMinimumSize(content->size());
            action->setDefaultWidget(content);
            menu->addAction(action);
            ReusedWindowMethod("qmenu", menu).cycle({40, 60});
        }
    }
    const long popped = rssKib();
    std::printf("%ld", popped);
    if (panels) {
        waitFor([] { return false; }, 6000); // past the time a host is kept
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::printf(" %ld", rssKib());
    }
    std::printf("\n");
    return 0;
}

void hundred()
{
    auto run = [](const char *what) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hundred"), QLatin1String(what)});
        p.waitForFinished(120000);
        return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    };
    const QStringList panel = run("panel"), menu = run("qmenu");
    std::printf("100 forms, each popped up once: popup-panel %s KiB (%s KiB once the hosts are let go), qmenu %s KiB\n",
                qPrintable(panel.value(0)), qPrintable(panel.value(1).trimmed()), qPrintable(menu.value(0).trimmed()));
}

// Least-squares slope of the median show time over the number of children, in µs.
double slopeUs(const std::vector<std::pair<int, double>> &points)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : points) {
        sx += x;
        sy += y;
        sxx += double(x) * x;
        sxy += x * y;
    }
    const double n = double(points.size());
    return (n * sxy - sx * sy) / (n * sxx - sx * sx) * 1000.0;
}

void run()
{
    clock_.start();
    const int scale = qEnvironmentVariableIsSet("BENCH_QUICK") ? 4 : 1;
    const std::unique_ptr<QWidget> clicked = firstInput();
    std::printf("method       content   kids  times in ms: median (p10-p90)\n");
    const Result demo = measure("demo", 0, 40 / scale);

    std::vector<std::pair<int, double>> points[methodCount];
    for (int n : {10, 100, 1000, 5000}) {
        const Result r = measure("buttons", n, std::max(3, (n >= 1000 ? 10 : 20) / scale));
        for (size_t m = 0; m < methodCount; ++m)
            points[m].push_back({n, r.show[m].median});
    }
    const double perChild = slopeUs(points[Panel]), menuPerChild = slopeUs(points[Menu]);
    std::printf("per child (slope of show time): popup-panel %.2f us, qmenu %.2f us, qt-popup %.2f us\n", perChild,
                menuPerChild, slopeUs(points[Frame]));
    if (onX11())
        bareWindows(std::max(10, 60 / scale));
    clickOutside(std::max(5, 20 / scale));

    // Memory over many cycles, after a warm-up that fills Qt's caches.
    auto *form = new TForm1;
    form->show();
    waitFor([] { return false; }, 300);
    auto *demoPanel = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    // A colour swatch: a child with a colour of its own, kept in the popup.
    support::colouredChild(demoPanel, Qt::red, QRect(300, 16, 40, 40));
    PanelMethod panel(demoPanel);
    for (int i = 0; i < 200; ++i)
        panel.cycle({40, 60});
    const long rssBefore = rssKib();
    const int objectsBefore = liveObjects();
    const int cycles = 10000 / scale;
    for (int i = 0; i < cycles; ++i)
        panel.cycle({40 + i % 50, 60 + i % 30});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long rssGrowth = rssKib() - rssBefore;
    const int objectsAfter = liveObjects();
    const int hosts = liveHosts();
    std::printf("memory: %d cycles, resident %ld -> %ld KiB (growth %ld KiB), live QObjects %d -> %d, live hosts %d\n",
                cycles, rssBefore, rssBefore + rssGrowth, rssGrowth, objectsBefore, objectsAfter, hosts);
    growth(scale);
    hundred();

    // Idle: a popup shown and nothing happening.
    auto *p = form->findChild<TVexPopupPanel *>(QStringLiteral("VexPopupPanel1"));
    p->Popup({40, 60});
    waitFor([] { return false; }, 300);
    const double cpu0 = cpuMs();
    QEventLoop idle;
    QTimer::singleShot(2000, &idle, &QEventLoop::quit);
    idle.exec();
    const double idleCpu = cpuMs() - cpu0;
    std::printf("idle: %.1f ms of CPU in 2 s with the popup shown\n", idleCpu);
    delete form;

    std::printf("summary: show_ms=%.2f qmenu_show_ms=%.2f show_ratio=%.2f new_host_show_ratio=%.2f hide_ratio=%.2f "
                "per_child_us=%.2f qmenu_per_child_us=%.2f rss_growth_kib=%ld live_hosts=%d idle_cpu_ms=%.1f\n",
                demo.show[Panel].median, demo.show[Menu].median, demo.showRatio, demo.newShowRatio, demo.hideRatio,
                perChild, menuPerChild, rssGrowth, hosts, idleCpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hundred") == 0)
        return hundredMain(qstrcmp(argv[2], "panel") == 0);
    if (!onX11()
        && !(QGuiApplication::platformName() == QLatin1String("wayland") && !wltools::onKWin()
             && !wltools::onMutter())) {
        std::fprintf(stderr, "popup-bench measures on X11 or under sway: run it through scripts/bench\n");
        return 2;
    }
    QTimer::singleShot(0, [] {
        run();
        QCoreApplication::quit();
    });
    return app.exec();
}
