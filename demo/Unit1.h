// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Form1;
}

//! The demo's main form: one button that drops the popup panel below itself.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    //! The client area the form opens with, where the font leaves room for it.
    static constexpr QSize clientSize{279, 95};

private:
    void Button1Click();

    std::unique_ptr<Ui::Form1> ui;
};
