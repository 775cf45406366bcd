// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What real applications do with a popup, with real input on a real X server
// and window manager: dialogs opened from it, popups inside popups, a form
// that closes, the program hiding the panel, children with their own colour.
#include "VexPopupPanel.h"
#include "xtools.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace input;
using namespace xtools;

namespace {

// A form with panel A (a line edit, buttons that open dialogs, a picker
// button that pops panel B from inside A, a colour swatch) and panel B.
struct Form : QWidget
{
    QPushButton *showA = new QPushButton(QStringLiteral("Show"), this);
    TVexPopupPanel *a = new TVexPopupPanel(this);
    QLineEdit *edit = new QLineEdit(a);
    QPushButton *dialogOnHost = new QPushButton(QStringLiteral("Dialog"), a);
    QPushButton *dialogOnEdit = new QPushButton(QStringLiteral("Dialog 2"), a);
    QPushButton *picker = new QPushButton(QStringLiteral("Pick..."), a);
    QPushButton *done = new QPushButton(QStringLiteral("Done"), a);
    QWidget *swatch = new QWidget(a);
    QWidget *plain = new QWidget(a);
    TVexPopupPanel *b = new TVexPopupPanel(a);
    QPushButton *inB = new QPushButton(QStringLiteral("In B"), b);

    Form()
    {
        setGeometry(100, 100, 300, 120);
        showA->setGeometry(10, 10, 100, 30);
        a->setObjectName(QStringLiteral("A"));
        a->resize(260, 200);
        edit->setGeometry(10, 10, 150, 24);
        dialogOnHost->setGeometry(10, 40, 70, 26);
        dialogOnEdit->setGeometry(90, 40, 70, 26);
        picker->setGeometry(10, 70, 70, 26);
        done->setGeometry(90, 70, 70, 26);
        swatch->setGeometry(10, 110, 40, 40);
        plain->setGeometry(60, 110, 40, 40);
        support::fill(swatch, Qt::red);
        plain->setAutoFillBackground(true);
        b->setObjectName(QStringLiteral("B"));
        b->resize(120, 60);
        inB->setGeometry(10, 10, 90, 26);
        connect(showA, &QPushButton::clicked, a, [this] { a->Popup(showA->mapToGlobal(QPoint(0, showA->height()))); });
        connect(picker, &QPushButton::clicked, b,
                [this] { b->Popup(picker->mapToGlobal(QPoint(picker->width(), 0))); });
        connect(done, &QPushButton::clicked, a, &QWidget::hide);
        connect(dialogOnHost, &QPushButton::clicked, this, [this] {
            QMessageBox::information(a->window(), QStringLiteral("Host"), QStringLiteral("Parented to the host"));
        });
        connect(dialogOnEdit, &QPushButton::clicked, this, [this] {
            QMessageBox::information(edit, QStringLiteral("Edit"), QStringLiteral("Parented to a child"));
        });
    }
};

} // namespace

class tst_X11Applications : public QObject
{
    Q_OBJECT

    Form *form = nullptr;
    QStringList asked; // OnBeforeHide calls, by panel name
    QStringList dismissed; // only those that came once the panel was home and its host hidden
    QHash<QObject *, QPointer<TRootVexPopUpPanel>> hostOf;
    QStringList refusing;
    bool dialogInHandler = false;

    bool home(TVexPopupPanel *p) { return !p->rootPanel() && p->isHidden(); }
    // Hosts wait, hidden, for their panel's next popup.
    static bool noHostShown()
    {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::none_of(all.begin(), all.end(),
                            [](QWidget *w) { return w->inherits("TRootVexPopUpPanel") && w->isVisible(); });
    }
    bool active(QWidget *w) { return w && w->isActiveWindow() && activeWindow() == w->winId(); }
    // Beside the button: the popup covers the form below it.
    void clickForm() { click(form->mapToGlobal(QPoint(200, 15))); }
    Host showA() { return popUpByClick(form->showA, form->a); }
    Host showB()
    {
        click(centreOf(form->picker));
        return QTest::qWaitFor([&] { return form->b->rootPanel() && active(form->b->rootPanel()); })
            ? form->b->rootPanel()
            : nullptr;
    }
    // Answers the next modal dialog with Return once it is active, from
    // inside the dialog's own event loop.
    void answerNextDialog()
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, poll, [this, poll] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !active(box))
                return;
            poll->deleteLater();
            key(QStringLiteral("Return"));
        });
        poll->start(50);
    }
    // Long enough for the window manager's and Qt's late focus changes.
    static void settle() { QTest::qWait(400); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { delete form; }

    void dialogFromInsideKeepsThePopup_data();
    void dialogFromInsideKeepsThePopup();
    void refusalAroundAModalDialogEndsActive_data();
    void refusalAroundAModalDialogEndsActive();
    void popupFromInsideAPopup();
    void outerRefusingKeepsTheInnerPopup();
    void formClosedTakesThePopupAway();
    void programHideFromAChild();
    void resizeWhilePoppedUp();
    void childWithItsOwnColourKeepsIt();
};

void tst_X11Applications::initTestCase()
{
    if (!onX11())
        QSKIP("needs a real X server: run through scripts/xsession");
    form = new Form;
    for (TVexPopupPanel *p : {form->a, form->b}) {
        p->SetOnBeforeHide([this](QObject *Sender, bool &Accept) {
            const QString name = Sender->objectName();
            asked << name;
            if (dialogInHandler) {
                answerNextDialog();
                QMessageBox::question(form, QStringLiteral("Close?"), QStringLiteral("Close the popup?"));
            }
            Accept = !refusing.contains(name);
        });
        connect(p, &TVexCustomPopupPanel::poppedUp, this, [this, p] { hostOf[p] = p->rootPanel(); });
        connect(p, &TVexCustomPopupPanel::dismissed, this, [this, p] {
            if (home(p) && !(hostOf[p] && hostOf[p]->isVisible()))
                dismissed << p->objectName();
        });
    }
    form->show();
    QVERIFY(waitUntilClickable(form));
}

void tst_X11Applications::init()
{
    asked.clear();
    dismissed.clear();
    refusing.clear();
    dialogInHandler = false;
    if (!active(form))
        clickForm();
    QTRY_VERIFY(active(form));
}

void tst_X11Applications::cleanup()
{
    refusing.clear();
    form->a->hide();
    QVERIFY(home(form->a) && home(form->b));
    QTRY_VERIFY(noHostShown());
}

void tst_X11Applications::dialogFromInsideKeepsThePopup_data()
{
    QTest::addColumn<bool>("onHost");
    QTest::newRow("parented to the host") << true;
    QTest::newRow("parented to a child") << false;
}

void tst_X11Applications::dialogFromInsideKeepsThePopup()
{
    QFETCH(bool, onHost);
    Host host = showA();
    QVERIFY(host);
    QPushButton *opener = onHost ? form->dialogOnHost : form->dialogOnEdit;
    answerNextDialog();
    click(centreOf(opener));
    // The dialog came and went; the activation is back where it was.
    QTRY_VERIFY(host && active(host));
    // Openbox hands the activation to the form once more, some 70 ms later
    // (up to 0.4 s under the sanitizers with Qt 6.8), and the popup takes it
    // back unasked: it may be doing so as the settling ends.
    settle();
    QTRY_VERIFY(host && active(host));
    QCOMPARE(QApplication::focusWidget(), opener);
    QCOMPARE(asked, QStringList());
    QCOMPARE(form->a->rootPanel(), host);
    clickForm();
    QTRY_VERIFY(home(form->a));
    QCOMPARE(asked, QStringList{QStringLiteral("A")});
}

void tst_X11Applications::refusalAroundAModalDialogEndsActive_data()
{
    QTest::addColumn<bool>("fromHandler");
    QTest::newRow("the handler runs it") << true;
    QTest::newRow("a timer of the form runs it") << false;
}

void tst_X11Applications::refusalAroundAModalDialogEndsActive()
{
    QFETCH(bool, fromHandler);
    Host host = showA();
    QVERIFY(host);
    click(centreOf(form->edit));
    QTRY_COMPARE(QApplication::focusWidget(), form->edit);
    refusing << QStringLiteral("A");
    if (fromHandler) {
        dialogInHandler = true;
        clickForm();
    } else {
        QTimer::singleShot(0, form, [this] {
            answerNextDialog();
            QMessageBox::information(form, QStringLiteral("Timer"), QStringLiteral("From the form"));
        });
    }
    QTRY_COMPARE(asked.size(), 1);
    QTRY_VERIFY(host && active(host));
    settle();
    QVERIFY(host && active(host));
    QCOMPARE(QApplication::focusWidget(), form->edit);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(form->a->rootPanel(), host);
}

void tst_X11Applications::popupFromInsideAPopup()
{
    Host hostA = showA();
    QVERIFY(hostA);
    Host hostB = showB();
    QVERIFY(hostB);
    settle();
    QVERIFY(active(hostB));
    QVERIFY(hostA && hostA->isVisible());
    QCOMPARE(asked, QStringList());
    QCOMPARE(hostB->outerPopup(), hostA);

    // A click into A takes B away, and only B.
    click(centreOf(form->edit));
    QTRY_VERIFY(home(form->b));
    QTRY_VERIFY(active(hostA));
    settle();
    QCOMPARE(asked, QStringList{QStringLiteral("B")});
    QCOMPARE(form->a->rootPanel(), hostA);

    // A click on the form takes both, the inner one first.
    QVERIFY(showB());
    asked.clear();
    dismissed.clear();
    clickForm();
    QTRY_VERIFY(home(form->a));
    QVERIFY(home(form->b));
    const QStringList innerFirst{QStringLiteral("B"), QStringLiteral("A")};
    QCOMPARE(asked, innerFirst);
    QCOMPARE(dismissed, innerFirst);
    QTRY_VERIFY(active(form));
}

void tst_X11Applications::outerRefusingKeepsTheInnerPopup()
{
    refusing << QStringLiteral("A");
    Host hostA = showA();
    QVERIFY(hostA);
    Host hostB = showB();
    QVERIFY(hostB);
    settle();
    QVERIFY(active(hostB));
    QCOMPARE(asked, QStringList());
    // Escape on A's host, while B is up, goes with A's panel: B first.
    refusing.clear();
    hostB->setFocus();
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(home(form->b));
    QTRY_VERIFY(active(hostA));
    QCOMPARE(asked, QStringList{QStringLiteral("B")});
}

void tst_X11Applications::formClosedTakesThePopupAway()
{
    QApplication::setQuitOnLastWindowClosed(false);
    Host hostA = showA();
    QVERIFY(hostA);
    QVERIFY(showB());
    const WId idA = hostA->winId(), idB = form->b->rootPanel()->winId();
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), hex(form->winId())});
    QTRY_VERIFY(form->isHidden());
    QTRY_VERIFY(home(form->a) && home(form->b));
    // No window of the popup is left on the screen.
    QTRY_VERIFY(!windows(0, QStringLiteral("_NET_CLIENT_LIST")).contains(idA));
    QVERIFY(!windows(0, QStringLiteral("_NET_CLIENT_LIST")).contains(idB));
    QCOMPARE(asked, QStringList());
    QCOMPARE(dismissed, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    QApplication::setQuitOnLastWindowClosed(true);
    form->show();
    QVERIFY(waitUntilClickable(form));
    QVERIFY(showA());
}

void tst_X11Applications::programHideFromAChild()
{
    Host host = showA();
    QVERIFY(host);
    const WId id = host->winId();
    click(centreOf(form->done));
    QTRY_VERIFY(home(form->a));
    QTRY_VERIFY(!windows(0, QStringLiteral("_NET_CLIENT_LIST")).contains(id));
    QVERIFY(!host || !host->isVisible());
    QCOMPARE(asked, QStringList());
    QCOMPARE(dismissed, QStringList{QStringLiteral("A")});
    QTRY_VERIFY(active(form));
    QVERIFY(showA());
}

void tst_X11Applications::resizeWhilePoppedUp()
{
    Host host = showA();
    QVERIFY(host);
    const QSize before = form->a->size();
    form->a->resize(before + QSize(40, 30));
    QTRY_COMPARE(geometry(host->winId()).size(), before + QSize(40, 30));
    form->a->resize(before);
    QTRY_COMPARE(geometry(host->winId()).size(), before);
}

void tst_X11Applications::childWithItsOwnColourKeepsIt()
{
    Host host = showA();
    QVERIFY(host);
    const QColor hostColour = host->palette().color(host->backgroundRole());
    QVERIFY(hostColour != QColor(Qt::red));
    auto pixel = [](QWidget *w) { return screenshot().pixelColor(centreOf(w)); };
    QTRY_COMPARE(pixel(form->swatch), QColor(Qt::red));
    QCOMPARE(pixel(form->plain), hostColour);
    form->a->hide();
    // At home both follow the form again, the swatch with its own colour.
    QCOMPARE(form->swatch->palette().color(form->swatch->backgroundRole()), QColor(Qt::red));
    QCOMPARE(form->plain->backgroundRole(), form->backgroundRole());
}

QTEST_MAIN(tst_X11Applications)
#include "tst_x11_applications.moc"
