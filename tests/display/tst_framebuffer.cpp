// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Qt's framebuffer platforms, on the vnc one, driven by real input from a VNC
// client: where no window system says that the user moved on, a press does.
// Run through scripts/fbsession.
#include "VexPopupPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Sends the VNC client's actions (see rfb.py) while Qt's VNC server, in this
// thread, reads them.
bool rfb(const QStringList &actions)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(VEX_RFB), qEnvironmentVariable("VEX_VNC_PORT")} + actions);
    return QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000)
        && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

QString at(const QString &verb, QPoint global)
{
    return QStringLiteral("%1:%2,%3").arg(verb).arg(global.x()).arg(global.y());
}

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

bool click(const QWidget *w)
{
    return rfb({at(QStringLiteral("click"), centreOf(w))});
}

} // namespace

class tst_Framebuffer : public QObject
{
    Q_OBJECT

    QWidget *form = nullptr;
    QPushButton *show = nullptr, *target = nullptr;
    TVexPopupPanel *panel = nullptr, *inner = nullptr;
    QComboBox *combo = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *picker = nullptr;
    int asked = 0, innerAsked = 0, targetClicks = 0, showClicks = 0;
    bool refuse = false;

    bool popUpByClick()
    {
        return click(show) && QTest::qWaitFor([&] { return panel->rootPanel() && panel->rootPanel()->isVisible(); });
    }

private slots:
    void initTestCase();
    void init()
    {
        asked = innerAsked = targetClicks = showClicks = 0;
        refuse = false;
    }
    void cleanup()
    {
        refuse = false;
        panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
    }
    void pressOnTheForm_data();
    void pressOnTheForm();
    void buttonClosesItsPopup_data() { pressOnTheForm_data(); }
    void buttonClosesItsPopup();
    void ownWindowsLeaveItUp();
    void keysGoToThePanel();
    void popupInsideThePopup();
    void quickCycles();
    void quitAsksNobody(); // last: it closes the form
};

void tst_Framebuffer::initTestCase()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("vnc")))
        QSKIP("needs Qt's vnc platform: run through scripts/fbsession");
    form = new QWidget;
    form->setGeometry(0, 0, 600, 400);
    show = new QPushButton(QStringLiteral("Show"), form);
    show->setGeometry(10, 10, 100, 30);
    target = new QPushButton(QStringLiteral("Target"), form);
    target->setGeometry(450, 340, 100, 30);
    panel = new TVexPopupPanel(form);
    panel->resize(300, 200);
    combo = new QComboBox(panel);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    combo->setGeometry(10, 10, 150, 26);
    edit = new QLineEdit(panel);
    edit->setGeometry(10, 50, 200, 26);
    picker = new QPushButton(QStringLiteral("..."), panel);
    picker->setGeometry(220, 50, 40, 26);
    inner = new TVexPopupPanel(panel);
    inner->resize(80, 60);
    connect(show, &QPushButton::clicked, panel, [this] {
        ++showClicks;
        panel->Popup(show->mapToGlobal(QPoint(0, show->height())), show);
    });
    connect(target, &QPushButton::clicked, this, [this] { ++targetClicks; });
    connect(picker, &QPushButton::clicked, inner, [this] { inner->Popup(picker->mapToGlobal(QPoint(0, 30))); });
    panel->SetOnBeforeHide([this](QObject *, bool &Accept) {
        ++asked;
        Accept = !refuse;
    });
    inner->SetOnBeforeHide([this](QObject *, bool &) { ++innerAsked; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void tst_Framebuffer::pressOnTheForm_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::newRow("granted") << false;
    QTest::newRow("refused") << true;
}

// Asked once; granted, the press goes on to what was clicked; refused,
// nothing reaches it and the popup goes on working. Every popup alike.
void tst_Framebuffer::pressOnTheForm()
{
    QFETCH(bool, refusing);
    for (int popup = 1; popup <= 5; ++popup) {
        asked = targetClicks = 0;
        QVERIFY2(popUpByClick(), qPrintable(QString::number(popup)));
        refuse = refusing;
        QVERIFY(click(target));
        QTRY_COMPARE(asked, 1);
        QTest::qWait(200); // a click would come within this
        QCOMPARE(targetClicks, refusing ? 0 : 1);
        QCOMPARE(bool(panel->rootPanel()), refusing);
        if (refusing) {
            QVERIFY(click(combo)); // still at work
            QTRY_VERIFY(combo->view()->isVisible());
            QVERIFY(rfb({QStringLiteral("key:ff1b")})); // Escape closes the list
            QTRY_VERIFY(!combo->view()->isVisible());
            QCOMPARE(asked, 1);
            refuse = false;
            panel->hide();
        }
        QTRY_VERIFY(!panel->rootPanel());
    }
}

// The button that opened the popup closes it, and does not open it again.
void tst_Framebuffer::buttonClosesItsPopup()
{
    QFETCH(bool, refusing);
    for (int popup = 1; popup <= 5; ++popup) {
        asked = showClicks = 0;
        QVERIFY2(popUpByClick(), qPrintable(QString::number(popup)));
        refuse = refusing;
        QVERIFY(click(show));
        QTRY_COMPARE(asked, 1);
        QTest::qWait(200);
        QCOMPARE(showClicks, 1);
        QCOMPARE(bool(panel->rootPanel()), refusing);
        refuse = false;
        panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
    }
}

// A combo box's list comes and goes, and a pick in it, asking nobody.
void tst_Framebuffer::ownWindowsLeaveItUp()
{
    for (int popup = 1; popup <= 5; ++popup) {
        combo->setCurrentIndex(0);
        QVERIFY2(popUpByClick(), qPrintable(QString::number(popup)));
        QVERIFY(click(combo));
        QTRY_VERIFY(combo->view()->isVisible());
        QAbstractItemView *list = combo->view();
        const QRect item = list->visualRect(list->model()->index(2, 0));
        QVERIFY(rfb({at(QStringLiteral("click"), list->viewport()->mapToGlobal(item.center()))}));
        QTRY_COMPARE(combo->currentIndex(), 2);
        QTRY_VERIFY(!list->isVisible());
        QTest::qWait(200);
        QCOMPARE(asked, 0);
        QVERIFY(panel->rootPanel());
        QVERIFY(click(target)); // and a press outside still asks
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(!panel->rootPanel());
        asked = 0;
    }
}

void tst_Framebuffer::keysGoToThePanel()
{
    for (int popup = 1; popup <= 5; ++popup) {
        edit->clear();
        QVERIFY(popUpByClick());
        QVERIFY(click(edit));
        QVERIFY(rfb({QStringLiteral("key:61"), QStringLiteral("key:62")})); // a, b
        QTRY_COMPARE(edit->text(), QStringLiteral("ab"));
        QCOMPARE(asked, 0);
        panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
    }
}

// A press on the outer popup is the inner one's request alone.
void tst_Framebuffer::popupInsideThePopup()
{
    for (int popup = 1; popup <= 5; ++popup) {
        asked = innerAsked = 0;
        QVERIFY(popUpByClick());
        QVERIFY(click(picker));
        QTRY_VERIFY(inner->rootPanel());
        QVERIFY(click(combo));
        QTRY_COMPARE(innerAsked, 1);
        QTRY_VERIFY(!inner->rootPanel());
        QCOMPARE(asked, 0);
        QVERIFY(panel->rootPanel());
        QTRY_VERIFY(combo->view()->isVisible()); // the press went on to it
        QVERIFY(rfb({QStringLiteral("key:ff1b")}));
        QTRY_VERIFY(!combo->view()->isVisible());
        panel->hide();
        QTRY_VERIFY(!panel->rootPanel());
    }
}

// Popup() works again at once after every dismissal.
void tst_Framebuffer::quickCycles()
{
    for (int popup = 1; popup <= 20; ++popup) {
        QVERIFY2(panel->Popup(show->mapToGlobal(QPoint(0, show->height()))), qPrintable(QString::number(popup)));
        QVERIFY(click(target));
        QTRY_VERIFY2(!panel->rootPanel(), qPrintable(QString::number(popup)));
    }
    QCOMPARE(asked, 20);
}

void tst_Framebuffer::quitAsksNobody()
{
    QVERIFY(popUpByClick());
    QApplication::closeAllWindows();
    QTRY_VERIFY(!panel->rootPanel());
    QVERIFY(panel->isHidden());
    QCOMPARE(asked, 0);
}

QTEST_MAIN(tst_Framebuffer)
#include "tst_framebuffer.moc"
