// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "Unit1.h"

#include <QApplication>
#include <QIcon>

// Runs the demo's form until its last window closes.
int main(int argc, char *argv[])
{
    // Constructed before Form1, as widgets require, and destroyed after it.
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/popup-panel-demo.png")));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
