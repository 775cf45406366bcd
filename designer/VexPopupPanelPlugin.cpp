#include "VexPopupPanelPlugin.h"

#include "VexPopupPanel.h"

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QExtensionManager>
#include <QtDesigner/private/qdesigner_propertysheet_p.h>

namespace {

// The property editor offers only what a form may store for the panel (and
// the user's own dynamic properties): its colour and font follow its parent,
// only Popup() shows it and it is not laid out. A list of what to offer, so
// that what a newer Qt adds to every QWidget stays hidden too.
class PanelPropertySheet : public QDesignerPropertySheet
{
public:
    using QDesignerPropertySheet::QDesignerPropertySheet;

    bool isVisible(int index) const override
    {
        static const QStringList offered = {
            QStringLiteral("DrawBorder"), QStringLiteral("objectName"), QStringLiteral("geometry"),
            QStringLiteral("cursor"),     QStringLiteral("toolTip"),    QStringLiteral("toolTipDuration"),
            QStringLiteral("statusTip"),  QStringLiteral("whatsThis"),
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
    return {};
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

QWidget *TVexPopupPanelPlugin::createWidget(QWidget *parent)
{
    // Designer takes ownership. Only a panel inside a form window is being
    // designed; findFormWindow() is null for every other parent.
    auto *panel = new TVexPopupPanel(parent);
    panel->setDesignMode(QDesignerFormWindowInterface::findFormWindow(parent) != nullptr);
    return panel;
}
