// SPDX-FileCopyrightText: 2026 Donguri developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kb/kb_location.h"

#include <QTest>

using namespace donguri;
using namespace Qt::StringLiterals;

class TestKbLocation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverOrFile_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("server");
        QTest::newRow("URI") << u"postgresql://kb.example.lan/donguri"_s << true;
        QTest::newRow("short URI") << u"postgres:///donguri?host=/run/pg"_s << true;
        QTest::newRow("keywords") << u"host=kb.example.lan dbname=donguri"_s << true;
        QTest::newRow("keywords, blanks and quotes")
            << u"  host = kb.example.lan  dbname='a b' "_s << true;
        QTest::newRow("service alone") << u"service=donguri"_s << true;
        QTest::newRow("file") << u"/home/a/どんぐりくん.mdb"_s << false;
        QTest::newRow("file with = in its name") << u"/home/a/x=y.mdb"_s << false;
        QTest::newRow("relative file with =") << u"kb=1.mdb"_s << false;
        QTest::newRow("unknown keyword") << u"colour=red"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void serverOrFile()
    {
        QFETCH(QString, location);
        QFETCH(bool, server);
        QCOMPARE(isServerLocation(location), server);
    }

    // Wherever an address writes a password, no form of the password is ever shown, neither
    // in the displayed address nor in a message that quotes it.
    void passwordsAreHidden_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("secrets"); // every spelling that must not show
        QTest::addColumn<QString>("shown");
        QTest::newRow("URI user info")
            << u"postgresql://kagi:s3cr%40t@kb.lan/donguri"_s
            << QStringList{u"s3cr%40t"_s, u"s3cr@t"_s} << u"postgresql://kagi:***@kb.lan/donguri"_s;
        QTest::newRow("user info with ? and #")
            << u"postgresql://kagi:a?b#c@kb.lan/donguri"_s << QStringList{u"a?b#c"_s}
            << u"postgresql://kagi:***@kb.lan/donguri"_s;
        QTest::newRow("?password=") << u"postgres://kb.lan/db?password=hi%20mitsu&sslmode=require"_s
                                    << QStringList{u"hi%20mitsu"_s, u"hi mitsu"_s}
                                    << u"postgres://kb.lan/db?password=***&sslmode=require"_s;
        QTest::newRow("&password= with an encoded name")
            << u"postgresql:///db?host=/run&pass%77ord=himitsu"_s << QStringList{u"himitsu"_s}
            << u"postgresql:///db?host=/run&pass%77ord=***"_s;
        QTest::newRow("password=")
            << u"host=kb.lan password=himitsu dbname=db"_s << QStringList{u"himitsu"_s}
            << u"host=kb.lan password=*** dbname=db"_s;
        QTest::newRow("password = 'quoted with blanks'")
            << u"host=kb.lan password = 'hi mi tsu' dbname=db"_s << QStringList{u"hi mi tsu"_s}
            << u"host=kb.lan password = *** dbname=db"_s;
        QTest::newRow("escaped quote and backslash")
            << uR"(password='it\'s \\ok' host=kb.lan)"_s
            << QStringList{uR"(it\'s \\ok)"_s, uR"(it's \ok)"_s} << u"password=*** host=kb.lan"_s;
        QTest::newRow("quote never closed")
            << u"host=kb.lan password='never closed"_s << QStringList{u"never closed"_s}
            << u"host=kb.lan password=***"_s;
    }
    void passwordsAreHidden()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, secrets);
        QFETCH(QString, shown);
        QVERIFY(holdsPassword(location));
        QCOMPARE(displayedLocation(location), shown);
        QCOMPARE(shownLocation(location), shown);
        const QString message = u"cannot connect to %1 (%2)"_s.arg(location, secrets.join(u", "));
        const QString cleaned = withoutPassword(message, location);
        for (const QString &secret : secrets) {
            QVERIFY2(!displayedLocation(location).contains(secret), qPrintable(secret));
            QVERIFY2(!cleaned.contains(secret), qPrintable(cleaned));
        }
    }

    void addressesWithoutPasswordsAndFilesShowAsTheyAre()
    {
        for (const QString &location : {u"postgresql://kagi@kb.lan/db?sslmode=require"_s,
                                        u"host=kb.lan user=kagi"_s, u"/home/a/password=x.mdb"_s}) {
            QVERIFY(!holdsPassword(location));
            QCOMPARE(displayedLocation(location), location);
            QCOMPARE(withoutPassword(u"at "_s + location, location), u"at "_s + location);
        }
        // An empty or lone-quote password leaves nothing to hide and breaks nothing.
        QCOMPARE(withoutPassword(u"x"_s, u"host=h password='"_s), u"x"_s);
        QCOMPARE(displayedLocation(u"host=h password="_s), u"host=h password="_s);
    }

    void longNamesAreCutWithAnEllipsis()
    {
        const QString name = u"/home/"_s + QString(10'000'000, u'a') + u"/どんぐりくん.mdb"_s;
        const QString cut = shownLocation(name);
        QCOMPARE(cut.size(), 200);
        QVERIFY(cut.startsWith(u"/home/aaa"_s));
        QVERIFY(cut.endsWith(u"a/どんぐりくん.mdb"_s));
        QCOMPARE(cut.count(u'…'), 1);
        QCOMPARE(cutLongName(QString(200, u'x')), QString(200, u'x'));
        // A character outside the basic plane is never cut in half, at either end of the cut.
        for (const QString &wide : {QString(99, u'x') + u"𠮷"_s + QString(101, u'y'),
                                    QString(102, u'x') + u"𠮷"_s + QString(98, u'y')}) {
            const QString wideCut = cutLongName(wide);
            QVERIFY(wideCut.size() <= 200);
            for (qsizetype i = 0; i < wideCut.size(); ++i) {
                if (wideCut[i].isHighSurrogate())
                    QVERIFY(i + 1 < wideCut.size() && wideCut[i + 1].isLowSurrogate());
                if (wideCut[i].isLowSurrogate())
                    QVERIFY(i > 0 && wideCut[i - 1].isHighSurrogate());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestKbLocation)
#include "test_kb_location.moc"
