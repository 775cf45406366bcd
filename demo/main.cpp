/*
 * Shows the demo form and runs the event loop until it ends.
 */
#include "Unit1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/popup-panel-demo.png")));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
