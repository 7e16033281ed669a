/*
 * Checks the ListaTemplatesGlobal template catalogue, which scans folders for .eqp files and reads
 * each root element's attributes into entries. Each test writes its fixtures into a temporary
 * folder, builds a catalogue over it, calls Scan and then compares the order of entries, Find by
 * id and version, and the skipped files and their reasons. Further tests cover Reload against
 * changed files, a data folder's files overriding a program folder's, the process-wide Instance
 * and Destroy, and Find on another thread while Reload runs.
 */
#include "TestMain.h"
#include "common/Folders.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

// The template catalogue: order, duplicates, skipped files, reload, the two folders.
class TestCatalogo : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &xml)
    {
        QFile f(path);
        // qFatal stops the run if a fixture cannot be written, so no test runs on a missing file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(xml);
    }
    static QByteArray header(int id, int versao, const QByteArray &nome, const QByteArray &extra = {})
    {
        // Builds only a self-closing root element; extra goes in raw, so it must start with a
        // blank.
        return "<e id_equip='" + QByteArray::number(id) + "' v_dados='" + QByteArray::number(versao) +
               "' nome_equip='" + nome + "' firmware='1.5'" + extra + "/>";
    }
    static QStringList names(const ListaTemplatesGlobal &c)
    {
        QStringList out;
        for (uint32_t i = 0; i < c.Count(); ++i)
            out << c.GetTemplate(i).arquivo;
        return out;
    }

private Q_SLOTS:
    // b.eqp and C.eqp share id 1 and version 2, and ba.eqp and bb.eqp are meant to be skipped.
    void orderDuplicatesAndSkipped()
    {
        QTemporaryDir dir;
        write(dir.filePath("b.eqp"), header(1, 2, "B"));
        write(dir.filePath("a.eqp"), header(1, 1, "A", " modo_template='vxconfigs'"));
        write(dir.filePath("C.eqp"), header(1, 2, "C"));
        write(dir.filePath("ba.eqp"), "<e id_equip='1'"); // not well-formed
        write(dir.filePath("bb.eqp"), "<e id_equip='3' v_dados='1' nome_equip='X'/>");
        write(dir.filePath("d.xml"), header(9, 9, "Outro"));
        ListaTemplatesGlobal c({dir.path()});
        c.Scan();
        // Names sort without regard to case, so C.eqp follows b.eqp, and d.xml is neither listed
        // nor skipped.
        QCOMPARE(names(c), (QStringList{"a.eqp", "b.eqp", "C.eqp"}));
        QCOMPARE(c.GetTemplate(0).modo_template, QStringLiteral("vxconfigs"));
        // A root without modo_template gets "raw".
        QCOMPARE(c.GetTemplate(1).modo_template, QStringLiteral("raw"));
        QCOMPARE(c.GetTemplate(1).firmware, QStringLiteral("1.5"));
        // With two entries for one pair, Find returns the one first in catalogue order.
        QCOMPARE(c.Find(1, 2)->arquivo, QStringLiteral("b.eqp")); // the first of two with the pair
        QCOMPARE(c.Find(1, 1)->nome_equip, QStringLiteral("A"));
        QVERIFY(!c.Find(1, 3));
        QVERIFY(!c.Find(9, 9));
        const auto skipped = c.Ignorados();
        // Skipped files are kept in name order along with the reason for each.
        QCOMPARE(skipped.size(), 2);
        QCOMPARE(skipped[0].arquivo, QStringLiteral("ba.eqp"));
        QVERIFY2(skipped[0].motivo.contains("XML"), qPrintable(skipped[0].motivo));
        QCOMPARE(skipped[1].arquivo, QStringLiteral("bb.eqp"));
        QVERIFY2(skipped[1].motivo.contains("Atributo 'firmware' ausente"), qPrintable(skipped[1].motivo));
        // An index at or past Count throws.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, c.GetTemplate(3));
    }

    // Only the root element is read: a file broken after it, even crowded or nested past the
    // cap, is listed, and a device made from it fails with the template's own reason.
    void brokenAfterRoot_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("reason");
        QTest::newRow("notWellFormed") << QByteArray("<grupos><grupo></grupos>") << "XML mal formado";
        QTest::newRow("cut") << QByteArray("<grupos>") << "termina antes do fim";
        // 70 nested elements go past the 64-level limit named in the expected reason.
        QTest::newRow("deep") << QByteArray("<a>").repeated(70) << "elementos aninhados em mais de 64 níveis";
        QByteArray crowded = "<a";
        // 1100 attributes on one element go past the 1024 limit named in the expected reason.
        for (int i = 0; i < 1100; ++i)
            crowded += " x" + QByteArray::number(i) + "='1'";
        QTest::newRow("crowded") << crowded + "/>"
                                 << "elemento com mais de 1024 atributos";
    }
    void brokenAfterRoot()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The root's start tag ends past the first piece read, so that pieces are joined.
        const QByteArray pad = " comentario='" + QByteArray(40000, 'p') + "'";
        write(dir.filePath("m.eqp"),
              "<?xml version='1.0'?>\n<e id_equip='5' v_dados='1' nome_equip='M' firmware='1.0'" + pad +
                  ">\n" + tail);
        ListaTemplatesGlobal c({dir.path()});
        c.Scan();
        QCOMPARE(names(c), QStringList{"m.eqp"});
        QVERIFY(c.Ignorados().isEmpty());
        Equipamento device;
        // The listed template still fails to load, with the reason from its broken tail.
        QVERIFY(!device.LoadTemplate(c.GetTemplate(0).caminho, true));
        QVERIFY2(device.LoadError().contains(reason), qPrintable(device.LoadError()));
    }

    void reload()
    {
        QTemporaryDir dir;
        write(dir.filePath("a.eqp"), header(1, 1, "A"));
        ListaTemplatesGlobal c({dir.path()});
        c.Scan();
        write(dir.filePath("b.eqp"), header(2, 1, "B"));
        // A file added after Scan is not seen until Reload.
        QCOMPARE(c.Count(), 1u);
        c.Reload();
        QCOMPARE(names(c), (QStringList{"a.eqp", "b.eqp"}));
        QVERIFY(QFile::remove(dir.filePath("a.eqp")) && QFile::remove(dir.filePath("b.eqp")));
        // Reload on an empty folder keeps the old entries, while a later Reload that finds a file
        // replaces them all.
        c.Reload(); // no file at all: the entries stay
        QCOMPARE(c.Count(), 2u);
        write(dir.filePath("c.eqp"), header(3, 1, "C"));
        c.Reload();
        QCOMPARE(names(c), QStringList{"c.eqp"});
    }

    void dataDirOverridesProgramDir()
    {
        QTemporaryDir program, data;
        QVERIFY(QDir(program.path()).mkpath("Equipamentos") && QDir(data.path()).mkpath("Equipamentos"));
        write(program.filePath("Equipamentos/x.eqp"), header(1, 1, "Fornecido"));
        write(program.filePath("Equipamentos/y.eqp"), header(2, 1, "Só no programa"));
        write(data.filePath("Equipamentos/x.eqp"), header(1, 1, "Baixado"));
        Folders::setProgramDir(program.path());
        Folders::setDataDir(data.path());
        ListaTemplatesGlobal c(Folders::templateDirs());
        c.Scan();
        // x.eqp exists in both folders and is listed once, from the data folder; y.eqp comes from
        // the program folder.
        QCOMPARE(names(c), (QStringList{"x.eqp", "y.eqp"}));
        QCOMPARE(c.Find(1, 1)->nome_equip, QStringLiteral("Baixado"));
        QCOMPARE(c.Find(2, 1)->caminho, QDir(program.path()).absoluteFilePath("Equipamentos/y.eqp"));

        // The process-wide catalogue uses the same folders; once destroyed it stays so.
        ListaTemplatesGlobal *global = ListaTemplatesGlobal::Instance();
        QVERIFY(global);
        QCOMPARE(global, ListaTemplatesGlobal::Instance());
        QCOMPARE(global->Count(), 2u);
        ListaTemplatesGlobal::Destroy();
        QVERIFY(ListaTemplatesGlobal::IsDestroyed());
        QVERIFY(!ListaTemplatesGlobal::Instance());
        // Both folders are cleared so later tests do not see these temporary paths.
        Folders::setProgramDir(QString());
        Folders::setDataDir(QString());
    }

    // Lookups on a worker while the main thread reloads: each sees a whole catalogue.
    void findDuringReload()
    {
        QTemporaryDir dir;
        // Twenty templates, ids 0 to 19, all at version 1, named m00 to m19.
        for (int i = 0; i < 20; ++i)
            write(dir.filePath(QStringLiteral("m%1.eqp").arg(i, 2, 10, QLatin1Char('0'))), header(i, 1, "M"));
        ListaTemplatesGlobal c({dir.path()});
        c.Scan();
        std::atomic<bool> stop{false};
        std::atomic<int> misses{0};
        // Every lookup should succeed, since every Reload finds the same twenty files; each miss
        // is counted.
        QThread *worker = QThread::create([&] {
            while (!stop)
                for (int i = 0; i < 20; ++i)
                    if (!c.Find(uint32_t(i), 1)) ++misses;
        });
        worker->start();
        for (int k = 0; k < 20; ++k)
            c.Reload();
        stop = true;
        worker->wait();
        delete worker;
        // Zero misses means Find never saw an empty or half-built catalogue while Reload ran.
        QCOMPARE(misses.load(), 0);
    }
};

TAVIX_TEST_MAIN(TestCatalogo, "pt_BR")
#include "tst_catalogo.moc"
