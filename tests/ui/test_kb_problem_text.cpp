// SPDX-FileCopyrightText: 2026 Donguri developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kb_problem_text.h"

#include <QDir>
#include <QTest>

using namespace donguri;
using namespace Qt::StringLiterals;

class TestKbProblemText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sentences_data();
    void sentences();
    void writeSentences_data();
    void writeSentences();
};

void TestKbProblemText::sentences_data()
{
    QTest::addColumn<KbCause>("cause");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("sentence");
    const QString home = QDir::homePath();
    QTest::newRow("a file in the home folder")
        << KbCause::DiskFull << home + u"/どんぐり/どんぐりくん.mdb"_s << QString()
        << u"ディスクがいっぱいです（知識ファイル「~/どんぐり/どんぐりくん.mdb」）。"_s;
    QTest::newRow("a file without the right to write")
        << KbCause::NoWritePermission << u"/srv/kb.mdb"_s << QString()
        << u"知識ファイル「/srv/kb.mdb」に書き込む権限がありません。"_s;
    QTest::newRow("a long path is cut in the middle")
        << KbCause::Missing << u"/"_s + QString(100, u'a') + u"/kb.mdb"_s << QString()
        << u"知識ファイル「/"_s + QString(29, u'a') + u"…"_s + QString(22, u'a')
               + u"/kb.mdb」が見つかりません。"_s;
    // A server is never called a file, and its password is never shown.
    QTest::newRow("a server that refuses, with its reason")
        << KbCause::Refused << u"postgresql://kb:secret@kb.example.lan/donguri"_s
        << u"permission denied for table 言葉"_s
        << u"サーバー「postgresql://kb:***@kb.example.lan/donguri」が拒否しました（permission "
           u"denied for table 言葉）。"_s;
    QTest::newRow("a server without the tables")
        << KbCause::NoTables << u"host=kb.example.lan dbname=donguri"_s << QString()
        << u"サーバー「host=kb.example.lan dbname=donguri」に表がありません。"_s;
    QTest::newRow("a server out of reach")
        << KbCause::Unreachable << u"postgresql://kb.example.lan/donguri"_s << QString()
        << u"サーバー「postgresql://kb.example.lan/donguri」につながりません。"_s;
    QTest::newRow("a server's full disk")
        << KbCause::DiskFull << u"postgresql://kb.example.lan/donguri"_s << QString()
        << u"サーバー「postgresql://kb.example.lan/donguri」のディスクがいっぱいです。"_s;
}

void TestKbProblemText::sentences()
{
    QFETCH(KbCause, cause);
    QFETCH(QString, location);
    QFETCH(QString, detail);
    QFETCH(QString, sentence);
    QCOMPARE(kbProblemSentence(cause, location, detail), sentence);
}

// A write whose cause is not told apart says it cannot write, not that it cannot read; every
// other cause reads as for a question.
void TestKbProblemText::writeSentences_data()
{
    QTest::addColumn<KbCause>("cause");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("a file, cause not told apart")
        << KbCause::Unknown << u"/srv/kb.mdb"_s
        << u"知識ファイル「/srv/kb.mdb」に書き込めません。"_s;
    QTest::newRow("a server, cause not told apart")
        << KbCause::Unknown << u"postgresql://kb:secret@kb.example.lan/donguri"_s
        << u"サーバー「postgresql://kb:***@kb.example.lan/donguri」の知識ベースに書き込めません。"_s;
    QTest::newRow("a file on a full disk")
        << KbCause::DiskFull << u"/srv/kb.mdb"_s
        << u"ディスクがいっぱいです（知識ファイル「/srv/kb.mdb」）。"_s;
    QTest::newRow("a server that takes no writes")
        << KbCause::NoWritePermission << u"host=kb.example.lan dbname=donguri"_s
        << u"サーバー「host=kb.example.lan dbname=donguri」で書き込む権限がありません。"_s;
}

void TestKbProblemText::writeSentences()
{
    QFETCH(KbCause, cause);
    QFETCH(QString, location);
    QFETCH(QString, sentence);
    QCOMPARE(kbWriteProblemSentence(cause, location), sentence);
}

QTEST_GUILESS_MAIN(TestKbProblemText)
#include "test_kb_problem_text.moc"
