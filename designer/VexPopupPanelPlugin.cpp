// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "VexPopupPanelPlugin.h"

#include "VexPopupPanel.h"

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QExtensionManager>
#include <QtDesigner/private/qdesigner_propertysheet_p.h>

namespace {

// The property editor offers only what a form may store for the panel (and
// the user's own dynamic properties): its colour and font follow its parent,
// only Popup() shows it, and its size is its geometry within its minimum and
// maximum. A list of what to offer, so that what a newer Qt adds to every
// QWidget stays hidden too.
class PanelPropertySheet : public QDesignerPropertySheet
{
public:
    using QDesignerPropertySheet::QDesignerPropertySheet;

    bool isVisible(int index) const override
    {
        static const QStringList offered = {
            QStringLiteral("DrawBorder"),  QStringLiteral("objectName"),      QStringLiteral("geometry"),
            QStringLiteral("minimumSize"), QStringLiteral("maximumSize"),     QStringLiteral("cursor"),
            QStringLiteral("toolTip"),     QStringLiteral("toolTipDuration"), QStringLiteral("statusTip"),
            QStringLiteral("whatsThis"),
        };
        return (isDynamicProperty(index) || offered.contains(propertyName(index)))
            && QDesignerPropertySheet::isVisible(index);
    }
};

} // namespace

void TVexPopupPanelPlugin::initialize(QDesignerFormEditorInterface *core)
{
    if (initialized)
        return;
    QDesignerPropertySheetFactory<TVexPopupPanel, PanelPropertySheet>::registerExtension(core->extensionManager());
    initialized = true;
}

bool TVexPopupPanelPlugin::isInitialized() const
{
    return initialized;
}

QString TVexPopupPanelPlugin::name() const
{
    return QStringLiteral("TVexPopupPanel");
}

QString TVexPopupPanelPlugin::group() const
{
    return QStringLiteral("Containers");
}

QString TVexPopupPanelPlugin::toolTip() const
{
    return QStringLiteral("Popup panel");
}

QString TVexPopupPanelPlugin::whatsThis() const
{
    return QStringLiteral("A container that stays hidden in its form until Popup() "
                          "drops it down, children and all, at a screen point.");
}

QString TVexPopupPanelPlugin::includeFile() const
{
    return QStringLiteral("VexPopupPanel.h");
}

QIcon TVexPopupPanelPlugin::icon() const
{
    return QIcon(QStringLiteral(":/vexpopuppanel/panel.png"));
}

bool TVexPopupPanelPlugin::isContainer() const
{
    return true;
}

QString TVexPopupPanelPlugin::domXml() const
{
    return QStringLiteral(R"(<ui language="c++">
 <widget class="TVexPopupPanel" name="VexPopupPanel1">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>100</width><height>100</height></rect>
  </property>
 </widget>
</ui>)");
}

namespace {

// A panel being designed. In a form's layout it shows at the size it pops up
// at: without a layout of its own, 100 x 100 (or its minimumSize), where a
// plain widget would have no size hint and shrink to nothing. The same class
// to Designer and to the form it saves: no metaobject of its own.
class TDesignedPopupPanel : public TVexPopupPanel
{
public:
    using TVexPopupPanel::TVexPopupPanel;
    QSize sizeHint() const override { return layout() ? TVexPopupPanel::sizeHint() : QSize(100, 100); }
};

} // namespace

QWidget *TVexPopupPanelPlugin::createWidget(QWidget *parent)
{
    // Designer takes ownership. Only a panel inside a form window is being
    // designed; findFormWindow() is null for every other parent.
    if (!QDesignerFormWindowInterface::findFormWindow(parent))
        return new TVexPopupPanel(parent);
    auto *panel = new TDesignedPopupPanel(parent);
    panel->setDesignMode(true);
    return panel;
}
