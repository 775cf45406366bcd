// The panel's state, shared by its behaviour (popuppanel.cpp) and its
// design-mode appearance (placeholder.cpp).
#pragma once

#include "VexPopupPanel.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcPopupPanel)

class TVexCustomPopupPanelPrivate
{
public:
    explicit TVexCustomPopupPanelPrivate(TVexCustomPopupPanel *q)
        : q(q)
    {
    }

    bool popUp(QPoint P);
    void takeHome();
    void keepOwnColours();

    TVexCustomPopupPanel *const q;
    QPointer<TRootVexPopUpPanel> FRootPanel;
    QPointer<QWidget> FHomeWindow;
    QList<QPointer<QWidget>> FPinnedRoles; // children that keep their home colour in the host
    TOnBeforeHideEvent FOnBeforeHide;
    bool FDrawBorder = true;
    bool FKeepOnScreen = false;
    bool FDesigning = false;
};
