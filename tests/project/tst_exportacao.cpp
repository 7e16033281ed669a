/*
 * Checks ExportaConfig::campo on single CSV fields, then runs the exportar command of the
 * tavix-cli executable as a child process and compares its output with golden files. initTestCase
 * must run first: it finds the executable through TAVIX_BIN_DIR, or a bin folder beside the test
 * binary, and fails at once if it is not there. Every later slot starts the program through run,
 * which sets LC_ALL to the locale under test and collects the exit code, standard output and
 * standard error. The shared temporary folder receives exported files and is the parent of paths
 * that must not exist.
 */
#include "TestMain.h"
#include "project/ExportaConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The configuration as CSV: one field's quoting and formula guard, and tavix-cli exportar on the
// demonstration project against golden files in two locales.
class TestExportacao : public QObject
{
    Q_OBJECT

    QString program;
    // Receives the exported file and is the root of the missing paths used by exportarFalha; it is
    // deleted with the test object.
    QTemporaryDir tmp;

    // status stays -1 unless the child exits normally, so a crash never matches 0, 1 or 2.
    struct Run {
        int status = -1;
        QByteArray out;
        QString err;
    };
    Run run(const QStringList &args, const QString &locale)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // A hung child aborts the whole run after 60000 ms instead of letting the test read
        // partial output.
        if (!p.waitForFinished(60000)) qFatal("tavix-cli did not finish");
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Standard output is kept as raw bytes so it can be compared with the golden file byte for
        // byte; standard error is decoded only for failure messages.
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        // An unreadable file gives an empty array, which the emptiness check in exportar rejects.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With TAVIX_BIN_DIR unset and the test in build/tests, the program is looked for at
        // build/tests/../bin/tavix-cli.
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR", QCoreApplication::applicationDirPath() +
                                                                      QStringLiteral("/../bin"));
        program = QDir(bin).filePath("tavix-cli");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QVERIFY(tmp.isValid());
    }

    void campo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain") << "Sala 1"
                               << "Sala 1";
        // An empty field stays empty, with no quotes added.
        QTest::newRow("empty") << ""
                               << "";
        // ';' is the separator, so a field holding it is wrapped in quotes.
        QTest::newRow("separator") << "a;b"
                                   << "\"a;b\"";
        // Each inner quote is doubled, and the whole field is quoted.
        QTest::newRow("quote") << "diz \"oi\""
                               << "\"diz \"\"oi\"\"\"";
        QTest::newRow("lineBreak") << "a\r\nb"
                                   << "\"a\r\nb\"";
        // A leading '=', '+', '@' or '-' gets an apostrophe so that a spreadsheet reads the field
        // as text.
        QTest::newRow("formula") << "=1+2"
                                 << "'=1+2";
        QTest::newRow("plus") << "+SOMA(A1)"
                              << "'+SOMA(A1)";
        QTest::newRow("at") << "@HOJE"
                            << "'@HOJE";
        QTest::newRow("dashText") << "-x"
                                  << "'-x";
        // The guard is applied before quoting: the apostrophe ends up inside the quotes.
        QTest::newRow("formulaWithSeparator") << "=A1;B1"
                                              << "\"'=A1;B1\"";
        // Signed numbers, with a decimal comma or a decimal point, are not guarded; "-1-2" is not
        // a number, so it is.
        QTest::newRow("negativeNumber") << "-12"
                                        << "-12";
        QTest::newRow("negativeDecimalComma") << "-1,5"
                                              << "-1,5";
        QTest::newRow("positiveDecimalPoint") << "+2.25"
                                              << "+2.25";
        QTest::newRow("dateLikeDash") << "-1-2"
                                      << "'-1-2";
    }
    void campo()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(ExportaConfig::campo(texto), esperado);
    }

    void exportar_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("golden");
        QTest::newRow("pt_BR") << "pt_BR.UTF-8"
                               << "data/demonstracao_pt_BR.csv";
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "data/demonstracao_en_US.csv";
    }
    void exportar()
    {
        QFETCH(QString, locale);
        QFETCH(QString, golden);
        const QString projeto = QFINDTESTDATA("../app/data/demonstracao.pjc");
        const QByteArray esperado = bytes(QFINDTESTDATA(golden));
        QVERIFY(!esperado.isEmpty());
        // The golden file must start with these fixed header bytes, so an empty or wrong file
        // cannot pass as the expected output.
        QVERIFY(esperado.startsWith("\xEF\xBB\xBFRede;Endere\xC3\xA7o;Modelo;"));
        QVERIFY(esperado.contains("\r\n"));

        // With no output path, the CSV goes to standard output.
        const Run r = run({"exportar", projeto}, locale);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, esperado);

        // Into a file: the same bytes.
        const QString arquivo = tmp.filePath("saida.csv");
        const Run f = run({"exportar", projeto, arquivo}, locale);
        QVERIFY2(f.status == 0, qPrintable(f.err));
        // With an output path, nothing may reach standard output.
        QVERIFY(f.out.isEmpty());
        QCOMPARE(bytes(arquivo), esperado);
    }

    void exportarFalha()
    {
        // A project that cannot be read, and a file that cannot be written: status 1, a message.
        const Run semArquivo = run({"exportar", tmp.filePath("nao_existe.pjc")}, "pt_BR.UTF-8");
        // An unreadable project gives status 1 and some message on standard error.
        QCOMPARE(semArquivo.status, 1);
        QVERIFY(!semArquivo.err.isEmpty());
        const Run semPasta = run(
            {"exportar", QFINDTESTDATA("../app/data/demonstracao.pjc"), tmp.filePath("nao/existe/saida.csv")},
            "pt_BR.UTF-8");
        QCOMPARE(semPasta.status, 1);
        QVERIFY2(semPasta.err.contains("Não foi possível gravar"), qPrintable(semPasta.err));
        // A missing project argument is a different failure: status 2.
        QCOMPARE(run({"exportar"}, "pt_BR.UTF-8").status, 2);
    }
};

TAVIX_TEST_MAIN(TestExportacao, "pt_BR")
#include "tst_exportacao.moc"
