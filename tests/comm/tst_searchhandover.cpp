// The hand-over of search reports from plug-in threads to a receiver on the main thread.
#include "TestMain.h"
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/PluginRegistry.h"
#include "comm/SearchHandOver.h"
#include "common/Folders.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

namespace
{
// Records what reaches it, and on which thread.
struct Receiver : QObject {
    QList<int32_t> addresses;
    bool onMainThread = true;
    SearchHandOver::Handler handler()
    {
        return [this](int32_t address) {
            addresses.append(address);
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) onMainThread = false;
        };
    }
};
} // namespace

class SearchHandOverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderFromSeveralThreads()
    {
        SearchHandOver handOver;
        Receiver receiver;
        handOver.begin(&receiver, receiver.handler());
        // Two threads one after the other (as a plug-in's search and its end would be).
        std::thread first([&] {
            for (int32_t a = 1; a <= 500; ++a)
                SearchHandOver::callback(&handOver, a);
        });
        first.join();
        std::thread last([&] { SearchHandOver::callback(&handOver, -1); });
        last.join();
        QVERIFY(receiver.addresses.isEmpty()); // nothing is delivered inside the plug-in's call
        QTRY_VERIFY_WITH_TIMEOUT(receiver.addresses.contains(-1), 20000);
        QList<int32_t> expected;
        for (int32_t a = 1; a <= 500; ++a)
            expected << a;
        expected << -1;
        QCOMPARE(receiver.addresses, expected);
        QVERIFY(receiver.onMainThread);
    }

    void receiverDestroyedMidSearch()
    {
        SearchHandOver handOver;
        auto *receiver = new Receiver;
        QList<int32_t> seen;
        handOver.begin(receiver, [&seen](int32_t a) { seen.append(a); });
        std::thread([&] {
            SearchHandOver::callback(&handOver, 1);
            SearchHandOver::callback(&handOver, 2);
        }).join();
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 20000);
        std::thread([&] { SearchHandOver::callback(&handOver, 3); }).join();
        delete receiver; // the dialog closes while the report is queued
        std::thread([&] { SearchHandOver::callback(&handOver, -1); }).join();
        QCoreApplication::sendPostedEvents(&handOver, QEvent::MetaCall); // every queued report
        QCOMPARE(seen, QList<int32_t>({1, 2}));
    }

    // Reports queued before a stop or a new search never reach the receiver.
    void stoppedSearchDropsQueuedReports()
    {
        SearchHandOver handOver;
        Receiver receiver;
        QList<int32_t> old;
        handOver.begin(&receiver, [&old](int32_t a) { old.append(a); });
        SearchHandOver::callback(&handOver, 4);
        handOver.end();
        SearchHandOver::callback(&handOver, 5); // a late report after the stop
        QCoreApplication::sendPostedEvents(&handOver, QEvent::MetaCall);
        QVERIFY(old.isEmpty());

        handOver.begin(&receiver, [&old](int32_t a) { old.append(a); });
        SearchHandOver::callback(&handOver, 5);
        handOver.begin(&receiver, receiver.handler());
        SearchHandOver::callback(&handOver, 6);
        QCoreApplication::sendPostedEvents(&handOver, QEvent::MetaCall);
        QCOMPARE(receiver.addresses, QList<int32_t>({6}));
        QVERIFY(old.isEmpty());
    }

    // The real simulator through the registry: reports reach the receiver on the main thread.
    void throughTheSimulator()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Interfaces"))));
        QVERIFY(QFile::copy(QStringLiteral(SIMULADOR_PATH),
                            dir.filePath(QStringLiteral("Interfaces/libsimulador.so"))));
        Folders::setProgramDir(dir.path());
        Folders::setDataDir(dir.path());
        const QString network = dir.filePath(QStringLiteral("rede.xml"));
        QFile file(network);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><simulador><equip end=\"3\"/><equip end=\"1\" mudo=\"1\"/>"
                   "<equip end=\"2\"/></simulador>");
        file.close();

        PluginRegistry registry;
        registry.LoadPlugins();
        std::unique_ptr<CommHandle> comm = registry.CreateInterfaceFor(QStringLiteral("libsimulador.so"));
        QVERIFY(comm);
        comm->setConfigs(InterfaceConfigs(QStringLiteral("arquivo=%1\n").arg(network).toUtf8()));
        QVERIFY2(comm->connect(), qPrintable(comm->errorText()));
        Receiver receiver;
        QVERIFY(comm->startSearch(&receiver, receiver.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.addresses.contains(-1), 20000);
        comm->stopSearch();
        QCOMPARE(receiver.addresses, QList<int32_t>({3, 2, 3, -1}));
        QVERIFY(receiver.onMainThread);

        // Stopping mid-search: nothing reaches the receiver afterwards, not even what was queued.
        Receiver stopped;
        QVERIFY(comm->startSearch(&stopped, stopped.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(!stopped.addresses.isEmpty(), 20000);
        QThread::msleep(60); // the plug-in queues more meanwhile
        const QList<int32_t> atStop = stopped.addresses;
        comm->stopSearch();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(stopped.addresses, atStop);

        // Closing the receiver mid-search: nothing reaches it, and destroying the interface joins.
        auto *closing = new Receiver;
        QPointer<Receiver> guard(closing);
        QVERIFY(comm->startSearch(closing, closing->handler()));
        delete closing;
        QTest::qWait(100);
        comm.reset();
        QVERIFY(!guard);
        Folders::setProgramDir(QString());
        Folders::setDataDir(QString());
    }
};

TAVIX_TEST_MAIN(SearchHandOverTest, "pt_BR")
#include "tst_searchhandover.moc"
