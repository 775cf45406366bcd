// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "Unit1.h"
#include "ui_Unit1.h"

#include <QScreen>
#include <QStyle>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    // The form speaks Russian, and so do its calendar's day and month names.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // What a screen reader says when the panel takes the focus.
    ui->VexPopupPanel1->setAccessibleName(tr("Меню"));
    // The form file has the size Designer shows, the panel in it; at run time
    // the panel is hidden until popped up, and the form opens at its own
    // client size, larger only where the desktop's font needs the room.
    resize(clientSize.expandedTo(minimumSizeHint()));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->geometry()));
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    ui->VexPopupPanel1->Popup(ui->Button1->mapToGlobal(QPoint(0, ui->Button1->height())), ui->Button1);
}
