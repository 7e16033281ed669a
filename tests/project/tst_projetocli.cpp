/*
 * Runs the tavix-cli "projeto" command as a child process on project files written into a
 * temporary folder, then compares its standard output, standard error and exit status with
 * expected text. initTestCase must find the program first, because every later call to run starts
 * it. The hex fixtures are joined into a device's configs attribute, and their matching dump
 * fixtures become the expected lines. indented shifts each dump line by four spaces so that it
 * nests under its "equipamento" line.
 */
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// tavix-cli projeto run as a process on a project of the sample templates.
class TestProjetoCli : public QObject
{
    Q_OBJECT

    QString program;
    // Files written here stay until the test object is destroyed, so each data row can write its
    // own project and keep it.
    QTemporaryDir tmp;

    struct Run {
        int status = -1;
        QString out;
        QString err;
    };
    // No standard input is written. The helper waits at most 60 seconds and aborts the whole run
    // after that. A crash gives status -1, which never matches the expected 0 or 1.
    Run run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "pt_BR.UTF-8"); // decimal comma, as a Brazilian user sees the values
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(60000)) qFatal("tavix-cli did not finish");
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // QFINDTESTDATA resolves the path from the test source location. A missing fixture aborts the
    // run rather than turning into empty text that a comparison could still match.
    static QString fixture(const QString &name)
    {
        QFile f(QFINDTESTDATA("../devices/data/" + name));
        if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
        return QString::fromUtf8(f.readAll());
    }
    // Truncate replaces an earlier file of the same name, and the full path is returned so it can
    // be passed straight to run.
    QString write(const QString &name, const QString &text)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write");
        f.write(text.toUtf8());
        return f.fileName();
    }
    // The decodificar lines of a dump, under a device.
    static QString indented(const QString &dump)
    {
        // SkipEmptyParts drops blank lines, including the one after the final newline, so "a\nb\n"
        // becomes "    a\n    b\n".
        QString out;
        for (const QString &line : dump.split('\n', Qt::SkipEmptyParts))
            out += "    " + line + "\n";
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // TAVIX_BIN_DIR wins when set; otherwise the program is looked for in ../bin beside the
        // test executable.
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR", QCoreApplication::applicationDirPath() +
                                                                      QStringLiteral("/../bin"));
        program = QDir(bin).filePath("tavix-cli");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QVERIFY(tmp.isValid());
    }

    void listsProject()
    {
        // All whitespace is removed so that the hex fits in one XML attribute value.
        const QString fc = fixture("fc10_v1.hex").remove(QRegularExpression("\\s"));
        const QString cc = fixture("cc400_v3.hex").remove(QRegularExpression("\\s"));
        // The first network holds two devices. CC has end="-1", an empty end_string and a local
        // containing a tab entity. The second network has no equips element at all.
        const QString path = write(
            "demo.pjc",
            R"(<?xml version="1.0"?><projeto><redes>)"
            R"(<rede desc="Simulador" nome="Térreo" dll="libsimulador.so" configs="01"><equips>)"
            R"(<equip nome="FC" end_string="0x05" end="5" local="Sala 1" id="410" v_dados="1" tam_bloco="128" configs=")" +
                fc +
                R"("/><equip nome="CC" end_string="" end="-1" local="Tab&#9;aqui" id="1400" v_dados="3" tam_bloco="0" configs=")" +
                cc +
                R"("/></equips></rede>)"
                R"(<rede desc="Simulador" nome="Vazia" dll="libsimulador.so" configs=""/></redes></projeto>)");
        const Run r = run({"projeto", path});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The expected output shows three things: end -1 printed as "Sem endereço", the tab in
        // local printed as the two characters backslash and t, and a network without devices
        // printed as its header line only.
        QCOMPARE(r.out, "rede: Térreo\tSimulador\tlibsimulador.so\n"
                        "  equipamento: Controlador de Fancoil FC-10\t0x05\tSala 1\n" +
                            indented(fixture("fc10_v1.dump")) +
                            "  equipamento: Controlador de Climatização CC-400\tSem endereço\tTab\\taqui\n" +
                            indented(fixture("cc400_v3.dump")) + "rede: Vazia\tSimulador\tlibsimulador.so\n");
    }

    // Every network and device is listed; a damaged device shows why in place of its values.
    void damagedDevice()
    {
        const QString fc = fixture("fc10_v1.hex").remove(QRegularExpression("\\s"));
        // CC has an empty configs, so it cannot be decoded. FC comes after it on purpose, to show
        // that listing continues past the damaged device.
        const QString path = write(
            "danificado.pjc",
            R"(<?xml version="1.0"?><projeto><redes>)"
            R"(<rede desc="Simulador" nome="A" dll="libsimulador.so" configs=""><equips>)"
            R"(<equip nome="CC" end_string="0x02" end="2" local="L" id="1400" v_dados="3" configs=""/>)"
            R"(<equip nome="FC" end_string="0x05" end="5" local="" id="410" v_dados="1" configs=")" +
                fc +
                R"("/></equips></rede><rede desc="Simulador" nome="B" dll="libsimulador.so" configs=""/>)"
                R"(</redes></projeto>)");
        const Run r = run({"projeto", path});
        QCOMPARE(r.err, QString());
        // Exit status 1 marks the damaged device even though standard error stays empty and every
        // network is still printed.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, "rede: A\tSimulador\tlibsimulador.so\n"
                        "  equipamento: Controlador de Climatização CC-400\t0x02\tL\n"
                        "    Dados danificados: Bloco de dados vazio\n"
                        "  equipamento: Controlador de Fancoil FC-10\t0x05\t\n" +
                            indented(fixture("fc10_v1.dump")) + "rede: B\tSimulador\tlibsimulador.so\n");
    }

    void failures_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        // The root element is never closed.
        QTest::newRow("malformed") << "<projeto>"
                                   << "Arquivo inválido de projeto!\n";
        // No template matches id 77 with v_dados 2. The message quotes nome, end_string, id and
        // v_dados from the equip element.
        QTest::newRow("missingTemplate")
            << R"(<projeto><redes><rede dll="x"><equips><equip nome="Fantasma" end_string="3" end="3" id="77" )"
               R"(v_dados="2"/></equips></rede></redes></projeto>)"
            << "O equipamento 'Fantasma', endereço: 3, ID: 77, versão: 2 não possui template e não é "
               "possível "
               "ser carregado.\n";
    }
    void failures()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        // The file is named after the data tag, so each row writes a separate project.
        const Run r = run({"projeto", write(QTest::currentDataTag() + QStringLiteral(".pjc"), content)});
        QCOMPARE(r.status, 1);
        // Only the start of standard error is checked, and nothing may reach standard output.
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
};

TAVIX_TEST_MAIN(TestProjetoCli, "pt_BR")
#include "tst_projetocli.moc"
