/*
 * Tests TFileLog by comparing the exact bytes it writes under a fixed clock: the start line, text
 * entries, the restart at the size limit and the two-line stop entry. It also checks the fallback
 * when a full file cannot be deleted, lines from two threads, and the exception raised for a file
 * that cannot be opened. Each test uses one file in a temporary folder, and cleanup deletes it and
 * restores the pt_BR locale that Stamp assumes.
 */
#include "TestMain.h"
#include "comm/TFileLog.h"
#include "common/UserError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace
{
// fixedClock always returns this moment. Stamp is its rendering under pt_BR, in day/month/year
// order followed by a tab.
const QDateTime Fixed(QDate(2025, 7, 3), QTime(14, 5, 9));
const QByteArray Stamp = "03/07/2025 14:05:09\t";
// Destroying a log writes this entry: the stop line, then a line of 80 hyphens.
const QByteArray StoppedEntry = Stamp + "[ LOG STOPPED! ]\n" + QByteArray(80, '-') + '\n';

TFileLog::Clock fixedClock()
{
    return [] { return Fixed; };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}
} // namespace

// The time-stamped append-only log.
class TestFileLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString logPath() const { return m_dir.filePath(QStringLiteral("TemplatesLog.txt")); }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(logPath());
        // startLine switches the default locale, so it is reset here for the tests that compare
        // against Stamp.
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    }

    // The stamp follows the regional date and time separators.
    void startLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("brazil") << "pt_BR" << QByteArray("03/07/2025 14:05:09\t[ LOG STARTED! ]\n");
        QTest::newRow("germany") << "de_DE" << QByteArray("03.07.2025 14:05:09\t[ LOG STARTED! ]\n");
    }

    void startLine()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, line);
        QLocale::setDefault(QLocale(locale));
        {
            TFileLog log(logPath(), fixedClock());
            // While the log is alive, only the start line has been written; the stop entry comes
            // when it is destroyed, which is why the later check uses startsWith.
            QCOMPARE(readAll(logPath()), line);
        }
        QVERIFY(readAll(logPath()).startsWith(line));
    }

    // An existing file is appended to; text goes out as Latin-1 with line breaks as given;
    // the stop entry takes two lines.
    void appendTextAndStop()
    {
        writeAll(logPath(), "earlier line\n");
        {
            TFileLog log(logPath(), fixedClock());
            // ç and ã fit in Latin-1 and are written as single bytes. The euro sign and the emoji
            // do not fit, and each becomes one '?' (the emoji too, though it takes two UTF-16
            // units). The embedded \n is kept, and a newline is added after the entry.
            log.Log(QStringLiteral("ação € \U0001F600 x\nsegunda"));
        }
        QCOMPARE(readAll(logPath()), "earlier line\n" + Stamp + "[ LOG STARTED! ]\n" + Stamp +
                                         "a\xe7\xe3o ? ? x\nsegunda\n" + StoppedEntry);
    }

    void realClock()
    {
        {
            TFileLog log(logPath());
        }
        // Decoding as Latin-1 maps every byte to a character, so the regular expression sees the
        // file's bytes one to one.
        const QString text = QString::fromLatin1(readAll(logPath()));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\t\\[ LOG STARTED! \\]\\n"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }

    // The line that brings the file to 5,242,880 bytes or more starts it anew.
    void restart_data()
    {
        QTest::addColumn<qint64>("sizeAfterLine");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("belowLimit") << TFileLog::MaxSize - 1 << false;
        QTest::newRow("atLimit") << TFileLog::MaxSize << true;
        QTest::newRow("aboveLimit") << TFileLog::MaxSize + 7 << true;
    }

    void restart()
    {
        QFETCH(qint64, sizeAfterLine);
        QFETCH(bool, restarted);
        const QByteArray started = Stamp + "[ LOG STARTED! ]\n";
        const QByteArray line = Stamp + "0123456789\n";
        // The filler is sized so that the start line plus the "0123456789" line bring the file to
        // exactly sizeAfterLine. For the atLimit row that means MaxSize bytes in total.
        writeAll(logPath(), QByteArray(sizeAfterLine - started.size() - line.size(), 'x'));
        {
            TFileLog log(logPath(), fixedClock());
            log.Log(QStringLiteral("0123456789"));
            if (restarted)
                QCOMPARE(readAll(logPath()), Stamp + "[ LOG RE-STARTED! ]\n");
            else
                QCOMPARE(QFileInfo(logPath()).size(), sizeAfterLine);
            log.Log(QStringLiteral("next"));
        }
        // Below the limit, "next" is the line that crosses it.
        const QByteArray after = restarted ? Stamp + "next\n" : QByteArray();
        // In the belowLimit row, "next" is the line that crosses the limit, so it is lost in the
        // restart. In the other rows it follows the re-started line.
        QCOMPARE(readAll(logPath()), Stamp + "[ LOG RE-STARTED! ]\n" + after + StoppedEntry);
    }

    // A full log that cannot be deleted keeps every line: it is appended to, and not tried
    // again at every later line.
    void restartDeleteFails()
    {
        struct Undeletable : TFileLog {
            using TFileLog::TFileLog;
            int tries = 0;
            // Counts each delete attempt and always reports failure, so the restart can never
            // empty the file.
            bool removeFile(const QString &) override { return ++tries, false; }
        };
        const QByteArray started = Stamp + "[ LOG STARTED! ]\n";
        const QByteArray line = Stamp + "0123456789\n";
        const QByteArray old(TFileLog::MaxSize - started.size() - line.size(), 'x');
        writeAll(logPath(), old);
        int tries = 0;
        {
            Undeletable log(logPath(), fixedClock());
            log.Log(QStringLiteral("0123456789"));
            log.Log(QStringLiteral("next"));
            log.Log(QStringLiteral("last"));
            tries = log.tries;
        }
        // One attempt in all: after the failed delete, later lines are appended without trying
        // again.
        QCOMPARE(tries, 1);
        QCOMPARE(readAll(logPath()),
                 old + started + line + Stamp + "next\n" + Stamp + "last\n" + StoppedEntry);
    }

    // Lines from two threads never interleave.
    void twoThreads()
    {
        constexpr int PerThread = 2000;
        {
            TFileLog log(logPath(), fixedClock());
            const auto writer = [&log](char tag) {
                return QThread::create([&log, tag] {
                    for (int i = 0; i < PerThread; ++i)
                        log.Log(QStringLiteral("%1 %2 ....................")
                                    .arg(QString(QLatin1Char(tag)), QString::number(i)));
                });
            };
            std::unique_ptr<QThread> a(writer('a')), b(writer('b'));
            a->start();
            b->start();
            QVERIFY(a->wait(20000));
            QVERIFY(b->wait(20000));
        }
        const QList<QByteArray> lines = readAll(logPath()).split('\n');
        int next[2] = {0, 0};
        static const QRegularExpression re(QStringLiteral("^03/07/2025 14:05:09\\t([ab]) (\\d+) \\.{20}$"));
        // Skips the start line and stops before the stop entry, leaving exactly the 2 × PerThread
        // entries written by the threads.
        for (const QByteArray &line : lines.mid(1, 2 * PerThread)) {
            const auto m = re.match(QString::fromLatin1(line));
            QVERIFY2(m.hasMatch(), line.constData());
            const int t = m.captured(1) == QLatin1String("a") ? 0 : 1;
            // Each thread's numbers must appear whole and in order. A line torn by the other
            // thread would fail the match above, and a lost line would break the sequence.
            QCOMPARE(m.captured(2).toInt(), next[t]++);
        }
        QCOMPARE(next[0], PerThread);
        QCOMPARE(next[1], PerThread);
    }

    void unopenable()
    {
        // The parent folder "missing" does not exist, so the file cannot be opened and the
        // constructor throws UserError.
        QVERIFY_THROWS_EXCEPTION(UserError, TFileLog(m_dir.filePath(QStringLiteral("missing/x.txt"))));
    }
};

TAVIX_TEST_MAIN(TestFileLog, "pt_BR")
#include "tst_filelog.moc"
