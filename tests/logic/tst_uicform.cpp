// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// A form that stores the panel's DrawBorder, as Designer saves it when the box
// is unchecked, built by uic: it has to compile, and the stored values apply.
#include "VexPopupPanel.h"
#include "ui_tst_uicform.h"

#include <QtTest>

class tst_UicForm : public QObject
{
    Q_OBJECT

private slots:
    void storedPropertiesApply();
};

void tst_UicForm::storedPropertiesApply()
{
    QWidget form;
    Ui::TNoBorderForm ui;
    ui.setupUi(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    TVexPopupPanel *panel = ui.VexPopupPanel1;
    QVERIFY(!panel->DrawBorder());
    QCOMPARE(panel->geometry(), QRect(10, 20, 150, 80));
    QCOMPARE(ui.Label1->parentWidget(), panel);
    QVERIFY(!panel->designMode());
    QVERIFY(!panel->isVisible());
}

QTEST_MAIN(tst_UicForm)
#include "tst_uicform.moc"
