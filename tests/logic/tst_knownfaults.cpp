// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// The register of known platform faults: it reads, and its version ranges
// hold what they say.
#include "knownfaults.h"

#include <QtTest>

// Qt Test calls the slot ending in _data first and then runs the slot it is named after once for
// each row, so a failure is reported under the row's name.
class tst_KnownFaults : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryReads();
    void ranges_data();
    void ranges();
    void matching_data();
    void matching();
};

void tst_KnownFaults::everyEntryReads()
{
    QVERIFY(!knownfaults::faults().isEmpty()); // a malformed line is fatal
}

void tst_KnownFaults::ranges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("in");
    QTest::newRow("any") << "any" << "6.4.2" << true;
    QTest::newRow("one major, in") << "5" << "5" << true;
    QTest::newRow("one major, out") << "5" << "6" << false;
    QTest::newRow("open end, at its start") << "48-" << "48" << true;
    QTest::newRow("open end, above") << "48-" << "50" << true;
    QTest::newRow("open end, below") << "48-" << "43" << false;
    // A bound stands for the whole line of releases it names. QVersionNumber orders 6.10.2 after
    // 6.10, yet the range up to 6.10 has to hold it.
    QTest::newRow("the high end holds its patches") << "6.8-6.10" << "6.10.2" << true;
    QTest::newRow("the low end holds its patches") << "6.8-6.10" << "6.8.2" << true;
    QTest::newRow("above the high end") << "6.8-6.10" << "6.11.2" << false;
    QTest::newRow("below the low end") << "6.8-6.10" << "6.4.2" << false;
    // Segments compare as numbers. Compared as text, 6.11.2 would sort before 6.8 and fall out of
    // the range.
    QTest::newRow("a minor from 6.8 on") << "6.8-" << "6.11.2" << true;
}

void tst_KnownFaults::ranges()
{
    QFETCH(QString, range);
    QFETCH(QString, version);
    QFETCH(bool, in);
    QCOMPARE(knownfaults::inRange(range, QVersionNumber::fromString(version)), in);
}

void tst_KnownFaults::matching_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<bool>("matches");
    // The pattern names the function that uses it and leaves the tag open. Each row with this
    // pattern departs from the run in at most one other field, so a wrong result points to that
    // field.
    const QString here = QStringLiteral("tst_knownfaults/matching/*");
    QTest::newRow("everywhere") << here << "any" << "any" << "any" << true;
    QTest::newRow("any function and tag") << "tst_knownfaults/*" << "any" << "any" << "any" << true;
    QTest::newRow("another test") << "tst_content/*" << "any" << "any" << "any" << false;
    // This expects the run itself to be in a session other than x11, as the kwin row expects it to
    // have no such desktop.
    QTest::newRow("another session") << here << "x11" << "any" << "any" << false;
    QTest::newRow("a desktop, here none") << here << "any" << "kwin" << "any" << false;
    QTest::newRow("another Qt") << here << "any" << "any" << "5.15" << false;
    // Taken from the Qt library at run time, so the row holds whichever Qt the test runs with.
    QTest::newRow("this Qt") << here << "any" << "any" << QLibraryInfo::version().toString() << true;
}

// The case, session, desktop and Qt of an entry all have to be this run's.
void tst_KnownFaults::matching()
{
    QFETCH(QString, where);
    QFETCH(QString, session);
    QFETCH(QString, desktop);
    QFETCH(QString, qt);
    QFETCH(bool, matches);
    // The fields are filled by position and are all strings here, so a swapped pair would still
    // compile.
    const knownfaults::Fault f{QStringLiteral("key"), where, session, desktop, qt, QStringLiteral("why")};
    QCOMPARE(knownfaults::matches(f, QStringLiteral("key")), matches);
    // A different key must not match even in the rows where all the other fields do.
    QVERIFY(!knownfaults::matches(f, QStringLiteral("another key")));
}

QTEST_MAIN(tst_KnownFaults)
#include "tst_knownfaults.moc"
