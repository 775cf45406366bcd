// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A small form with a popup panel, shared by the offscreen tests.
#pragma once

#include "VexPopupPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace fixture {

inline QList<TRootVexPopUpPanel *> hosts()
{
    QList<TRootVexPopUpPanel *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *host = qobject_cast<TRootVexPopUpPanel *>(w))
            found << host;
    return found;
}

// After a dismissal the host waits, hidden and empty, for the panel's next
// popup.
inline bool keptEmpty(const TRootVexPopUpPanel *host)
{
    return host && !host->isVisible() && !host->findChild<TVexCustomPopupPanel *>();
}

// Lets deferred deletions run, as the event loop does after a handler returns.
inline void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A form with a panel holding one label, shown and active.
struct Form
{
    QWidget window;
    TVexPopupPanel *panel;
    QLabel *label;
    QLineEdit *edit;

    Form()
    {
        window.setGeometry(100, 100, 300, 200);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(11);
        window.setFont(f);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::darkCyan);
        window.setPalette(pal);
        panel = new TVexPopupPanel(&window);
        panel->setObjectName(QStringLiteral("VexPopupPanel1"));
        panel->setGeometry(127, 8, 160, 120);
        label = new QLabel(QStringLiteral("Label1"), panel);
        label->move(16, 16);
        edit = new QLineEdit(panel);
        edit->setGeometry(16, 80, 100, 22);
        window.show();
        window.activateWindow();
    }
    ~Form() { flushDeferredDeletes(); }

    // Pops up and waits until the host is the active window.
    TRootVexPopUpPanel *popup(QPoint at = {400, 300})
    {
        if (!panel->Popup(at))
            return nullptr;
        TRootVexPopUpPanel *host = panel->rootPanel();
        if (!QTest::qWaitForWindowActive(host))
            return nullptr;
        return host;
    }
};

// Another window of the same application, to move the activation to.
struct OtherWindow : QWidget
{
    OtherWindow()
    {
        setGeometry(600, 100, 100, 100);
        show();
    }
};

inline bool requestHide(TRootVexPopUpPanel *host)
{
    bool accept = true;
    host->DoHide(accept);
    return accept;
}

} // namespace fixture

using namespace fixture;
