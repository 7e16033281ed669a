/*
 * Runs each tavix-cli command as a child process against the sample templates in data/Equipamentos
 * and the block fixtures. The commands are verificar, modelos, decodificar, codificar, converter
 * and comparar, plus calls with bad arguments. Several tests chain commands: decodificar's text is
 * edited and passed to codificar, and the resulting hex goes on to converter or comparar, so both
 * directions of the text format are checked. The exit codes expected are 0 for success, 1 for
 * refused input and 2 for usage errors. comparar also uses 1 for a difference and 2 for a block
 * that does not decode.
 */
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// tavix-cli run as a process on the sample templates and the device fixtures.
class TestCli : public QObject
{
    Q_OBJECT

    struct Run {
        int status = -1;
        QString out;
        QString err;
    };

    QString program;
    QTemporaryDir tmp;

    // The helper waits for the process to start before writing, so the input has a live channel.
    // It then always closes standard input, even when input is empty, so a command reading "-"
    // sees end of input instead of waiting until the 60 second limit.
    Run run(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "pt_BR.UTF-8");
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForStarted()) qFatal("tavix-cli did not start");
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) qFatal("tavix-cli did not finish");
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Resolves a template among the sample templates.
    static QString sample(const QString &name) { return QFINDTESTDATA("../../data/Equipamentos/" + name); }
    // Resolves hex, dump and log files shared with the device tests.
    static QString fixture(const QString &name) { return QFINDTESTDATA("../devices/data/" + name); }
    // Returns an empty string, not an error, when the file cannot be opened.
    static QString text(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Strips all whitespace, so "5F 0A\n" becomes "5F0A".
    static QString hex(const QString &path) { return text(path).remove(QRegularExpression("\\s")); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write");
        f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // CTest says where the program folder is; run by hand, it is beside the tests folder.
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR", QCoreApplication::applicationDirPath() +
                                                                      QStringLiteral("/../bin"));
        program = QDir(bin).filePath("tavix-cli");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QVERIFY(tmp.isValid());
    }

    // The rows cover no command, an unknown command, too few arguments, too many arguments, and
    // comparar with only one block. Every row must exit 2 and print the usage text.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << QStringList();
        QTest::newRow("unknownCommand") << QStringList{"listar"};
        QTest::newRow("missingArgument") << QStringList{"decodificar", "x.eqp"};
        QTest::newRow("extraArgument") << QStringList{"verificar", "a.eqp", "b.eqp"};
        QTest::newRow("compararMissingBlock") << QStringList{"comparar", "a.eqp", "00"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("Uso:"), qPrintable(r.err));
    }

    void verificar_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // vxconfigs and raw are the two modes. Each row checks every printed field, one per line.
        QTest::newRow("vxconfigs")
            << "CC400_v3.eqp"
            << "modelo: Controlador de Climatização CC-400\nid_equip: 1400\nv_dados: 3\n"
               "modo: vxconfigs\ntam_bloco: 0\ngrupos: 6\nvariáveis: 26\n";
        QTest::newRow("raw") << "FC10_v1.eqp"
                             << "modelo: Controlador de Fancoil FC-10\nid_equip: 410\nv_dados: 1\n"
                                "modo: raw\ntam_bloco: 128\ngrupos: 5\nvariáveis: 31\n";
    }
    void verificar()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const Run r = run({"verificar", sample(file)});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected);
    }

    void verificarBadTemplate()
    {
        const QString path =
            write("ruim.eqp", "<e nome_equip='X' id_equip='1' firmware='1' v_dados='1' "
                              "tam_bloco='4'>\n<var storage_size='2'/>\n<grupos><g/></grupos></e>");
        const Run r = run({"verificar", path});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("ruim.eqp': <g> (linha 3): Atributo 'descricao' ausente"), qPrintable(r.err));
    }

    void modelos()
    {
        const Run r = run({"modelos", QFileInfo(sample("FC10_v1.eqp")).absolutePath()});
        QCOMPARE(r.status, 0);
        // Each line holds the file, id_equip, v_dados, model name, firmware and mode, separated by
        // tabs, and is expected in file-name order.
        QCOMPARE(r.out,
                 QStringLiteral("CC400_v3.eqp\t1400\t3\tControlador de Climatização CC-400\t3.10\tvxconfigs\n"
                                "CC400_v4.eqp\t1400\t4\tControlador de Climatização CC-400\t3.20\tvxconfigs\n"
                                "FC10_v1.eqp\t410\t1\tControlador de Fancoil FC-10\t2.04\traw\n"));
        QVERIFY(r.err.isEmpty());
    }

    void modelosWithBadFile()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(sample("FC10_v1.eqp"), dir.filePath("z.eqp")));
        QFile bad(dir.filePath("a.eqp"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // a.eqp sorts before z.eqp, so the broken file is met first. The good file must still be
        // listed, while the exit status turns to 1 and the error gives the line and column.
        bad.write("<e id_equip='1'\n v_dados=></e>"); // broken inside the root's start tag
        bad.close();
        const Run r = run({"modelos", dir.path()});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.startsWith("z.eqp\t410\t1\t"));
        QVERIFY2(r.err.contains("a.eqp' (linha 2, coluna ") && r.err.contains("): XML mal formado"),
                 qPrintable(r.err));
        // A folder that does not exist also exits 1.
        QCOMPARE(run({"modelos", dir.filePath("nada")}).status, 1);
    }

    // The block inline, from a file and from standard input, whitespace ignored.
    void decodificar_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("block");
        QTest::newRow("raw") << sample("FC10_v1.eqp") << fixture("fc10_v1.hex");
        QTest::newRow("vxconfigs") << sample("CC400_v3.eqp") << fixture("cc400_v3.hex");
    }
    void decodificar()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        // Every ".hex" in the path is replaced, for example ".../cc400_v3.hex" becomes
        // ".../cc400_v3.dump", which is the golden output.
        QString golden = block;
        golden.replace(".hex", ".dump");
        const QString expected = text(golden);
        // The inline form gets the hex without whitespace, "@" reads the file, and "-" reads
        // standard input with the fixture's original whitespace.
        const Run inlineArg = run({"decodificar", templateFile, hex(block)});
        QCOMPARE(inlineArg.status, 0);
        QCOMPARE(inlineArg.out, expected);
        const Run fromFile = run({"decodificar", templateFile, "@" + block});
        QCOMPARE(fromFile.out, expected);
        const Run fromStdin = run({"decodificar", templateFile, "-"}, text(block).toUtf8());
        QCOMPARE(fromStdin.status, 0);
        QCOMPARE(fromStdin.out, expected);

        // What decodificar prints, codificar turns back into the same block.
        // Also from a file saved on another system: byte order mark and CRLF line ends.
        const Run back =
            run({"codificar", templateFile, "-"}, "\xEF\xBB\xBF" + expected.toUtf8().replace("\n", "\r\n"));
        // Status 0 shows that the byte order mark and the CRLF line ends are accepted. The output
        // is the whitespace-free hex followed by one newline.
        QCOMPARE(back.status, 0);
        QCOMPARE(back.out, hex(block) + "\n");
    }

    void decodificarRefused_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("message");
        // The two hex digits at character 80 (byte 40) are swapped between "00" and "01", so that
        // byte always changes and the checksum no longer matches.
        QString corrupt = hex(fixture("cc400_v3.hex"));
        corrupt.replace(80, 2, corrupt.mid(80, 2) == "00" ? "01" : "00");
        QTest::newRow("checksum") << corrupt << "Bloco de dados inválido (checksum)";
        // Valid hex digits whose leading bytes are not the start marker the decoder expects.
        QTest::newRow("marker") << "00112233"
                                << "Bloco de dados inválido (marcador inicial)";
        QTest::newRow("empty") << ""
                               << "Bloco de dados vazio";
        // Positions count from 1 and include the space: 5, F, space, 5, G puts G at position 5.
        QTest::newRow("notHex") << "5F 5G"
                                << "caractere 'G' na posição 5 não é hexadecimal";
        QTest::newRow("oddDigits") << "5F5"
                                   << "número ímpar de dígitos";
        // The "@" prefix names a file that is absent.
        QTest::newRow("missingFile") << "@/nao/existe.hex"
                                     << "Não foi possível abrir o arquivo";
    }
    void decodificarRefused()
    {
        QFETCH(QString, block);
        QFETCH(QString, message);
        const Run r = run({"decodificar", sample("CC400_v3.eqp"), block});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void codificarDefaults()
    {
        // With no values given, codificar emits the template's default block: tam_bloco 128 gives
        // 256 hex digits plus a newline, 257 characters.
        const Run r = run({"codificar", sample("FC10_v1.eqp")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.size(), 128 * 2 + 1);
    }

    void codificarErrors()
    {
        const QByteArray values = "# comentário\n"
                                  "\n"
                                  "Temperatura\tSetpoint de refrigeração\t35.0\r\n"
                                  "Temperatura\tNão existe\t1\n"
                                  "Rede\tEndereço IP\t10.0.0.300\n"
                                  "Geral\tModo de operação\n"
                                  "Programação\tHorário de ocupação\t1F:08:00-12:30\n";
        const Run r = run({"codificar", sample("CC400_v3.eqp"), write("valores.txt", values)});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err,
                 QStringLiteral(
                     "linha 3: Valor da variável 'Setpoint de refrigeração' deve estar entre 160 e 320\n"
                     "linha 4: nenhuma variável 'Não existe' no grupo 'Temperatura'\n"
                     "linha 5: Endereço IP inválido: '10.0.0.300'\n"
                     "linha 6: esperados 3 campos separados por tabulação (grupo, variável, valor), "
                     "há 2\n"));
    }

    // A heating setpoint above the new limit fails the conversion; within it, the block comes out.
    void converter()
    {
        // Converting the v3 fixture to v4 is refused, and standard error must begin with the text
        // of the log fixture.
        const Run refused =
            run({"converter", sample("CC400_v3.eqp"), "@" + fixture("cc400_v3.hex"), sample("CC400_v4.eqp")});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY(refused.err.startsWith(text(fixture("cc400_v3_v4.log"))));

        // The heating setpoint is set to 25.5 and the text re-encoded, and the new block then
        // converts. The report line shows group, variable, old value, new value and "copiado".
        QString values = run({"decodificar", sample("CC400_v3.eqp"), "@" + fixture("cc400_v3.hex")}).out;
        values.replace(QRegularExpression("Setpoint de aquecimento\t[^\n]*"),
                       "Setpoint de aquecimento\t25.5");
        const Run encoded = run({"codificar", sample("CC400_v3.eqp"), "-"}, values.toUtf8());
        QCOMPARE(encoded.status, 0);
        const Run converted = run({"converter", sample("CC400_v3.eqp"), encoded.out, sample("CC400_v4.eqp")});
        QCOMPARE(converted.status, 0);
        QVERIFY2(converted.err.contains("Temperatura\tSetpoint de aquecimento\t25.5\t25.5\tcopiado\n"),
                 qPrintable(converted.err));
        const Run decoded = run({"decodificar", sample("CC400_v4.eqp"), converted.out});
        QCOMPARE(decoded.status, 0);
        QVERIFY(decoded.out.contains("Temperatura\tSetpoint de aquecimento\t25.5\n"));
        QVERIFY(decoded.out.contains("Geral\tUmidade máxima\t70\n")); // moved: the new default

        // Templates with different id_equip are refused before any value is converted.
        const Run otherModel = run({"converter", sample("CC400_v3.eqp"), encoded.out, sample("FC10_v1.eqp")});
        QCOMPARE(otherModel.status, 1);
        QVERIFY(otherModel.out.isEmpty());
        QVERIFY2(otherModel.err.contains("Os modelos são diferentes (id_equip 1400 e 410)"),
                 qPrintable(otherModel.err));
    }

    // Equal blocks exit 0; one changed value is the one line printed (exit 1); a block that does
    // not decode exits 2.
    void comparar_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("raw") << sample("FC10_v1.eqp") << fixture("fc10_v1.hex")
                             << "Identificação\tLocal de instalação\t"
                             << "Outro lugar";
        QTest::newRow("vxconfigs") << sample("CC400_v3.eqp") << fixture("cc400_v3.hex")
                                   << "Temperatura\tSetpoint de aquecimento\t"
                                   << "25.5";
    }
    void comparar()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, block);
        QFETCH(QString, line);
        QFETCH(QString, value);
        // The same block, given once from a file and once inline, exits 0 and prints nothing.
        const Run same = run({"comparar", templateFile, "@" + block, hex(block)});
        QCOMPARE(same.status, 0);
        QVERIFY(same.out.isEmpty());

        const QString values = run({"decodificar", templateFile, "@" + block}).out;
        // Searching for "\n" plus the prefix finds the prefix at the start of a line. The value
        // runs from just after the prefix to the next newline: with at = 10 and a 30-character
        // prefix, start = 41.
        const qsizetype at = values.indexOf("\n" + line);
        QVERIFY2(at >= 0, qPrintable(values));
        const qsizetype start = at + 1 + line.size();
        const QString old = values.mid(start, values.indexOf('\n', start) - start);
        QString changed = values;
        changed.replace(start, old.size(), value);
        const Run encoded = run({"codificar", templateFile, "-"}, changed.toUtf8());
        QCOMPARE(encoded.status, 0);
        // trimmed drops the newline codificar appends, so the argument is bare hex.
        const Run differs = run({"comparar", templateFile, "@" + block, encoded.out.trimmed()});
        QCOMPARE(differs.status, 1);
        // The only line printed is the prefix, then the old value, a tab and the new value.
        QCOMPARE(differs.out, line + old + "\t" + value + "\n");

        // An undecodable block gives exit 2, kept apart from exit 1, which means the blocks
        // differ.
        const Run bad = run({"comparar", templateFile, "@" + block, "00112233"});
        QCOMPARE(bad.status, 2);
        QVERIFY(bad.out.isEmpty());
        QVERIFY(!bad.err.isEmpty());
    }
};

TAVIX_TEST_MAIN(TestCli, "pt_BR")
#include "tst_cli.moc"
