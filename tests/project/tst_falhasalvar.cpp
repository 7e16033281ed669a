#include "FileLimit.h"
#include "TestMain.h"

#include "common/Folders.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"
#include "project/Rede.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A project save that fails half-way (a full disk, the process killed) loses nothing: every
// file of the folder is, byte for byte, what it was or what the save meant to write.
class TestFalhaSalvar : public QObject
{
    Q_OBJECT

    QTemporaryDir programa;

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static QByteArray hash(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    // Name and hash of every file of the folder.
    static QStringList hashes(const QString &dir)
    {
        QStringList out;
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out << name + QLatin1Char(' ') + QString::fromLatin1(hash(readAll(QDir(dir).filePath(name))));
        return out;
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write");
    }
    static std::unique_ptr<Projeto> projeto(int devices, const QString &local)
    {
        auto p = std::make_unique<Projeto>();
        auto r = std::make_unique<Rede>();
        r->nome = QStringLiteral("Rede");
        r->dll = QStringLiteral("libsimulador.so");
        Rede &rede = p->Add(std::move(r));
        for (int i = 0; i < devices; ++i) {
            auto d = std::make_unique<Equipamento>(QStringLiteral("CC400_v3.eqp"));
            if (!d->LoadError().isEmpty()) qFatal("%s", qPrintable(d->LoadError()));
            d->SetAddress(i + 1);
            d->local = local;
            rede.equips.Add(std::move(d));
        }
        // The first encoding settles each block's length, which the file carries.
        ProjectFile::ToBytes(*p);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(programa.isValid());
        QDir(programa.path()).mkdir("Equipamentos");
        QVERIFY(QFile::copy(QFINDTESTDATA("../../data/Equipamentos/CC400_v3.eqp"),
                            programa.filePath("Equipamentos/CC400_v3.eqp")));
        Folders::setProgramDir(programa.path());
        Folders::setDataDir(programa.path());
        QVERIFY(ListaTemplatesGlobal::Instance()->Find(1400, 3));
    }
    void cleanupTestCase() { ListaTemplatesGlobal::Destroy(); }

    // Writes stop after k bytes: nothing at all, one byte, half, all but the last byte, and
    // (the control) exactly enough. Small and large projects (under and over the write buffer).
    void fileSizeLimit_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QString>("at"); // 0, 1, half, last, all
        for (const int devices : {2, 24}) {
            for (const char *at : {"0", "1", "half", "last", "all"})
                QTest::addRow("%d devices, k=%s", devices, at) << devices << QString::fromLatin1(at);
        }
    }
    void fileSizeLimit()
    {
        QFETCH(int, devices);
        QFETCH(QString, at);
        QTemporaryDir pasta;
        const QString path = pasta.filePath("projeto.pjc");
        const auto antigo = projeto(devices, QStringLiteral("antigo"));
        ProjectFile::Save(path, *antigo);
        write(pasta.filePath("outro.txt"), "vizinho");
        const QStringList before = hashes(pasta.path());

        const auto novo = projeto(devices, QStringLiteral("novo"));
        const QByteArray bytes = ProjectFile::ToBytes(*novo);
        const qint64 n = bytes.size();
        const qint64 k = at == "0" ? 0 : at == "1" ? 1 : at == "half" ? n / 2 : at == "last" ? n - 1 : n;
        const QByteArray got = TavixTest::withFileSizeLimit(rlim_t(k), [&] {
            try {
                ProjectFile::Save(path, *novo);
                return QByteArray("saved");
            } catch (const UserError &e) {
                return e.message().toUtf8();
            }
        });
        if (at == "all") {
            QCOMPARE(got, QByteArray("saved"));
            QCOMPARE(readAll(path), bytes);
            return;
        }
        QVERIFY2(got.startsWith("Erro ao salvar projeto!\n"), got.constData());
        QCOMPARE(hashes(pasta.path()), before);
    }

    // The process killed at 200 moments spread over a save: the project file is always the old
    // one or the new one, whole, and the other files are untouched.
    void killedDuringSave()
    {
        QTemporaryDir pasta;
        const QString path = pasta.filePath("projeto.pjc");
        const auto antigo = projeto(20, QStringLiteral("antigo"));
        const auto novo = projeto(20, QStringLiteral("novo"));
        ProjectFile::Save(path, *antigo);
        write(pasta.filePath("outro.txt"), "vizinho");
        const QByteArray oldBytes = readAll(path);
        const QByteArray newBytes = ProjectFile::ToBytes(*novo);
        const QByteArray other = hash("vizinho");

        // How long a whole save takes here, to spread the kills over it.
        QElapsedTimer timer;
        timer.start();
        ProjectFile::Save(pasta.filePath("medida.pjc"), *novo);
        const qint64 saveNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
        QFile::remove(pasta.filePath("medida.pjc"));
        ProjectFile::Save(path, *antigo);

        int sawOld = 0, sawNew = 0;
        for (int i = 0; i < 200; ++i) {
            const pid_t pid = fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                try {
                    ProjectFile::Save(path, *novo);
                } catch (...) {
                }
                _exit(0);
            }
            const qint64 delayUs = saveNs * 3 / 2 * i / 200 / 1000;
            usleep(useconds_t(delayUs));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);

            const QByteArray now = readAll(path);
            QVERIFY2(now == oldBytes || now == newBytes, qPrintable(QStringLiteral("kill %1").arg(i)));
            (now == oldBytes ? sawOld : sawNew)++;
            QCOMPARE(hash(readAll(pasta.filePath("outro.txt"))), other);
            // A killed save may leave its temporary file beside the project; the project
            // itself never is one.
            for (const QString &name :
                 QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
                if (name != "projeto.pjc" && name != "outro.txt") QFile::remove(pasta.filePath(name));
            if (now == newBytes) write(path, oldBytes);
        }
        qInfo("killed 200 saves: old file %d times, new file %d times", sawOld, sawNew);
    }
};

TAVIX_TEST_MAIN(TestFalhaSalvar, "pt_BR")
#include "tst_falhasalvar.moc"
