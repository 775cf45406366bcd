// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The panel's logic: construction, Popup, the hide path, colour, font and locale.
// Runs on any platform; the offscreen one in CI.
#include "fixture.h"

#include <QAccessible>
#include <QWindow>

// Drives a panel through its whole cycle on a form: popped up into a host window, asked to hide,
// refused or taken home, and popped up again from the host that was kept. The fixture's Form
// supplies the window, panel and label; requestHide() asks for the hide and tells whether it was
// granted, and flushDeferredDeletes() runs pending deletions so that a host's survival can be
// judged. Hosts are mostly held in a QPointer, which turns null when the host is destroyed. A test
// ends its popup before it returns, because a panel that is still up refuses the next one.
class tst_PopupPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test row, when the row's own form has been destroyed and its hosts, being
    // children of the form, with it. A host left over is thus reported at the row that leaked it.
    void cleanup() { QVERIFY(hosts().isEmpty()); }

    void constructionAtRunTime();
    void popupMovesPanelIntoActiveHost();
    void popupBorder_data();
    void popupBorder();
    void drawBorderChangeWaitsForNextPopup();
    void hideRequestWithoutHandlerChangesNothing();
    void vetoKeepsEverything();
    void grantedHideTakesPanelHomeAndKeepsHost();
    void keptHostServesTheNextPopup_data();
    void keptHostServesTheNextPopup();
    void keptHostIsLetGo_data();
    void keptHostIsLetGo();
    void colourAndFontFollowTheParent();
    void popupRefused_data();
    void popupRefused();
    void hostIsANamedDialogOfTheControls_data();
    void hostIsANamedDialogOfTheControls();
};

void tst_PopupPanel::constructionAtRunTime()
{
    QWidget window;
    auto *panel = new TVexPopupPanel(&window);
    QCOMPARE(panel->geometry(), QRect(0, 0, 100, 100));
    QCOMPARE(panel->focusPolicy(), Qt::TabFocus);
    QVERIFY(panel->DrawBorder());
    QVERIFY(!panel->OnBeforeHide());
    QVERIFY(!panel->rootPanel());

    // A form's stored geometry is applied after construction and wins.
    panel->setGeometry(127, 8, 361, 369);
    // Showing a window also shows its children unless they were hidden explicitly, so the check
    // below proves that the panel keeps itself hidden at run time.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->geometry(), QRect(127, 8, 361, 369));
    QCOMPARE(panel->property("DrawBorder"), QVariant(true));
}

void tst_PopupPanel::popupMovesPanelIntoActiveHost()
{
    Form form;
    QPointer<TRootVexPopUpPanel> first = form.popup({321, 234});
    QVERIFY(first);
    QCOMPARE(first->geometry(), QRect(321, 234, 160, 120));
    // A window of its own, the child of the panel's parent as a menu is,
    // kept above the form by being its transient.
    QCOMPARE(first->parentWidget(), &form.window);
    QCOMPARE(first->windowHandle()->transientParent(), form.window.windowHandle());
    QVERIFY(first->isWindow());
    QCOMPARE(form.panel->parentWidget(), first.data());
    QCOMPARE(form.panel->pos(), first->clientOrigin());
    QVERIFY(form.panel->isVisible());
    QCOMPARE(QApplication::activeWindow(), first.data());
    QTRY_COMPARE(QApplication::focusWidget(), form.panel);
    QCOMPARE(hosts().size(), 1);

    // The host takes the size the panel has at Popup time, and follows it.
    QVERIFY(requestHide(first));
    form.panel->resize(200, 150);
    QPointer<TRootVexPopUpPanel> second = form.popup({-50, -40});
    QVERIFY(second);
    QCOMPARE(second->geometry(), QRect(-50, -40, 200, 150));
    // Resized while popped up, with the border on: the host becomes 80 x 60 as the panel is, not
    // 82 x 62, and its top-left stays where it was.
    form.panel->resize(80, 60);
    QCOMPARE(second->geometry(), QRect(-50, -40, 80, 60));
    QCOMPARE(form.panel->pos(), second->clientOrigin());
    QTRY_COMPARE(QApplication::activeWindow(), second.data());
    QVERIFY(requestHide(second));
}

void tst_PopupPanel::popupBorder_data()
{
    QTest::addColumn<bool>("drawBorder");
    QTest::addColumn<QPoint>("clientOrigin");
    QTest::newRow("border") << true << QPoint(1, 1);
    QTest::newRow("no border") << false << QPoint(0, 0);
}

// The host is as large as the panel with or without the frame. With it the contents shrink from
// 160 x 120 to 158 x 118 and the panel starts at (1, 1), so the panel's far edges are covered or
// cut off rather than the host enlarged.
void tst_PopupPanel::popupBorder()
{
    QFETCH(bool, drawBorder);
    QFETCH(QPoint, clientOrigin);

    Form form;
    // The panel paints a colour of its own so that the frame is told apart.
    form.panel->setAutoFillBackground(true);
    QPalette pal = form.panel->palette();
    pal.setColor(QPalette::Window, Qt::red);
    pal.setColor(QPalette::Base, Qt::red); // its background role inside the host
    form.panel->setPalette(pal);
    form.panel->SetDrawBorder(drawBorder);

    TRootVexPopUpPanel *host = form.popup();
    QVERIFY(host);
    QCOMPARE(host->size(), form.panel->size());
    QCOMPARE(form.panel->pos(), clientOrigin);
    QCOMPARE(host->contentsRect().size(), host->size() - QSize(2, 2) * (drawBorder ? 1 : 0));

    const QImage image = host->grab().toImage();
    const int w = image.width() - 1, h = image.height() - 1;
    const QColor frame = host->palette().color(QPalette::WindowText);
    // w and h are the last column and row, 159 and 119 here, so these points lie on the outermost
    // ring of pixels, where the frame is one pixel wide.
    for (QPoint edge : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w, h / 2), QPoint(w / 2, h), QPoint(0, h)}) {
        const QColor seen = image.pixelColor(edge);
        QCOMPARE(seen, drawBorder ? frame : QColor(Qt::red));
    }
    QCOMPARE(image.pixelColor(w / 2, h / 2), QColor(Qt::red));
    // The frame also covers the panel's second-to-last column and row.
    QCOMPARE(image.pixelColor(w - 1, h - 1), QColor(Qt::red));
    QVERIFY(requestHide(host));
}

void tst_PopupPanel::drawBorderChangeWaitsForNextPopup()
{
    Form form;
    TRootVexPopUpPanel *host = form.popup();
    QVERIFY(host);
    // The border is settled when the popup is shown: the panel's place and the host's contents
    // must not shift under the user, so both are checked to be as before.
    form.panel->SetDrawBorder(false);
    QCOMPARE(form.panel->pos(), QPoint(1, 1));
    QCOMPARE(host->contentsRect(), host->rect().adjusted(1, 1, -1, -1));
    QVERIFY(requestHide(host));

    // The pointer has to be taken anew, because a kept host with the other border is replaced and
    // not used again.
    host = form.popup();
    QVERIFY(host);
    QCOMPARE(form.panel->pos(), QPoint(0, 0));
    QCOMPARE(host->contentsRect(), host->rect());
    QVERIFY(requestHide(host));
}

void tst_PopupPanel::hideRequestWithoutHandlerChangesNothing()
{
    QWidget owner;
    // Declared after its owner so that it is destroyed first. The other way round, the owner would
    // delete a child that lives on the stack.
    TRootVexPopUpPanel host(true, &owner);
    // Both values are needed: with true alone, a DoHide() that sets the flag to true could not be
    // told from one that leaves it as it came.
    for (bool in : {true, false}) {
        bool accept = in;
        host.DoHide(accept);
        QCOMPARE(accept, in);
    }
    QVERIFY(!host.isVisible());
}

void tst_PopupPanel::vetoKeepsEverything()
{
    Form form;
    QList<QObject *> senders;
    // The flag arrives as true, so a handler that does nothing grants the hide; only setting it to
    // false keeps the popup. The sender is the panel, not the host.
    form.panel->SetOnBeforeHide([&](QObject *Sender, bool &Accept) {
        senders << Sender;
        QVERIFY(Accept);
        Accept = false;
    });
    QPointer<TRootVexPopUpPanel> host = form.popup();
    QVERIFY(host);
    const QRect geometry = host->geometry();

    QVERIFY(!requestHide(host));
    QCOMPARE(senders, QList<QObject *>{form.panel});
    // A host wrongly scheduled for deletion would still look alive here, so pending deletions are
    // run before it is checked.
    flushDeferredDeletes();
    QVERIFY(host);
    QVERIFY(host->isVisible());
    QCOMPARE(host->geometry(), geometry);
    QCOMPARE(form.panel->rootPanel(), host.data());
    QVERIFY(form.panel->isVisible());
    QCOMPARE(form.panel->pos(), host->clientOrigin());

    // An empty handler lifts the veto; with it still set, the closing request would be refused and
    // the popup stay up.
    form.panel->SetOnBeforeHide({});
    QVERIFY(requestHide(host));
}

void tst_PopupPanel::grantedHideTakesPanelHomeAndKeepsHost()
{
    Form form;
    int calls = 0;
    form.panel->SetOnBeforeHide([&](QObject *Sender, bool &Accept) {
        ++calls;
        QCOMPARE(Sender, form.panel);
        QVERIFY(Accept);
    });
    QPointer<TRootVexPopUpPanel> host = form.popup();
    QVERIFY(host);

    QVERIFY(requestHide(host));
    QCOMPARE(calls, 1);
    QCOMPARE(form.panel->parentWidget(), &form.window);
    QCOMPARE(form.panel->pos(), QPoint(0, 0)); // the earlier position is not restored
    QVERIFY(!form.panel->isVisible());
    // isVisible() is also false for a child of a hidden window. isHidden() tells that the panel
    // itself was hidden, so it does not reappear when its form is shown again.
    QVERIFY(form.panel->isHidden());
    QCOMPARE(form.label->parentWidget(), form.panel);
    QVERIFY(!form.panel->rootPanel());
    // Kept for the next popup, hidden and empty.
    flushDeferredDeletes();
    QVERIFY(keptEmpty(host));
    QTRY_COMPARE(QApplication::activeWindow(), &form.window);
}

void tst_PopupPanel::keptHostServesTheNextPopup_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("same");
    QTest::newRow("nothing") << QString() << true;
    // Not yet off the screen: shown again, a window manager's window was
    // seen never to come back.
    QTest::newRow("at once") << QStringLiteral("at once") << false;
    QTest::newRow("border changed") << QStringLiteral("border") << false;
    QTest::newRow("moved to another form") << QStringLiteral("home") << false;
}

// The next popup shows in the same window, unless the host no longer suits:
// then the old one goes, later, and a new one is made.
void tst_PopupPanel::keptHostServesTheNextPopup()
{
    QFETCH(QString, between);
    QFETCH(bool, same);
    Form form;
    QWidget otherForm;
    otherForm.setGeometry(500, 100, 200, 200);
    otherForm.show();
    // The border and the home are toggled in every round, so each second popup finds a kept host
    // that no longer suits, not just the first one.
    for (int popup = 1; popup <= 5; ++popup) {
        QPointer<TRootVexPopUpPanel> host = form.popup();
        QVERIFY(host);
        // internalWinId() reads the native window's id without creating one, as winId() would.
        // Comparing it later also catches a native window that was recreated behind the same
        // widget.
        const WId window = host->internalWinId();
        QVERIFY(requestHide(host));
        if (between == QLatin1String("border"))
            form.panel->SetDrawBorder(!form.panel->DrawBorder());
        else if (between == QLatin1String("home"))
            form.panel->setParent(form.panel->parentWidget() == &form.window ? &otherForm : &form.window);
        // Waits until the kept window is off the screen, the state in which it may be shown again.
        // The "at once" row skips the wait and must therefore get a new host.
        if (between != QLatin1String("at once")) // as between two clicks
            QTRY_VERIFY(!host->windowHandle()->isExposed());
        // Read after the change above, as the new host has to be a child of the panel's present
        // parent, not of the one it had at the first popup.
        QWidget *home = form.panel->parentWidget();
        QPointer<TRootVexPopUpPanel> next = form.popup();
        QVERIFY2(next, qPrintable(QStringLiteral("popup %1").arg(popup)));
        QCOMPARE(next == host, same);
        QCOMPARE(next->internalWinId() == window, same);
        QCOMPARE(next->parentWidget(), home);
        QCOMPARE(form.panel->parentWidget(), next.data());
        QVERIFY(requestHide(next));
        flushDeferredDeletes();
        // The old host is either the one in use or destroyed by now, so one host remains in both
        // cases.
        QCOMPARE(bool(host), same);
        QCOMPARE(hosts().size(), 1);
    }
    // After five moves the panel's home is otherForm, which is declared later and so destroyed
    // earlier than the fixture's form.
    form.panel->setParent(&form.window); // the fixture's form deletes it
}

void tst_PopupPanel::keptHostIsLetGo_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("time") << QStringLiteral("time");
    QTest::newRow("three other panels") << QStringLiteral("others");
    QTest::newRow("panel destroyed") << QStringLiteral("panel");
    QTest::newRow("form destroyed") << QStringLiteral("form");
}

void tst_PopupPanel::keptHostIsLetGo()
{
    QFETCH(QString, by);
    // Held by pointer because one row destroys the form in the middle of the test.
    auto form = std::make_unique<Form>();
    QPointer<TRootVexPopUpPanel> host = form->popup();
    QVERIFY(requestHide(host));
    QVERIFY(keptEmpty(host));
    if (by == QLatin1String("time")) {
        // Not at once: a popup a second later still finds it.
        QTest::qWait(1000);
        QCOMPARE(form->popup(), host.data());
        QVERIFY(requestHide(host));
        // The second hide starts the wait afresh. The host must outlast these 4 seconds and be
        // gone within the next 3, so it is kept for between 4 and 7 seconds.
        QTest::qWait(4000);
        QVERIFY(host);
        QTRY_VERIFY_WITH_TIMEOUT(!host, 3000);
        // Popping up once more shows that the panel has forgotten the expired host and makes
        // another.
        TRootVexPopUpPanel *fresh = form->popup();
        QVERIFY(fresh);
        QVERIFY(requestHide(fresh));
    } else if (by == QLatin1String("others")) {
        // A program with many panels keeps only the last few hosts.
        for (int other = 1; other <= 3; ++other) {
            auto *panel = new TVexPopupPanel(&form->window);
            new QLabel(QStringLiteral("Other"), panel);
            QVERIFY(panel->Popup({200, 200}));
            QVERIFY(QTest::qWaitForWindowActive(panel->rootPanel()));
            QVERIFY(requestHide(panel->rootPanel()));
            flushDeferredDeletes();
            // At most three hosts are kept. The first two other panels bring the count to 2 and 3;
            // the third pushes out the oldest, which is the one watched here, and the count stays
            // at 3.
            QCOMPARE(bool(host), other < 3);
            QCOMPARE(hosts().size(), std::min(other + 1, 3));
        }
    } else if (by == QLatin1String("panel")) {
        delete form->panel;
        QVERIFY(host && !host->isVisible()); // later, not inside whatever deleted the panel
        flushDeferredDeletes();
        QVERIFY(!host);
    } else {
        form.reset();
        // Gone without running deferred deletions: the kept host is a child of the form's window
        // and is destroyed along with it.
        QVERIFY(!host);
    }
}

void tst_PopupPanel::colourAndFontFollowTheParent()
{
    Form form;
    // Set on the form alone, so that a label taking its locale from the application while popped
    // up would be noticed.
    form.window.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const QFont formFont = form.window.font();
    const QColor formColour = form.window.palette().color(QPalette::Window);
    // The colour a widget fills its background with, unless it sets its own.
    auto followed = [&](const QFont &font, const QColor &colour) {
        // Checks the child label as well as the panel, because the change has to reach the
        // controls inside it. The colour is looked up through the widget's own background role,
        // which differs between the form and the host.
        for (QWidget *w : {static_cast<QWidget *>(form.panel), static_cast<QWidget *>(form.label)})
            if (w->font() != font || w->palette().color(w->backgroundRole()) != colour)
                return false;
        return true;
    };
    QVERIFY(followed(formFont, formColour));

    TRootVexPopUpPanel *host = form.popup();
    QVERIFY(host);
    QVERIFY(followed(QApplication::font(), QApplication::palette().color(QPalette::Base)));
    // The locale is the form's, not the application's.
    QCOMPARE(form.label->locale(), form.window.locale());
    // The host's own colour is the window colour, seen through the panel.
    const QImage image = host->grab().toImage();
    QCOMPARE(image.pixelColor(form.panel->pos() + QPoint(150, 10)), QApplication::palette().color(QPalette::Base));

    QVERIFY(requestHide(host));
    // The application's font and colour must not stick to the panel once it is home again.
    QVERIFY(followed(formFont, formColour));
}

void tst_PopupPanel::popupRefused_data()
{
    QTest::addColumn<bool>("orphan");
    QTest::newRow("already popped up") << false;
    QTest::newRow("no parent widget") << true;
}

void tst_PopupPanel::popupRefused()
{
    QFETCH(bool, orphan);
    Form form;
    if (orphan) {
        TVexPopupPanel panel;
        panel.setObjectName(QStringLiteral("Lonely"));
        // Has to be announced before the call. The test fails if the warning does not come, so
        // this also checks its text.
        QTest::ignoreMessage(QtWarningMsg, "Control 'Lonely' has no parent window");
        QVERIFY(!panel.Popup({10, 10}));
        QVERIFY(!panel.rootPanel());
        QVERIFY(!panel.parentWidget());
        QVERIFY(!panel.isVisible());
        QVERIFY(hosts().isEmpty());
        return;
    }
    TRootVexPopUpPanel *host = form.popup({10, 10});
    QVERIFY(host);
    // The refused call must leave the running popup alone: same host, no second one, and still at
    // (10, 10) rather than (50, 50).
    QVERIFY(!form.panel->Popup({50, 50}));
    QCOMPARE(hosts(), QList<TRootVexPopUpPanel *>{host});
    QCOMPARE(form.panel->rootPanel(), host);
    QCOMPARE(host->pos(), QPoint(10, 10));
    QVERIFY(requestHide(host));
}

void tst_PopupPanel::hostIsANamedDialogOfTheControls_data()
{
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QString>("formTitle");
    QTest::addColumn<QString>("hostName");
    QTest::newRow("the panel's name") << "Menu"
                                      << "Form"
                                      << "Menu";
    QTest::newRow("else the form's title") << ""
                                           << "Form"
                                           << "Form";
    QTest::newRow("else a generic one") << ""
                                        << ""
                                        << "Popup";
}

// What a screen reader is told: a dialog with a name, holding the panel only,
// not the frame drawn over it.
void tst_PopupPanel::hostIsANamedDialogOfTheControls()
{
    QFETCH(QString, panelName);
    QFETCH(QString, formTitle);
    QFETCH(QString, hostName);
    Form form;
    form.window.setWindowTitle(formTitle);
    // An empty name counts as none, which makes the host fall back to the form's title and then to
    // the generic name.
    form.panel->setAccessibleName(panelName);
    TRootVexPopUpPanel *host = form.popup();
    QVERIFY(host);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(host);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Dialog);
    QCOMPARE(a->text(QAccessible::Name), hostName);
    QCOMPARE(a->childCount(), 1);
    QCOMPARE(a->child(0)->object(), form.panel);
    // The way down and the way up have to agree: the panel is the dialog's first child, and its
    // parent is the dialog itself, so a reader can walk the tree in both directions.
    QCOMPARE(a->indexOfChild(a->child(0)), 0);
    QCOMPARE(a->child(0)->parent(), a);
    QVERIFY(requestHide(host));
}

QTEST_MAIN(tst_PopupPanel)
#include "tst_popuppanel.moc"
