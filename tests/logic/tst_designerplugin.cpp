// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The Qt Designer plugin: loaded the way Designer loads it, and at work in
// Designer's own form editor on the demo form. Runs on the offscreen platform,
// with the plugin folder on QT_PLUGIN_PATH.
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerMemberSheetExtension>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include "VexPopupPanel.h"
#include "ui_Unit1.h"

#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The placeholder's marks: the dash that starts at the top-left corner, and
// the grey fill beside it.
bool showsPlaceholder(QWidget *w)
{
    const QImage image = w->grab().toImage();
    return image.pixel(1, 0) == qRgb(0, 0, 0) && image.pixel(4, 4) == w->palette().color(QPalette::Midlight).rgb();
}

// The names of the properties a form stores, per widget.
QMap<QString, QStringList> storedProperties(const QString &ui)
{
    QMap<QString, QStringList> stored;
    QStringList widgets, elements;
    QXmlStreamReader xml(ui);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("widget")) {
                widgets << xml.attributes().value(QLatin1String("name")).toString();
                stored[widgets.last()]; // also one that stores nothing
            } else if (xml.name() == QLatin1String("property") && elements.last() == QLatin1String("widget"))
                stored[widgets.last()] << xml.attributes().value(QLatin1String("name")).toString();
            elements << xml.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            if (elements.takeLast() == QLatin1String("widget"))
                widgets.removeLast();
            break;
        default:
            break;
        }
    }
    for (QStringList &names : stored)
        names.sort();
    return stored;
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class tst_DesignerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pluginAsDesignerLoadsIt();
    void panelsOutsideAFormAreRunTimePanels();
    void formShowsThePanelWithItsChildren();
    void propertyEditorOffersWhatAFormStores();
    void signalSlotEditorOffersTheSignals();
    void savingWritesNothingNew();
    void previewShowsNoPanel();

private:
    QDesignerCustomWidgetInterface *plugin = nullptr;
    QDesignerFormWindowInterface *form = nullptr;
    QWidget *panel = nullptr;
    // Destroyed in this order: the form, Designer's tool windows, the core.
    std::unique_ptr<QDesignerFormEditorInterface> core;
    std::unique_ptr<QWidget> formFrame = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> tools = std::make_unique<QWidget>();
};

void tst_DesignerPlugin::initTestCase()
{
    QPluginLoader loader(QStringLiteral(VEX_PLUGIN_FILE));
    plugin = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));

    // What Designer's main window sets up before it opens a form.
    QDesignerComponents::initializeResources();
    core.reset(QDesignerComponents::createFormEditor(nullptr));
    QDesignerComponents::initializePlugins(core.get());
    core->setPropertyEditor(QDesignerComponents::createPropertyEditor(core.get(), tools.get()));
    new QDesignerIntegration(core.get(), core.get());
    // In Designer a form window sits in a window of the workbench.
    form = core->formWindowManager()->createFormWindow(formFrame.get());
    QFile ui(QStringLiteral(VEX_DEMO_FORM));
    QVERIFY(ui.open(QIODevice::ReadOnly));
    QVERIFY(form->setContents(&ui));
    core->formWindowManager()->setActiveFormWindow(form);
    form->resize(600, 500);
    formFrame->show();
    QVERIFY(QTest::qWaitForWindowExposed(formFrame.get()));
    panel = form->mainContainer()->findChild<QWidget *>(QStringLiteral("VexPopupPanel1"));
    QVERIFY(panel);
}

void tst_DesignerPlugin::cleanupTestCase()
{
    formFrame.reset();
    tools.reset();
    core.reset();
}

void tst_DesignerPlugin::pluginAsDesignerLoadsIt()
{
    QCOMPARE(plugin->name(), QStringLiteral("TVexPopupPanel"));
    QVERIFY(plugin->isContainer());
    QCOMPARE(plugin->includeFile(), QStringLiteral("VexPopupPanel.h"));
    // Designer itself found it on QT_PLUGIN_PATH and lists it as a container.
    const QDesignerWidgetDataBaseInterface *db = core->widgetDataBase();
    const QDesignerWidgetDataBaseItemInterface *item = db->item(db->indexOfClassName(plugin->name()));
    QVERIFY(item);
    QVERIFY(item->isCustom());
    QVERIFY(item->isContainer());
    QCOMPARE(QFileInfo(item->pluginPath()), QFileInfo(QStringLiteral(VEX_PLUGIN_FILE)));
    // Its own icon in the widget box, not Designer's generic one.
    QCOMPARE(item->icon().availableSizes(), QList<QSize>{QSize(22, 22)});

    // The geometry a panel dropped from the widget box gets.
    QXmlStreamReader xml(plugin->domXml());
    QSize dropped;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("width"))
            dropped.setWidth(xml.readElementText().toInt());
        else if (xml.name() == QLatin1String("height"))
            dropped.setHeight(xml.readElementText().toInt());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(dropped, QSize(100, 100));
}

void tst_DesignerPlugin::panelsOutsideAFormAreRunTimePanels()
{
    // Designer probes the class with an orphan, and previews forms in plain widgets.
    QWidget previewForm;
    previewForm.resize(200, 200);
    for (QWidget *parent : {static_cast<QWidget *>(nullptr), &previewForm}) {
        std::unique_ptr<QWidget> w(plugin->createWidget(parent));
        QCOMPARE(w->metaObject()->className(), "TVexPopupPanel");
        QCOMPARE(w->size(), QSize(100, 100));
        previewForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&previewForm));
        QVERIFY(!w->isVisible());
        w->show();
        QVERIFY(!showsPlaceholder(w.get()));
    }
}

void tst_DesignerPlugin::formShowsThePanelWithItsChildren()
{
    QCOMPARE(panel->metaObject()->className(), "TVexPopupPanel");
    QVERIFY(panel->isVisible());
    QVERIFY(showsPlaceholder(panel));

    // The same file built by uic and popped up: the form editor shows the
    // panel at the popup's size, its children where the popup has them.
    QWidget runTime;
    Ui::Form1 ui;
    ui.setupUi(&runTime);
    runTime.show();
    QVERIFY(QTest::qWaitForWindowExposed(&runTime));
    QVERIFY(ui.VexPopupPanel1->Popup({100, 100}));
    QCOMPARE(panel->size(), ui.VexPopupPanel1->rootPanel()->size());
    for (const char *name : {"Label1", "Edit1", "CheckBox1", "PageControl1", "MonthCalendar1"}) {
        auto *child = panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(child, name);
        QCOMPARE(child->parentWidget(), panel);
        QCOMPARE(child->geometry(), ui.VexPopupPanel1->findChild<QWidget *>(QLatin1String(name))->geometry());
        QVERIFY(child->isVisible());
    }
    ui.VexPopupPanel1->hide();
}

void tst_DesignerPlugin::propertyEditorOffersWhatAFormStores()
{
    // The property editor lists a property when the sheet shows it and it is
    // the declaration its name resolves to, the most derived one.
    auto *sheet = qt_extension<QDesignerPropertySheetExtension *>(core->extensionManager(), panel);
    QVERIFY(sheet);
    QStringList offered;
    // The "layout..." ones are the panel's own layout's, offered with it.
    for (int i = 0; i < sheet->count(); ++i)
        if (sheet->isVisible(i) && sheet->indexOf(sheet->propertyName(i)) == i
            && !sheet->propertyName(i).startsWith(QLatin1String("layout")))
            offered << sheet->propertyName(i);
    offered.sort();
    const QStringList published = {
        QStringLiteral("DrawBorder"),  QStringLiteral("cursor"),      QStringLiteral("geometry"),
        QStringLiteral("maximumSize"), QStringLiteral("minimumSize"), QStringLiteral("objectName"),
        QStringLiteral("statusTip"),   QStringLiteral("toolTip"),     QStringLiteral("toolTipDuration"),
        QStringLiteral("whatsThis"),
    };
    QCOMPARE(offered, published);
}

// The signal/slot editor lists the signals that the member sheet shows.
void tst_DesignerPlugin::signalSlotEditorOffersTheSignals()
{
    auto *sheet = qt_extension<QDesignerMemberSheetExtension *>(core->extensionManager(), panel);
    QVERIFY(sheet);
    QStringList signalsOffered;
    for (int i = 0; i < sheet->count(); ++i)
        if (sheet->isSignal(i) && sheet->isVisible(i))
            signalsOffered << sheet->signature(i);
    QVERIFY2(signalsOffered.contains(QStringLiteral("poppedUp()")), qPrintable(signalsOffered.join(QLatin1Char(' '))));
    QVERIFY(signalsOffered.contains(QStringLiteral("dismissed()")));
}

void tst_DesignerPlugin::savingWritesNothingNew()
{
    const QMap<QString, QStringList> before = storedProperties(readFile(QStringLiteral(VEX_DEMO_FORM)));
    QVERIFY(before.contains(QStringLiteral("VexPopupPanel1")));
    // In the form's layout it has no geometry of its own to store.
    QCOMPARE(before.value(QStringLiteral("VexPopupPanel1")), QStringList());
    QCOMPARE(storedProperties(form->contents()), before);
}

void tst_DesignerPlugin::previewShowsNoPanel()
{
    // Form > Preview builds the form anew, outside any form window.
    const QImage preview = core->formWindowManager()->createPreviewPixmap().toImage();
    QVERIFY(!preview.isNull());
    const QRect where = panel->geometry() & preview.rect();
    QVERIFY(where.width() > 100 && where.height() > 80);
    const QRgb background = preview.pixel(where.topLeft());
    QVERIFY(background != panel->palette().color(QPalette::Midlight).rgb());
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            if (preview.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("something painted at %1,%2").arg(x).arg(y)));
}

QTEST_MAIN(tst_DesignerPlugin)
#include "tst_designerplugin.moc"
