// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The host window's state, shared by its lifecycle (popuphost.cpp), its
// dismissal rules (dismissal.cpp) and the panel that fills it.
#pragma once

#include "VexPopupPanel.h"

#include <QDeadlineTimer>
#include <QPointer>

class QMouseEvent;
class PopupFrame;

class TRootVexPopUpPanelPrivate
{
public:
    using Chain = QList<QPointer<TRootVexPopUpPanel>>;
    enum class Answer { Stay, Request, Reclaim };

    TRootVexPopUpPanelPrivate(TRootVexPopUpPanel *q, bool drawBorder)
        : q(q)
        , FDrawBorder(drawBorder)
    {}
    static TRootVexPopUpPanelPrivate *get(TRootVexPopUpPanel *host) { return host->d.get(); }

    // popuphost.cpp
    void CreateParams();
    void beginPopup();
    void prepareFirstPaint();
    void oldParentDestroyed();

    // Every host alive, for the paths that a press takes: Qt's
    // topLevelWidgets() walks a set as large as the most widgets the program
    // has had at once.
    static QList<TRootVexPopUpPanel *> &hosts();

    // dismissal.cpp
    bool canRequest() const { return !FRequesting && q->isVisible(); }
    QList<TRootVexPopUpPanel *> innerPopups() const;
    Answer focusMoved(QWindow *now);
    Chain innerChain();
    Chain popupChain();
    static bool deciding(const Chain &chain);
    static void answerChain(const Chain &chain, const QList<Answer> &answers, bool refocus);
    void raiseHideRequest(bool refocus);
    void reclaimActivation();
    void watchInnerFocus(QWindow *window);
    bool pressOutside(QWindow *window, QMouseEvent *e);
    static void pressSeen();

    TRootVexPopUpPanel *const q;
    TOnBeforeHideEvent FOnHideRequest;
    const bool FDrawBorder;
    QPointer<QWidget> FOldParent;
    QPointer<QWindow> FPressOn; // while a press seen as it happens asks: the window it is on
    QDeadlineTimer FPressAnswerDue; // the activation moving for a press that asked comes by then
    QPointer<QWidget> FOpener; // the widget that opened the popup, whose press ends it
    std::function<void()> FOpenerPressComes; // told before a granted press goes on to the opener
    PopupFrame *FBorder = nullptr;
    bool FRequesting = false;
    bool FWindowSystemClose = false;
    bool FReclaim = true; // the activation is to come (back) to the host
    bool FInnerFocusHeld = false; // the last focus inside the popup was FInnerFocus, not the host
    QPointer<QWindow> FInnerFocus;
    QPointer<QWidget> FInnerFocusWidget; // FInnerFocus's widget, watched for its hiding
    Qt::ApplicationState FAppState = Qt::ApplicationInactive;
};
