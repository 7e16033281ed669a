/*
 * Checks the small shared pieces through their public calls: the PlatformDateTime day scale,
 * Guard's error reporting, Notifier's delivery, Folders' program, data and template lookup, and
 * the Configuracoes settings file. Guard, Notifier and Folders keep process-wide state set through
 * static setters. cleanup clears all four after each slot, so no reporter, handler or folder
 * carries into the next test. The threaded tests start a worker, wait for it, then let
 * QTRY_COMPARE spin the main event loop until the queued report arrives on the main thread.
 */
#include "TestMain.h"
#include "common/Configuracoes.h"
#include "common/Folders.h"
#include "common/Guard.h"
#include "common/Notifier.h"
#include "common/PlatformDateTime.h"
#include "common/UserError.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <stdexcept>

// The small shared pieces: date-time scale, guard, notifier, folders and settings.
class TestCommonPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Empty values reset each hook. Qt Test runs cleanup after every test function, including
        // ones that fail.
        Guard::setReporter({});
        Notifier::setHandler({});
        Folders::setProgramDir({});
        Folders::setDataDir({});
    }

    void dateTimeScale_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("value");
        // Day 0 is 30/12/1899, so 01/01/1900 is day 2.
        QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
        QTest::newRow("noon") << QDateTime(QDate(1899, 12, 30), QTime(12, 0)) << 0.5;
        // The time of day is the fraction: 18:00 is 0.75 of a day, so 2 + 0.75 = 2.75.
        QTest::newRow("evening") << QDateTime(QDate(1900, 1, 1), QTime(18, 0)) << 2.75;
        QTest::newRow("dayBefore") << QDateTime(QDate(1899, 12, 29), QTime(0, 0)) << -1.0;
        // Before the epoch the fraction is still the time of day.
        QTest::newRow("dayBeforeMorning") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        QTest::newRow("epochNoonBack") << QDateTime(QDate(1899, 12, 30), QTime(12, 0)) << 0.5;
        QTest::newRow("2024") << QDateTime(QDate(2024, 3, 5), QTime(6, 0)) << 45356.25;
    }
    void dateTimeScale()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, value);
        QCOMPARE(PlatformDateTime::fromDateTime(dateTime), value);
        QCOMPARE(PlatformDateTime::toDateTime(value), dateTime);
        QCOMPARE(PlatformDateTime::toDate(value), dateTime.date());
        QCOMPARE(PlatformDateTime::toTime(value), dateTime.time());
        // fromDate keeps only the day. For -1.25 (29/12/1899 06:00) the day is -1, the ceiling.
        // For 2.75 it is 2, the floor.
        QCOMPARE(PlatformDateTime::fromDate(dateTime.date()),
                 value < 0 ? std::ceil(value) : std::floor(value));
    }

    void dateTimeEdges()
    {
        QCOMPARE(PlatformDateTime::epoch(), QDate(1899, 12, 30));
        QCOMPARE(PlatformDateTime::fromTime(QTime(6, 0)), 0.25);
        // An invalid time or date encodes as 0 rather than throwing.
        QCOMPARE(PlatformDateTime::fromTime(QTime()), 0.0);
        QCOMPARE(PlatformDateTime::fromDate(QDate()), 0.0);
        // -0.5 is 30/12/1899 12:00 on the platform scale.
        QCOMPARE(PlatformDateTime::toDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
        // A fraction that rounds to a whole day carries into the next day.
        QCOMPARE(PlatformDateTime::toDateTime(1.0 - 1e-12), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
        // NaN, infinities and values too far from the epoch for QDate give invalid results.
        QVERIFY(!PlatformDateTime::toDateTime(qQNaN()).isValid());
        QVERIFY(!PlatformDateTime::toDate(qInf()).isValid());
        QVERIFY(!PlatformDateTime::toDate(1e300).isValid());
        QVERIFY(!PlatformDateTime::toDateTime(-1e300).isValid());
    }

    void dateTimeAcrossDaylightSaving()
    {
        // Sao Paulo moved its clocks at midnight: 04/11/2018 had no 00:00.
        const QByteArray oldTz = qgetenv("TZ");
        // TZ is changed only around the round trip and restored before the comparison, so a
        // failing QCOMPARE cannot leave it set for later slots.
        qputenv("TZ", "America/Sao_Paulo");
        // Noon existed on that day even though midnight did not, so its value must convert back to
        // exactly the same local time.
        const QDateTime noon(QDate(2018, 11, 4), QTime(12, 0));
        const QDateTime back = PlatformDateTime::toDateTime(PlatformDateTime::fromDateTime(noon));
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        QCOMPARE(back, noon);
    }

    void encodeTime_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("msec");
        QTest::addColumn<double>("expected"); // negative: refused
        QTest::newRow("midnight") << 0 << 0 << 0 << 0 << 0.0;
        QTest::newRow("noon") << 12 << 0 << 0 << 0 << 0.5;
        // The last millisecond stays below one day: 86399999 out of 86400000 ms.
        QTest::newRow("last") << 23 << 59 << 59 << 999 << (86400000.0 - 1) / 86400000.0;
        QTest::newRow("hour24") << 24 << 0 << 0 << 0 << -1.0;
        QTest::newRow("minute60") << 1 << 60 << 0 << 0 << -1.0;
        QTest::newRow("second60") << 1 << 0 << 60 << 0 << -1.0;
        QTest::newRow("msec1000") << 1 << 0 << 0 << 1000 << -1.0;
        QTest::newRow("negative") << -1 << 0 << 0 << 0 << -1.0;
    }
    void encodeTime()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(int, msec);
        QFETCH(double, expected);
        // Valid rows must not throw and invalid rows must throw UserError. A row that takes the
        // wrong branch fails the QVERIFY on the sign of expected.
        try {
            const double value = PlatformDateTime::encodeTime(hour, minute, second, msec);
            QVERIFY(expected >= 0);
            QCOMPARE(value, expected);
        } catch (const UserError &e) {
            QVERIFY(expected < 0);
            QCOMPARE(e.message(), QStringLiteral("Invalid argument to time encode"));
        }
    }

    void guard_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 UserError, 2 std::exception
        QTest::addColumn<QString>("message");
        QTest::newRow("noException") << 0 << QString();
        QTest::newRow("userError") << 1 << QStringLiteral("Valor inválido 'ç'");
        QTest::newRow("stdException") << 2 << QStringLiteral("falha de E/S");
    }
    void guard()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QStringList reported;
        Guard::setReporter([&](const QString &text) { reported << text; });
        const auto body = [&] {
            if (kind == 1) throw UserError(message);
            if (kind == 2) throw std::runtime_error(message.toStdString());
        };
        // run returns true only when the body did not throw. It hands each caught message, from a
        // UserError or a std::exception, to the reporter once.
        QCOMPARE(Guard::run(body), kind == 0);
        QCOMPARE(reported, kind == 0 ? QStringList() : QStringList{message});

        reported.clear();
        QString captured;
        // capture gives the same message through its pointer instead. With no exception the string
        // stays empty.
        QCOMPARE(Guard::capture(body, &captured), kind == 0);
        QCOMPARE(captured, message);
        QVERIFY(reported.isEmpty()); // capture never reports
    }

    void guardOnWorkerReportsOnMainThread()
    {
        QStringList reported;
        QList<QThread *> threads;
        Guard::setReporter([&](const QString &text) {
            reported << text;
            threads << QThread::currentThread();
        });
        bool result = true;
        // result starts true, so the check below proves that run returned false on the worker.
        std::unique_ptr<QThread> worker(QThread::create([&result] {
            result = Guard::run([] { throw UserError(QStringLiteral("Falha no trabalho")); });
        }));
        worker->start();
        // The 10-second bound makes a hang fail instead of blocking the run.
        QVERIFY(worker->wait(10000));
        QVERIFY(!result);
        // QTRY_COMPARE spins the main event loop until the report arrives. The recorded thread
        // then shows it was delivered on the main thread, not the worker.
        QTRY_COMPARE(reported, QStringList{QStringLiteral("Falha no trabalho")});
        QCOMPARE(threads.first(), QThread::currentThread());
    }

    void guardReporterThatThrows()
    {
        // A throwing reporter must not let its exception out of run, which still returns false.
        Guard::setReporter([](const QString &) { throw std::runtime_error("reporter"); });
        QVERIFY(!Guard::run([] { throw UserError(QStringLiteral("x")); }));
    }

    void notifierFromWorker()
    {
        QStringList messages;
        QList<QThread *> threads;
        Notifier::setHandler([&](const QString &text) {
            messages << text;
            threads << QThread::currentThread();
        });
        std::unique_ptr<QThread> worker(
            QThread::create([] { Notifier::notify(QStringLiteral("Aviso da estrutura")); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QVERIFY(messages.isEmpty()); // queued, not delivered on the worker
        QTRY_COMPARE(messages, QStringList{QStringLiteral("Aviso da estrutura")});
        QCOMPARE(threads.first(), QThread::currentThread());

        Notifier::notify(QStringLiteral("direto"));
        QCOMPARE(messages.size(), 2); // on the main thread: at once
    }

    void folders()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString program = tmp.filePath(QStringLiteral("prog"));
        const QString data = tmp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/Equipamentos")));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Equipamentos")));
        const auto touch = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        };
        // ambos.xml exists in both Equipamentos folders and fabrica.xml only in the program one,
        // which shows the lookup order.
        QVERIFY(touch(program + QStringLiteral("/Equipamentos/ambos.xml")));
        QVERIFY(touch(data + QStringLiteral("/Equipamentos/ambos.xml")));
        QVERIFY(touch(program + QStringLiteral("/Equipamentos/fabrica.xml")));

        Folders::setProgramDir(program);
        // A writable program folder is also the data folder.
        QCOMPARE(Folders::dataDir(), program);
        QCOMPARE(Folders::templateDirs(), QStringList{program + QStringLiteral("/Equipamentos")});

        Folders::setDataDir(data);
        QCOMPARE(Folders::programDir(), program);
        QCOMPARE(Folders::dataDir(), data);
        // Once a data folder is set, its Equipamentos is searched first and the program's second.
        QCOMPARE(Folders::templateDirs(), (QStringList{data + QStringLiteral("/Equipamentos"),
                                                       program + QStringLiteral("/Equipamentos")}));
        QCOMPARE(Folders::resolveTemplate(QStringLiteral("ambos.xml")),
                 data + QStringLiteral("/Equipamentos/ambos.xml"));
        // Found only in the program folder, so lookup falls through to it.
        QCOMPARE(Folders::resolveTemplate(QStringLiteral("fabrica.xml")),
                 program + QStringLiteral("/Equipamentos/fabrica.xml"));
        // A name found in neither folder resolves into the data folder.
        QCOMPARE(Folders::resolveTemplate(QStringLiteral("novo.xml")),
                 data + QStringLiteral("/Equipamentos/novo.xml"));
        const QString absolute = tmp.filePath(QStringLiteral("outro/x.xml"));
        // An absolute path comes back as given.
        QCOMPARE(Folders::resolveTemplate(absolute), absolute);

        Folders::setProgramDir({});
        // An empty program folder falls back to the executable's folder.
        QCOMPARE(Folders::programDir(), QCoreApplication::applicationDirPath());
    }

    // Missing, unreadable or nonsense settings give the defaults; a change keeps the user's other lines.
    void configuracoes()
    {
        QTemporaryDir tmp;
        Folders::setDataDir(tmp.path());
        // Restores the data folder on every exit from this slot, including a failed check.
        const auto limpar = qScopeGuard([] { Folders::setDataDir({}); });
        const QString ini = Configuracoes::Caminho();
        QCOMPARE(ini, tmp.filePath(QStringLiteral("tavix.ini")));
        // With no file yet, both settings read as true.
        QVERIFY(Configuracoes::VerificarEscrita());
        QVERIFY(Configuracoes::Historico());

        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A comment, an unknown key and a non-boolean value: VerificarEscrita=talvez still reads
        // as the default true.
        f.write("; minhas notas\n[Dispositivos]\nVerificarEscrita=talvez\nOutra=1\n");
        f.close();
        QVERIFY(Configuracoes::VerificarEscrita());
        QVERIFY(Configuracoes::SetHistorico(false));
        QVERIFY(Configuracoes::SetVerificarEscrita(false));
        QVERIFY(!Configuracoes::Historico());
        QVERIFY(!Configuracoes::VerificarEscrita());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("; minhas notas\n[Dispositivos]\nVerificarEscrita=0\nOutra=1\nHistorico=0\n"));
        f.close();

        // A folder in the file's place cannot be read: defaults, and a setter says why.
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("tavix.ini")));
        QVERIFY(Configuracoes::Historico());
        QString erro;
        // The optional second argument receives the reason the write failed.
        QVERIFY(!Configuracoes::SetHistorico(false, &erro));
        QVERIFY(!erro.isEmpty());
    }
};

TAVIX_TEST_MAIN(TestCommonPieces, "pt_BR")
#include "tst_commonpieces.moc"
