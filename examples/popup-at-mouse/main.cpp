// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Right-click the window: a panel without a frame pops up at the mouse, and
// stays, whatever you click, while its check box is ticked.
#include <VexPopupPanel.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSlider>

class TForm : public QWidget
{
public:
    TForm()
    {
        setWindowTitle(QStringLiteral("Popup at the mouse"));
        resize(400, 300);
        new QLabel(QStringLiteral("Right-click anywhere"), this);

        Panel = new TVexPopupPanel(this);
        Panel->resize(200, 70);
        Panel->SetDrawBorder(false);
        auto *pin = new QCheckBox(QStringLiteral("Keep open"), Panel);
        pin->move(8, 8);
        auto *level = new QSlider(Qt::Horizontal, Panel);
        level->setGeometry(8, 40, 184, 20);
        Panel->SetOnBeforeHide([pin](QObject *, bool &Accept) { Accept = !pin->isChecked(); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent *e) override { Panel->Popup(e->globalPos()); }

private:
    TVexPopupPanel *Panel;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TForm form;
    form.show();
    return app.exec();
}
