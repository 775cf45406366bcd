// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The panel's state, shared by its behaviour (popuppanel.cpp) and its
// design-mode appearance (placeholder.cpp).
#pragma once

#include "VexPopupPanel.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcPopupPanel)

class TVexCustomPopupPanelPrivate
{
public:
    explicit TVexCustomPopupPanelPrivate(TVexCustomPopupPanel *q)
        : q(q)
    {}

    bool popUp(const std::function<QPoint(QSize)> &place, QWidget *opener);
    TRootVexPopUpPanel *hostFor(QWidget *home);
    void keepHost(bool offScreen);
    void releaseHost();
    void watchOpener(QWidget *opener);
    void armOpener();
    bool openerMouse(QEvent *e);
    void fitSize();
    // windowSystem: the window system took the host off the screen (a window
    // manager's minimize), and the activation is its to give.
    void takeHome(bool windowSystem = false);
    void keepOwnColours();
    QRect touchingOwner(const QRect &asked, const QRect &owner);

    static constexpr int keptHostMs = 5000; // how long a host waits unused for the next popup
    static constexpr int maxKeptHosts = 3; // in the whole program

    TVexCustomPopupPanel *const q;
    QPointer<TRootVexPopUpPanel> FRootPanel; // the host popped up in, or the one kept for the next popup
    QTimer FKeptHostRelease;
    QPointer<QWidget> FHomeWindow;
    QPointer<QWidget> FOpener; // the widget that opened the popup, whose press ends it
    QDeadlineTimer FOpenerPressDue; // a press on the opener made a hide request and comes by then
    bool FOpenerReleasePending = false; // the release of a press the opener did not get
    QPointer<QWidget> FStandIn; // holds the panel's place in its home's layout while popped up
    QList<QPointer<QWidget>> FPinnedRoles; // children that keep their home colour in the host
    TOnBeforeHideEvent FOnBeforeHide;
    bool FDrawBorder = true;
    bool FKeepOnScreen = false;
    bool FEscapeCloses = false;
    bool FDesigning = false;
    bool FToldMoved = false; // warned once that a popup was moved to touch its owner
};
