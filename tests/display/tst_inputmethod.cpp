// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// An input method in the popup: pinyin typed into a field of the panel
// arrives as the committed text, and neither the candidate window nor a
// click on a candidate ends the popup (X11); a program whose only input so
// far is what an input method made of keys it consumed can pop up (Wayland).
// The composition runs in a QMenu too, through QWidgetAction: a fault both
// meet is IBus's or Qt's. Real input, with IBus running (tests/ibus-session.sh).
#include "VexPopupPanel.h"
#include "input.h"
#include "wltools.h"
#include "xtools.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

namespace {

// The candidate window: IBus's, another client's, mapped while it has candidates.
QRect candidateWindow()
{
    QRect largest;
    QProcess search; // finds none while there are no candidates
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                  QStringLiteral("ibus-ui-gtk3")});
    search.waitForFinished();
    const QString ids = QString::fromLatin1(search.readAllStandardOutput());
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRect r = xtools::geometry(id.toULongLong());
        if (r.width() * r.height() > largest.width() * largest.height())
            largest = r;
    }
    return largest.width() > 40 ? largest : QRect();
}

// Remembers the last pre-edit text the field was sent.
struct Preedit : QObject
{
    QString text;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::InputMethod)
            text = static_cast<QInputMethodEvent *>(e)->preeditString();
        return false;
    }
};

// Types pinyin until IBus shows its candidates. IBus's window comes from a
// GTK program of its own, slow on a loaded machine: up to the sanitizer
// build's second composition, and once, on Qt 6.11, not for the first
// composition at all; a new composition brought it.
bool composeWithCandidates(Preedit &preedit)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt)
            input::key(QStringLiteral("Escape")); // ends the composition, not the popup
        preedit.text.clear();
        input::type(QStringLiteral("nihao"));
        if (QTest::qWaitFor([&] { return !preedit.text.isEmpty(); })
            && QTest::qWaitFor([] { return !candidateWindow().isNull(); }, 20000))
            return true;
    }
    return false;
}

} // namespace

class tst_InputMethod : public QObject
{
    Q_OBJECT

private slots:
    void pinyinInThePopup_data();
    void pinyinInThePopup();
    void popUpAfterInputMethodInputOnly();
};

void tst_InputMethod::pinyinInThePopup_data()
{
    QTest::addColumn<bool>("inMenu");
    QTest::newRow("in the panel") << false;
    QTest::newRow("in a QMenu") << true;
}

void tst_InputMethod::pinyinInThePopup()
{
    if (!xtools::onX11())
        QSKIP("X11: sway never gives a Wayland popup the keys");
    QFETCH(bool, inMenu);
    QWidget form;
    form.setGeometry(100, 100, 400, 80);
    auto *show = new QPushButton(QStringLiteral("Show"), &form);
    show->setGeometry(10, 10, 100, 30);
    auto *target = new QLineEdit(&form);
    target->setGeometry(200, 10, 180, 30);
    int asked = 0;
    TVexPopupPanel *panel = nullptr;
    QMenu *menu = nullptr;
    QLineEdit *field = nullptr;
    if (inMenu) {
        menu = new QMenu(&form);
        field = new QLineEdit(menu);
        field->setFixedSize(240, 30);
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(field);
        menu->addAction(action);
        connect(menu, &QMenu::aboutToHide, &form, [&] { ++asked; });
        connect(show, &QPushButton::clicked, menu, [&] { menu->popup(show->mapToGlobal(QPoint(0, show->height()))); });
    } else {
        panel = new TVexPopupPanel(&form);
        panel->resize(260, 60);
        field = new QLineEdit(panel);
        field->setGeometry(10, 15, 240, 30);
        panel->SetOnBeforeHide([&](QObject *, bool &) { ++asked; });
        connect(show, &QPushButton::clicked, panel, [&] { panel->PopupBelow(show); });
    }
    Preedit preedit;
    field->installEventFilter(&preedit);
    form.show();
    QVERIFY(xtools::waitUntilClickable(&form));

    for (int n = 1; n <= 2; ++n) {
        asked = 0;
        field->clear();
        QPointer<QWidget> host;
        if (menu) {
            input::click(xtools::centreOf(show));
            QVERIFY2(QTest::qWaitFor([&] { return menu->isVisible(); }) && QTest::qWaitForWindowExposed(menu),
                     qPrintable(QStringLiteral("popup %1").arg(n)));
            host = menu;
        } else {
            host = xtools::popUpByClick(show, panel);
            QVERIFY2(host, qPrintable(QStringLiteral("popup %1").arg(n)));
        }
        input::click(xtools::centreOf(field));
        QTRY_VERIFY(field->hasFocus());
        // Committed by the space key: the first candidate.
        QVERIFY(composeWithCandidates(preedit));
        QVERIFY(field->text().isEmpty()); // composed, not committed
        input::key(QStringLiteral("space"));
        QTRY_COMPARE(field->text(), QStringLiteral("你好"));
        if (panel) {
            // Committed by a click on the first candidate: a QMenu takes such
            // a click, outside it, for its end.
            QVERIFY(composeWithCandidates(preedit));
            QTest::qWait(200);
            const QRect candidates = candidateWindow();
            input::click({candidates.left() + 45, candidates.top() + candidates.height() * 3 / 4});
            QTRY_COMPARE(field->text(), QStringLiteral("你好你好"));
            QTest::qWait(300); // IBus may keep its window up, with predictions
        }
        QVERIFY2(host && host->isVisible(), qPrintable(QStringLiteral("popup %1 ended").arg(n)));
        QVERIFY(host->isActiveWindow());
        QCOMPARE(asked, 0);
        input::click(xtools::centreOf(target));
        QTRY_VERIFY(panel ? !panel->rootPanel() : !menu->isVisible());
        QCOMPARE(asked, 1);
        if (panel) // a QMenu keeps the click that ends it
            QTRY_VERIFY(target->hasFocus());
    }
}

// A program that has had no key or click, only IBus's commit of keys it
// consumed, as when a search field pops up suggestions while the user types.
void tst_InputMethod::popUpAfterInputMethodInputOnly()
{
    if (!wltools::onWayland())
        QSKIP("Wayland: on X11 a popup needs no input first");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pop-up-on-commit")});
    QVERIFY(program.waitForReadyRead(10000)); // "ready": its field has the keys
    input::type(QStringLiteral("nihao"));
    QTest::qWait(300);
    input::key(QStringLiteral("space"));
    QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 10000);
    QCOMPARE(program.readAllStandardOutput().trimmed(), QByteArray("ready\npopped up after 你好"));
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--pop-up-on-commit"))) {
        QWidget form;
        form.setWindowTitle(QStringLiteral("ime-program"));
        form.resize(300, 80);
        auto *field = new QLineEdit(&form);
        field->setGeometry(10, 10, 280, 30);
        auto *panel = new TVexPopupPanel(&form);
        panel->resize(100, 40);
        form.show();
        if (!QTest::qWaitFor([&] { return field->hasFocus() && form.isActiveWindow(); }, 10000))
            return 2;
        std::printf("ready\n");
        std::fflush(stdout);
        QObject::connect(field, &QLineEdit::textChanged, panel, [&] {
            const bool popped = panel->Popup(field->mapToGlobal(QPoint(0, field->height())));
            std::printf("%s after %s\n", popped ? "popped up" : "refused", qPrintable(field->text()));
            app.exit(popped && panel->rootPanel() ? 0 : 1);
        });
        QTimer::singleShot(8000, &app, [&] { app.exit(3); });
        return app.exec();
    }
    tst_InputMethod test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputmethod.moc"
