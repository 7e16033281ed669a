/*
 * Tests IniFile, which reads INI text from bytes or a file, answers section and key lookups, edits
 * values and writes the bytes back. Untouched input must come back byte for byte, whatever its
 * line ends, encoding or byte order mark. An edit changes only the line it touches, or inserts
 * one, in the style of the lines around it. Invalid names throw UserError and leave the content as
 * it was. load and save report failures through an error string, and saveOnFullDisk runs a save
 * under a size limit in a forked child to prove the old file survives.
 */
#include "FileLimit.h"
#include "TestMain.h"
#include "common/IniFile.h"
#include "common/UserError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The INI reader/writer at byte level: untouched lines, line ends and encodings survive edits.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // \r\n, \n, a lone \r and a missing final newline are all kept exactly.
        QTest::newRow("crlf") << QByteArray("; c\r\n[A]\r\nx = 1\r\n\r\n");
        QTest::newRow("lf") << QByteArray("[A]\nx=1\n");
        QTest::newRow("mixed") << QByteArray("[A]\r\nx=1\ny=2\r\n\rz\n");
        QTest::newRow("noFinalNewline") << QByteArray("[A]\nx=1");
        // Latin-1 text that is not valid UTF-8, and the same text in UTF-8, both round-trip
        // unchanged.
        QTest::newRow("latin1") << QByteArray("[Conex\xe3o]\nNome=S\xe3o Paulo\n");
        QTest::newRow("utf8") << QByteArray("[Conex\xc3\xa3o]\nNome=S\xc3\xa3o Paulo\n");
        QTest::newRow("bom") << QByteArray("\xef\xbb\xbf[A]\r\nx=\xc3\xa7\r\n");
        QTest::newRow("bomThenLatin1") << QByteArray("\xef\xbb\xbf[A]\nx=\xe7\n");
        // The length 10 is given so that the embedded NUL is part of the data instead of ending
        // the literal.
        QTest::newRow("nul") << QByteArray("[A]\nx=a\0b\n", 10);
        // Overlong and surrogate encodings are not valid UTF-8, yet their bytes must survive.
        QTest::newRow("overlongUtf8") << QByteArray("[A]\nx=\xc0\xaf\n");
        QTest::newRow("encodedSurrogate") << QByteArray("[A]\nx=\xed\xa0\x80\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("]]==[[\n=\n[\n\xff\xfe\n");
    }
    void roundTripUntouched()
    {
        QFETCH(QByteArray, bytes);
        IniFile ini;
        ini.fromBytes(bytes);
        QCOMPARE(ini.toBytes(), bytes);
    }

    void reading()
    {
        IniFile ini;
        ini.fromBytes("orphan=1\n"
                      "; comment=1\n"
                      "[ Modbus TCP ]\n"
                      "  Host  =  10.0.0.1  \n"
                      "Url=http://x/?a=b\n"
                      "#Porta=9\n"
                      "Vazio=\n"
                      "semIgual\n"
                      "host=segundo\n"
                      "[Conex\xc3\xa3o Serial RS-485]\n"
                      "Porta=COM1\n"
                      "[a]b] trailing\n"
                      "k=v\n"
                      "[MODBUS tcp]\n"
                      "Extra=3\n"
                      "Host=terceiro\n");
        // Names are trimmed inside the brackets. [MODBUS tcp] merges into the section first
        // spelled Modbus TCP, and [a]b] trailing takes everything up to the last ].
        QCOMPARE(ini.sections(), (QStringList{"Modbus TCP", "Conexão Serial RS-485", "a]b"}));
        // Keys keep their first spelling and order. The line before any section, #Porta, the line
        // with no =, and the repeated host are not listed.
        QCOMPARE(ini.keys("modbus tcp"), (QStringList{"Host", "Url", "Vazio", "Extra"}));
        // Section and key match without regard to case, the value is trimmed, and the first Host
        // wins over host=segundo and Host=terceiro.
        QCOMPARE(ini.value("MODBUS TCP", "HOST"), std::optional<QString>("10.0.0.1"));
        // Only the first = splits key from value, so the rest stays in the URL.
        QCOMPARE(ini.value("Modbus TCP", "Url"), std::optional<QString>("http://x/?a=b"));
        // An empty value is present, not missing.
        QCOMPARE(ini.value("Modbus TCP", "Vazio"), std::optional<QString>(""));
        QCOMPARE(ini.value("Modbus TCP", "Extra"), std::optional<QString>("3"));
        QCOMPARE(ini.value("Modbus TCP", "Porta"), std::nullopt);
        QCOMPARE(ini.value("Modbus TCP", "semIgual"), std::nullopt);
        QCOMPARE(ini.value("Conexão Serial RS-485", "porta"), std::optional<QString>("COM1"));
        // Case is ignored for ASCII letters only.
        QVERIFY(!ini.contains("CONEXÃO SERIAL RS-485", "Porta"));
        QVERIFY(ini.contains("conexão serial rs-485", "PORTA"));
        // The three-argument form returns the fallback only when the key is absent.
        QCOMPARE(ini.value("a]b", "k", "x"), QStringLiteral("v"));
        QCOMPARE(ini.value("Nada", "k", "padrão"), QStringLiteral("padrão"));
        // Lines before the first section cannot be reached, not even through an empty section
        // name.
        QCOMPARE(ini.value("", "orphan"), std::nullopt);
    }

    void editing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replaceCrlf") << QByteArray("; c\r\n[A]\r\nx=1\r\n; d\r\n") << "A"
                                     << "x"
                                     << "2" << QByteArray("; c\r\n[A]\r\nx=2\r\n; d\r\n");
        // The key keeps its spelling and leading spaces, and the new value follows the original
        // spacing after =. The old trailing spaces are dropped: '  Chave =  a  ' becomes '  Chave
        // =  b'.
        QTest::newRow("replaceKeepsSpelling") << QByteArray("[Geral]\n  Chave =  a  \n") << "GERAL"
                                              << "chave"
                                              << "b" << QByteArray("[Geral]\n  Chave =  b\n");
        // The old value trims to '1 ;', which equals the new one, so the line is not rewritten.
        // The ; here is part of the value, not a comment.
        QTest::newRow("sameValueUntouched") << QByteArray("[A]\nx =  1 ; \n") << "A"
                                            << "x"
                                            << "1 ;" << QByteArray("[A]\nx =  1 ; \n");
        // [A] and [a] are one section, so only its first x changes. X=2 and the later x=3 stay.
        QTest::newRow("firstOccurrence") << QByteArray("[A]\nx=1\nX=2\n[a]\nx=3\n") << "a"
                                         << "x"
                                         << "9" << QByteArray("[A]\nx=9\nX=2\n[a]\nx=3\n");
        // A new key goes after the section's last key line, before its trailing comment and blank
        // line, and uses the file's \r\n.
        QTest::newRow("newKeyEndOfSection")
            << QByteArray("[A]\r\nx=1\r\n; fim de A\r\n\r\n[B]\r\ny=2\r\n") << "a"
            << "Novo"
            << "3" << QByteArray("[A]\r\nx=1\r\nNovo=3\r\n; fim de A\r\n\r\n[B]\r\ny=2\r\n");
        // In a section with no keys, the new key goes right after the header.
        QTest::newRow("newKeyEmptySection") << QByteArray("[A]\n\n[B]\n") << "A"
                                            << "k"
                                            << "v" << QByteArray("[A]\nk=v\n\n[B]\n");
        // With no final line end, the new line is joined with the file's \r\n and is itself left
        // unterminated.
        QTest::newRow("newKeyLastLineWithoutEnd") << QByteArray("[A]\r\nx=1") << "A"
                                                  << "y"
                                                  << "2" << QByteArray("[A]\r\nx=1\r\ny=2");
        // A new section is appended at the end of the file. In this all-ASCII file its accented
        // name is written as UTF-8.
        QTest::newRow("newSectionAccents")
            << QByteArray("[A]\nx=1\n") << "Conexão Serial RS-485"
            << "Porta"
            << "COM1" << QByteArray("[A]\nx=1\n[Conex\xc3\xa3o Serial RS-485]\nPorta=COM1\n");
        QTest::newRow("newSectionCrlf") << QByteArray("[A]\r\nx=1\r\n") << "B"
                                        << "y"
                                        << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
        // An empty file gets \n line ends.
        QTest::newRow("newFileLf") << QByteArray() << "Modbus TCP"
                                   << "Host"
                                   << "a, b" << QByteArray("[Modbus TCP]\nHost=a, b\n");
        // A Latin-1 file stays Latin-1 while the new value fits it: é is written as the single
        // byte E9.
        QTest::newRow("latin1Stays") << QByteArray("[Se\xe7\xe3o]\nk=a\n") << "Seção"
                                     << "k"
                                     << "é" << QByteArray("[Se\xe7\xe3o]\nk=\xe9\n");
        // € has no Latin-1 byte, so the whole file is rewritten as UTF-8, section name included.
        QTest::newRow("latin1BecomesUtf8") << QByteArray("[Se\xe7\xe3o]\nk=a\n") << "Seção"
                                           << "k"
                                           << "€" << QByteArray("[Se\xc3\xa7\xc3\xa3o]\nk=\xe2\x82\xac\n");
        QTest::newRow("bomKept") << QByteArray("\xef\xbb\xbf[A]\nx=1\n") << "A"
                                 << "x"
                                 << "ç" << QByteArray("\xef\xbb\xbf[A]\nx=\xc3\xa7\n");
        // Key and value are trimmed before they are written.
        QTest::newRow("valueTrimmed") << QByteArray("[A]\n") << "A"
                                      << " k "
                                      << "  v  " << QByteArray("[A]\nk=v\n");
    }
    void editing()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini;
        ini.fromBytes(before);
        ini.setValue(section, key, value);
        QTEST(ini.toBytes(), "after");
        // Reading back gives the trimmed value, whether the line was written or left in place.
        QCOMPARE(ini.value(section, key), std::optional<QString>(value.trimmed()));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Line breaks in the section, key or value would split the line, and 'v\n[B]' would start
        // a new section.
        QTest::newRow("sectionLf") << "A\nB"
                                   << "k"
                                   << "v";
        QTest::newRow("sectionCr") << "A\r"
                                   << "k"
                                   << "v";
        QTest::newRow("keyCrLf") << "A"
                                 << "k\r\nx"
                                 << "v";
        QTest::newRow("valueLf") << "A"
                                 << "k"
                                 << "v\n[B]";
        // A key of only spaces trims to empty.
        QTest::newRow("emptyKey") << "A"
                                  << " "
                                  << "v";
        QTest::newRow("emptySection") << ""
                                      << "k"
                                      << "v";
        // Names that would read back as something else: a key with =, one starting with ;, or one
        // in brackets.
        QTest::newRow("keyWithEquals") << "A"
                                       << "a=b"
                                       << "v";
        QTest::newRow("keyLikeComment") << "A"
                                        << ";k"
                                        << "v";
        QTest::newRow("keyLikeSection") << "A"
                                        << "[k]"
                                        << "v";
    }
    void refusedNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // For each row, setValue must throw a UserError whose message contains inválido, and the
        // bytes must stay unchanged.
        const QByteArray before("[A]\r\nk=1\r\n");
        IniFile ini;
        ini.fromBytes(before);
        try {
            ini.setValue(section, key, value);
            QFAIL("accepted");
        } catch (const UserError &e) {
            QVERIFY(e.message().contains(QStringLiteral("inválido")));
        }
        QCOMPARE(ini.toBytes(), before);
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Interfaces/interfaces.ini"));

        IniFile missing;
        QString error;
        // A missing file is not an error: load succeeds with no sections and leaves error empty.
        QVERIFY(missing.load(path, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(missing.sections().isEmpty());

        missing.setValue(QStringLiteral("Conexão Serial RS-485"), QStringLiteral("Porta"),
                         QStringLiteral("COM1"));
        QVERIFY2(missing.save(path, &error), qPrintable(error)); // creates the folder
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Conex\xc3\xa3o Serial RS-485]\nPorta=COM1\n"));
        file.close();

        // A Latin-1 file with \r\n lines. Saving the changed value keeps both the encoding and the
        // line ends, comment included.
        const QByteArray latin1("; Configura\xe7\xe3o\r\n[Se\xe7\xe3o]\r\nk=1\r\n");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(latin1), latin1.size());
        file.close();
        IniFile ini;
        QVERIFY(ini.load(path, &error));
        QCOMPARE(ini.value(QStringLiteral("Seção"), QStringLiteral("k")), std::optional<QString>("1"));
        ini.setValue(QStringLiteral("Seção"), QStringLiteral("k"), QStringLiteral("2"));
        QVERIFY(ini.save(path, &error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("; Configura\xe7\xe3o\r\n[Se\xe7\xe3o]\r\nk=2\r\n"));
    }

    // A byte order mark before text that is not UTF-8 is still a mark, never part of the first
    // line: the section is found, and the file comes back with the mark and its Latin-1 bytes.
    void bomBeforeLatin1()
    {
        IniFile ini;
        ini.fromBytes("\xEF\xBB\xBF[SYS]\nNome=Jos\xE9\n");
        QCOMPARE(ini.sections(), QStringList{"SYS"});
        QCOMPARE(ini.value(QStringLiteral("SYS"), QStringLiteral("Nome")), std::optional<QString>("José"));
        QCOMPARE(ini.toBytes(), QByteArray("\xEF\xBB\xBF[SYS]\nNome=Jos\xE9\n"));
        ini.setValue(QStringLiteral("SYS"), QStringLiteral("Servidor"), QStringLiteral("x"));
        QCOMPARE(ini.toBytes(), QByteArray("\xEF\xBB\xBF[SYS]\nNome=Jos\xE9\nServidor=x\n"));
    }

    // Past the cap a file is neither read nor replaced; a device that never ends is cut at it.
    void sizeCap_data()
    {
        QTest::addColumn<qint64>("size"); // -1: a link to /dev/zero
        QTest::addColumn<bool>("accepted");
        QTest::newRow("atCap") << IniFile::MaxBytes << true;
        QTest::newRow("overCap") << IniFile::MaxBytes + 1 << false;
        QTest::newRow("endlessDevice") << qint64(-1) << false;
    }
    void sizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        QByteArray bytes;
        if (size < 0) {
            // /dev/zero never reaches end of file, so load can only finish by stopping at the cap.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            // '[A]\nx=' is 6 bytes and the final newline 1, so size - 7 value bytes make the file
            // exactly size bytes.
            bytes = "[A]\nx=" + QByteArray(size - 7, 'v') + '\n';
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == size);
        }
        IniFile ini;
        QString error;
        QCOMPARE(ini.load(path, &error), accepted);
        if (accepted) {
            QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("x"))->size(), size - 7);
            return;
        }
        QCOMPARE(error,
                 QStringLiteral("Erro ao ler arquivo '%1': maior que o limite de 1048576 bytes").arg(path));
        QVERIFY(ini.sections().isEmpty());
        // Nothing is written through the device link. For the oversized file, save must fail and
        // leave its old bytes on disk.
        if (size < 0) return;
        ini.setValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
        QVERIFY(!ini.save(path, &error));
        QCOMPARE(error, QStringLiteral("Erro ao gravar arquivo '%1'").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // A full disk: a file that fits the save file's buffer used to be committed cut.
    void saveOnFullDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        const QByteArray old("[A]\nx=1\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        IniFile ini;
        QString error;
        QVERIFY(ini.load(path, &error));
        // 8000 characters go well past the 4096-byte limit the child gets, so the write fails
        // partway.
        ini.setValue(QStringLiteral("A"), QStringLiteral("x"), QString(8000, QLatin1Char('v')));
        // The save runs in a forked child so the limit stays out of the test process. The child
        // sends back 'saved' or the error text through the pipe.
        const QByteArray got = TavixTest::withFileSizeLimit(4096, [&] {
            QString e;
            return ini.save(path, &e) ? QByteArray("saved") : e.toUtf8();
        });
        QCOMPARE(QString::fromUtf8(got), QStringLiteral("Erro ao gravar arquivo '%1'").arg(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Only a.ini remains: the failed save leaves no other file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"a.ini"});
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        IniFile ini;
        ini.fromBytes("[A]\nx=1\n");
        QString error;
        // A folder where the file should be cannot be read, and leaves the object empty.
        QVERIFY(!ini.load(dir.path(), &error));
        QCOMPARE(error, QStringLiteral("Erro ao ler arquivo '%1'").arg(dir.path()));
        QVERIFY(ini.sections().isEmpty());

        // The object was emptied by the failed load. Saving to a folder's path must also fail.
        ini.setValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
        QVERIFY(!ini.save(dir.path(), &error));
        QCOMPARE(error, QStringLiteral("Erro ao gravar arquivo '%1'").arg(dir.path()));

        // A plain file named arquivo blocks the folder that saving arquivo/x.ini would need.
        QFile blocker(dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString underFile = dir.filePath(QStringLiteral("arquivo/x.ini"));
        QVERIFY(!ini.save(underFile, &error));
        QCOMPARE(error, QStringLiteral("Erro ao gravar arquivo '%1'").arg(underFile));
    }
};

TAVIX_TEST_MAIN(TestIniFile, "pt_BR")
#include "tst_inifile.moc"
