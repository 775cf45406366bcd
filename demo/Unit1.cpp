#include "Unit1.h"
#include "ui_Unit1.h"

#include <QScreen>
#include <QStyle>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    // A form file stores point sizes only; the form's font is 11 pixels high.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    // The form speaks Russian, and so do its calendar's day and month names.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // What a screen reader says when the panel takes the focus.
    ui->VexPopupPanel1->setAccessibleName(tr("Меню"));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->geometry()));
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    ui->VexPopupPanel1->Popup(ui->Button1->mapToGlobal(QPoint(0, ui->Button1->height())));
}
