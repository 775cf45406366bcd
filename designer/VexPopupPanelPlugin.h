// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Qt Designer's view of the popup panel.
#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

/*!
    Puts TVexPopupPanel into Qt Designer's widget box, under Containers, as a
    container of 100 x 100 pixels. Only a panel made for a form being edited
    is in design mode (visible, with its placeholder, and in the form's layout
    at the size it pops up at); the ones Designer makes
    for other purposes (probing the class, drag images, Form > Preview) behave
    as at run time.
*/
class TVexPopupPanelPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    using QObject::QObject;

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QString domXml() const override;
    QWidget *createWidget(QWidget *parent) override;
    void initialize(QDesignerFormEditorInterface *core) override;
    bool isInitialized() const override;

private:
    bool initialized = false;
};
