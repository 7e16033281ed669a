/*
 * Builds projects in memory from sample device templates and hex fixture blocks, saves them with
 * ProjectFile, and checks both the exact bytes and the model that is loaded back. initTestCase
 * must run first: it fills a temporary program folder with templates and points Folders at it so
 * that ListaTemplatesGlobal finds them, and cleanupTestCase destroys that catalogue. The helpers
 * device and rede build the model, dump turns a device's displayed values into comparable lines,
 * and write puts hand-edited bytes into files. Those files drive the tests for damaged blocks,
 * load errors and failed saves, and each failed save must leave the old file and no leftovers.
 */
#include "FileLimit.h"
#include "TestMain.h"

#include "comm/PluginRegistry.h"
#include "common/Folders.h"
#include "common/UserError.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "model/VxBuffer.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"
#include "project/Rede.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <functional>

// Project files saved and loaded without a window, on the sample templates.
class TestProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir programa; // program folder with the templates the catalogue sees
    // Shared by all test functions for written fixtures and saved projects; a name reused by a
    // later test overwrites the earlier file.
    QTemporaryDir tmp;

    // Removes every whitespace character so that line breaks in the fixture file never reach
    // SetDataText; a missing fixture aborts the run.
    static QString fixtureHex(const QString &name)
    {
        QFile f(QFINDTESTDATA("../devices/data/" + name));
        if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
        return QString::fromLatin1(f.readAll()).remove(QRegularExpression("\\s"));
    }
    // end -1 means no address and an empty end_string; any other value becomes "0x" plus at least
    // two lowercase hex digits, so 5 gives "0x05" and 200 gives "0xc8".
    static std::unique_ptr<Equipamento> device(const QString &templ, const QString &hex, int32_t end,
                                               const QString &local)
    {
        auto d = std::make_unique<Equipamento>();
        if (!d->LoadTemplate(templ, true)) qFatal("%s", qPrintable(d->LoadError()));
        if (!d->SetDataText(hex)) qFatal("fixture block refused");
        d->SetAddress(end);
        d->end_string = end == -1 ? QString() : QStringLiteral("0x%1").arg(end, 2, 16, QLatin1Char('0'));
        d->local = local;
        return d;
    }
    // Add hands ownership to the project and returns the stored network, so callers add devices
    // through the returned reference.
    static Rede &rede(Projeto &p, const QString &nome, const QByteArray &configs = {})
    {
        auto r = std::make_unique<Rede>();
        r->desc = QStringLiteral("Simulador");
        r->nome = nome;
        r->dll = QStringLiteral("libsimulador.so");
        r->configs.setBytes(configs);
        return p.Add(std::move(r));
    }
    // One tab-separated line per displayed line (group, description, value), so comparing two
    // dumps compares every shown value in order.
    static QStringList dump(const Equipamento &d)
    {
        QStringList lines;
        for (const auto &l : DeviceText::linhas(d))
            lines << l.grupo + '\t' + l.descricao + '\t' + DeviceText::valueText(*l.var);
        return lines;
    }
    // Truncates any earlier file of the same name and returns the full path for Load.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write");
        return f.fileName();
    }
    // Returns an empty string when call does not throw; exceptions of any other type still
    // propagate.
    static QString errorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const UserError &e) {
            return e.message();
        }
        return QString();
    }
    // An unreadable file gives empty bytes, which never equal a saved project.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // One network holding one device with the given attributes.
    static QByteArray umEquip(const QString &equipAttrs, const QString &dll = "libsimulador.so")
    {
        // equipAttrs goes in unescaped, so rows can write malformed or missing attributes on
        // purpose.
        return (R"(<?xml version="1.0"?><projeto><redes><rede desc="Simulador" nome="Rede 1" dll=")" + dll +
                R"(" configs=""><equips><equip )" + equipAttrs + "/></equips></rede></redes></projeto>")
            .toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(programa.isValid() && tmp.isValid());
        QDir(programa.path()).mkdir("Equipamentos");
        const QString dest = programa.filePath("Equipamentos/");
        // Both sample templates are needed by the fixtures, and Ruim_v1 is needed by the
        // failingTemplate row.
        for (const QString name : {"FC10_v1.eqp", "CC400_v3.eqp"})
            QVERIFY(QFile::copy(QFINDTESTDATA("../../data/Equipamentos/" + name), dest + name));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/Ruim_v1.eqp"), dest + "Ruim_v1.eqp"));
        Folders::setProgramDir(programa.path());
        Folders::setDataDir(programa.path());
        // The lookup with id 9001, version 1 (the values the failingTemplate row uses) confirms
        // that the catalogue sees the copied folder.
        QVERIFY(ListaTemplatesGlobal::Instance()->Find(9001, 1));
    }
    // Destroys the singleton so that it does not keep templates from a folder that is about to be
    // deleted.
    void cleanupTestCase() { ListaTemplatesGlobal::Destroy(); }

    // Every value of both block modes, the order of networks and devices, a device without an
    // address, a network without devices, and texts XML must escape.
    void roundTrip()
    {
        Projeto p;
        // The explicit length 3 keeps the embedded zero byte; without it the literal would stop at
        // that byte.
        Rede &r1 = rede(p, "Rede \"A\" & <B>", QByteArray("\x01\xAB\x00", 3));
        r1.equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 5, "Sala\t1\nBloco 'B'"));
        r1.equips.Add(device("CC400_v3.eqp", fixtureHex("cc400_v3.hex"), -1, QString()));
        rede(p, "Vazia");
        Rede &r3 = rede(p, "Terceira");
        r3.equips.Add(device("CC400_v3.eqp", fixtureHex("cc400_v3.hex"), 200, "Cobertura"));
        // Marked modified only to show that the flag is not saved: the loaded copy must come back
        // unmodified.
        r3.equips.At(0)->modified = true;
        QVERIFY(p.HaEquipsModificados());

        const QString path = tmp.filePath("roundtrip.pjc");
        ProjectFile::Save(path, p);
        const QByteArray bytes = readAll(path);
        // A network with no devices is written as a self-closing element with no equips child.
        QVERIFY(bytes.contains(R"(<rede desc="Simulador" nome="Vazia" dll="libsimulador.so" configs=""/>)"));
        // A device without an address is saved with an empty end_string and end "-1".
        QVERIFY(bytes.contains(R"(end_string="" end="-1")"));

        const auto back = ProjectFile::Load(path, nullptr);
        QCOMPARE(back->Count(), p.Count());
        QVERIFY(!back->HaEquipsModificados());
        for (int i = 0; i < p.Count(); ++i) {
            const Rede &a = *p.At(i), &b = *back->At(i);
            QCOMPARE(b.desc, a.desc);
            QCOMPARE(b.nome, a.nome);
            QCOMPARE(b.dll, a.dll);
            QCOMPARE(b.configs.bytes(), a.configs.bytes());
            // Loading with a null factory leaves every network without an interface.
            QVERIFY(!b.comm);
            QCOMPARE(b.equips.Count(), a.equips.Count());
            for (uint32_t k = 0; k < a.equips.Count(); ++k) {
                const Equipamento &x = *a.equips.At(k), &y = *b.equips.At(k);
                QCOMPARE(y.nome_equip, x.nome_equip);
                QCOMPARE(y.id_equip, x.id_equip);
                QCOMPARE(y.v_dados, x.v_dados);
                QCOMPARE(y.end, x.end);
                QCOMPARE(y.hasAddress, x.hasAddress);
                QCOMPARE(y.end_string, x.end_string);
                QCOMPARE(y.local, x.local);
                QCOMPARE(dump(y), dump(x));
                QVERIFY(!y.modified);
            }
        }
        QVERIFY(!back->At(0)->equips.At(1)->hasAddress);
        // Saving what was loaded gives the same bytes.
        QCOMPARE(ProjectFile::ToBytes(*back), bytes);
    }

    // Texts go in as the stream writer escapes them, whatever they hold, and come back the same.
    void textsAsTheStreamWriterWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << QStringLiteral("Operação Çédille ñ");
        QTest::newRow("markup") << QStringLiteral("a<b>&c\"d'e;&amp;");
        QTest::newRow("whitespace") << QStringLiteral("a\tb\nc\rd  e");
        QTest::newRow("C1 and no-break space") << QStringLiteral("x\u0085y\u00A0z\u009F");
        QTest::newRow("astral") << QStringLiteral("sala \U0001F642 fim");
        QTest::newRow("private use and FFFD") << QStringLiteral("\uE000\uFFFD");
        // A null QString checks that an empty attribute is written and read back as empty.
        QTest::newRow("empty") << QString();
    }
    void textsAsTheStreamWriterWrites()
    {
        QFETCH(QString, text);
        QByteArray element;
        QXmlStreamWriter w(&element);
        w.writeStartElement(QStringLiteral("a"));
        w.writeAttribute(QStringLiteral("v"), text);
        w.writeEndElement();
        // The element is `<a v="` (6 bytes) + value + `"/>` (3 bytes); for "ab" it is 11 bytes and
        // mid(6, 2) gives "ab".
        const QByteArray escaped = element.mid(6, element.size() - 9); // <a v="...."/>
        QVERIFY(element.startsWith("<a v=\"") && element.endsWith("\"/>"));

        Projeto p;
        rede(p, text).equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 5, text));
        const QByteArray bytes = ProjectFile::ToBytes(p);
        // The network name must appear exactly as QXmlStreamWriter escapes it, before dll; the
        // device's local must appear the same way, before id.
        QVERIFY(bytes.contains(QByteArray(" nome=\"" + escaped + "\" dll=")));
        QVERIFY(bytes.contains(QByteArray(" local=\"" + escaped + "\" id=")));

        const QString path = tmp.filePath("textos.pjc");
        ProjectFile::Save(path, p);
        // Save writes exactly what ToBytes returns.
        QCOMPARE(readAll(path), bytes);
        const auto back = ProjectFile::Load(path, nullptr);
        QCOMPARE(back->At(0)->nome, text);
        QCOMPARE(back->At(0)->equips.At(0)->local, text);
    }

    // Attribute order, no indentation, the literal declaration, escaping, and characters XML 1.0
    // forbids written as U+FFFD so the file still loads.
    void goldenBytes()
    {
        Projeto p;
        Rede &r = rede(p, "Rede <1>", QByteArray("\x01\xAB", 2));
        const QString hex = fixtureHex("fc10_v1.hex");
        // \x01, a lone high surrogate and \x1F are each forbidden in XML 1.0; each must be written
        // as one U+FFFD.
        r.equips.Add(device("FC10_v1.eqp", hex, 5,
                            QStringLiteral("A\x01"
                                           "B") +
                                QChar(0xD800) + "\x1F"));
        rede(p, "Vazia");
        const QByteArray expected =
            "<?xml version=\"1.0\"?>\n<projeto><redes>"
            "<rede desc=\"Simulador\" nome=\"Rede &lt;1&gt;\" dll=\"libsimulador.so\" "
            "configs=\"01AB\"><equips>"
            "<equip nome=\"Controlador de Fancoil FC-10\" end_string=\"0x05\" end=\"5\" "
            "local=\"A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD\xEF\xBF\xBD\" id=\"410\" v_dados=\"1\" tam_bloco=\"128\" configs=\"" +
            hex.toLatin1() +
            "\"/></equips></rede>"
            "<rede desc=\"Simulador\" nome=\"Vazia\" dll=\"libsimulador.so\" configs=\"\"/>"
            "</redes></projeto>\n";
        // This also fixes the attribute order, no indentation, a newline after the declaration and
        // at the end, and the network's configs as uppercase hex (bytes 01 and AB give "01AB").
        QCOMPARE(ProjectFile::ToBytes(p), expected);

        const QString path = tmp.filePath("golden.pjc");
        ProjectFile::Save(path, p);
        QCOMPARE(readAll(path), expected);
        const auto back = ProjectFile::Load(path, nullptr);
        // The replacement characters are what comes back; the original control characters are
        // gone.
        QCOMPARE(back->At(0)->equips.At(0)->local, QStringLiteral("A\uFFFD"
                                                                  "B\uFFFD\uFFFD"));
    }

    // The blocks' digits are decoded from the file's bytes, outside the parse; however a file
    // spells its attributes, and whatever else in it looks like a block, the project is the one
    // the plain parse gives. Names that are not UTF-8 (a Latin-1 file) make the scan and the
    // reader disagree, and the load falls back to the plain parse.
    void blocksOutsideTheParse_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("damaged"); // the CC400's block refused
        // The CC400 block is the one the rows edit, because its hex appears only once in the saved
        // file.
        const QByteArray cc = fixtureHex("cc400_v3.hex").toLatin1();
        QTest::newRow("asSaved") << QByteArray() << QByteArray() << false;
        // Single quotes and whitespace around '=' are legal XML and must not change what is
        // loaded.
        QTest::newRow("singleQuotesAndSpaces") << "configs=\"" + cc + "\""
                                               << "configs\n = '" + cc + "'" << false;
        // Lowercase hex digits are accepted as the same block.
        QTest::newRow("lowerCase") << cc << cc.toLower() << false;
        // One extra digit makes the count odd, so the block is refused and the device opens
        // damaged.
        QTest::newRow("oddDigits") << cc << cc + "A" << true;
        // Replacing the last two digits with 00 breaks the block's checksum.
        QTest::newRow("checksum") << cc << cc.left(cc.size() - 2) + "00" << true;
        // A comment, a CDATA section, a processing instruction, another element and an attribute
        // value all hold configs-like text; none of them may be taken as a device block.
        QTest::newRow("lookalikes")
            << QByteArray("<redes>")
            << "<!-- <equip configs=\"00\"/> --><![CDATA[<equip configs=\"11\"/>]]><?p configs=\"22\"?>"
               "<outro configs=\"" +
                   cc + "\" x='configs=\"33\" >'/>configs=\"44\"<redes>"
            << false;
        // The declaration claims ISO-8859-1 and the comment holds bytes that are not UTF-8.
        QTest::newRow("latin1Names") << QByteArray("<?xml version=\"1.0\"?>")
                                     << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                                   "<!-- equip\xE7\xE3o -->")
                                     << false;
    }
    void blocksOutsideTheParse()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, damaged);
        Projeto p;
        Rede &r = rede(p, "Rede", QByteArray("\x01\xAB", 2));
        r.equips.Add(device("CC400_v3.eqp", fixtureHex("cc400_v3.hex"), 1, "um"));
        r.equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 2, "dois"));
        const QStringList values = dump(*r.equips.At(1));
        QByteArray bytes = ProjectFile::ToBytes(p);
        if (!from.isEmpty()) {
            QVERIFY(bytes.contains(from));
            bytes.replace(bytes.indexOf(from), from.size(), to);
        }
        // Only for this row: the device tags and the first device's local get Latin-1 bytes, so
        // the load has to fall back to the plain parse.
        if (QTest::currentDataTag() == QLatin1String("latin1Names"))
            bytes.replace("<equip ", "<equip\xE7\xE3o ").replace("local=\"um\"", "local=\"\xFA\"");
        const QString path = write("fora.pjc", bytes);

        const auto loaded = ProjectFile::Load(path, nullptr);
        // LoadWhole is the reference: Load must give the same damaged-device warning and the same
        // re-encoded bytes.
        const auto whole = ProjectFile::LoadWhole(path, nullptr);
        QCOMPARE(loaded->Count(), 1);
        QCOMPARE(loaded->At(0)->configs.bytes(), QByteArray("\x01\xAB", 2));
        QCOMPARE(loaded->At(0)->equips.Count(), 2u);
        QCOMPARE(loaded->At(0)->equips.At(0)->Danificado(), damaged);
        // The FC10 device, whose block was never edited, keeps every value.
        QCOMPARE(dump(*loaded->At(0)->equips.At(1)), values);
        QCOMPARE(ProjectFile::AvisoDanificados(*loaded), ProjectFile::AvisoDanificados(*whole));
        QCOMPARE(ProjectFile::ToBytes(*loaded), ProjectFile::ToBytes(*whole));
        // A refused block is kept exactly as the file spelled it, so it is written back unchanged.
        if (damaged) QCOMPARE(loaded->At(0)->equips.At(0)->DadosGuardadosUtf8(), to);
        if (QTest::currentDataTag() == QLatin1String("latin1Names"))
            QCOMPARE(loaded->At(0)->equips.At(0)->local, QStringLiteral("\u00FA"));
    }

    void missingRedes()
    {
        const auto p = ProjectFile::Load(
            write("semredes.pjc", "<?xml version=\"1.0\"?><projeto><x/></projeto>"), nullptr);
        // A file without a redes element loads as an empty project, not as an error.
        QCOMPARE(p->Count(), 0);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        // Every attribute a device needs except configs; the missingConfigs and unknownDll rows
        // build on it.
        const QString fc =
            R"(nome="FC" end_string="5" end="5" local="" id="410" v_dados="1" tam_bloco="128" )";
        const QString cc =
            R"(nome="CC" end_string="5" end="5" local="" id="1400" v_dados="3" tam_bloco="0" )";
        const QString falha = "Não foi possível carregar o projeto.\n";
        // Expected messages for the FC row begin with the general failure line, then the device
        // name from the template and its address.
        const QString fcLinha = falha + "Equipamento 'Controlador de Fancoil FC-10', endereço: 5: ";
        const QString hex = fixtureHex("fc10_v1.hex");

        // An unclosed document is reported as an invalid file, not as a partial project.
        QTest::newRow("malformed") << QByteArray("<?xml version=\"1.0\"?><projeto><redes>") << false
                                   << int(ProjectLoadError::InvalidFile) << "Arquivo inválido de projeto!";
        // A DTD, even one that only declares an entity, makes the file invalid.
        QTest::newRow("dtd") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE projeto [<!ENTITY a \"b\">]>"
                                           "<projeto><redes/></projeto>")
                             << false << int(ProjectLoadError::InvalidFile) << "Arquivo inválido de projeto!";
        // The message quotes end_string as written ("0x0C"), together with the id and the version
        // that have no template.
        QTest::newRow("missingTemplate")
            << umEquip(
                   R"(nome="Fantasma" end_string="0x0C" end="12" local="" id="77" v_dados="2" configs="")")
            << false << int(ProjectLoadError::MissingTemplate)
            << "O equipamento 'Fantasma', endereço: 0x0C, ID: 77, versão: 2 não possui template e não é "
               "possível ser carregado.";
        // {template} is replaced at run time by the error that loading Ruim_v1 really produces.
        QTest::newRow("failingTemplate")
            << umEquip(R"(nome="R" end_string="7" end="7" local="" id="9001" v_dados="1" configs="0000")")
            << false << int(ProjectLoadError::Failed)
            << falha + "Equipamento 'Ruim', endereço: 7: {template}";
        // The address reads "nenhum" because end itself could not be read.
        QTest::newRow("badNumber") << umEquip(R"(nome="FC" end_string="5" end="cinco" id="410" v_dados="1")")
                                   << false << int(ProjectLoadError::Failed)
                                   << falha + "Equipamento 'FC', endereço: nenhum: o atributo 'end' não é um "
                                              "número válido: 'cinco'";
        QTest::newRow("emptyFile") << QByteArray() << false << int(ProjectLoadError::InvalidFile)
                                   << "Arquivo inválido de projeto!";
        // 100 nested elements are refused as an invalid file instead of being parsed.
        QTest::newRow("deepNesting") << "<projeto>" + QByteArray(100, 'x').replace("x", "<a>") + "</projeto>"
                                     << false << int(ProjectLoadError::InvalidFile)
                                     << "Arquivo inválido de projeto!";
        // 4294967296 is 2^32, one past the 32-bit range, so it is refused even though it is all
        // digits.
        QTest::newRow("addressOverflow")
            << umEquip(R"(nome="FC" end_string="5" end="4294967296" id="410" v_dados="1")") << false
            << int(ProjectLoadError::Failed)
            << falha + "Equipamento 'FC', endereço: nenhum: o atributo 'end' não é um número válido: "
                       "'4294967296'";
        // Here end parsed, so the message shows address 5 before rejecting the negative version.
        QTest::newRow("negativeVersion")
            << umEquip(R"(nome="FC" end_string="5" end="5" id="410" v_dados="-1")") << false
            << int(ProjectLoadError::Failed)
            << falha + "Equipamento 'FC', endereço: 5: o atributo 'v_dados' não é um número válido: '-1'";
        QTest::newRow("missingConfigs") << umEquip(fc) << false << int(ProjectLoadError::Failed)
                                        << fcLinha + "o atributo 'configs' não existe";
        QTest::newRow("missingDll")
            << QByteArray(R"(<?xml version="1.0"?><projeto><redes><rede nome="Sem"/></redes></projeto>)")
            << false << int(ProjectLoadError::Failed) << falha + "Rede 'Sem': o atributo 'dll' não existe";
        // Only this row passes a factory, and that factory comes from a registry with no plugins
        // loaded, so libnada.so gets no interface.
        QTest::newRow("unknownDll") << umEquip(fc + "configs=\"" + hex + "\"", "libnada.so") << true
                                    << int(ProjectLoadError::Failed)
                                    << falha + "Rede 'Rede 1': nenhum plug-in de interface 'libnada.so' está "
                                               "carregado";
    }
    void loadFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, factory);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (message.contains("{template}")) {
            Equipamento ruim;
            // The expected text is built from the same failure the loader meets, so the test
            // follows that message if it changes.
            QVERIFY(!ruim.LoadTemplate("Ruim_v1.eqp", false));
            message.replace("{template}", ruim.LoadError());
        }
        PluginRegistry semPlugins;
        // When the row has no factory, the default-constructed factory is passed, as with nullptr
        // in the other tests.
        InterfaceFactory make;
        if (factory) make = [&](const QString &dll) { return semPlugins.CreateInterfaceFor(dll); };
        // Each row writes its own file, named after its data tag.
        const QString path = write(QTest::currentDataTag() + QStringLiteral(".pjc"), file);
        try {
            ProjectFile::Load(path, make);
            QFAIL("loaded");
        } catch (const ProjectLoadError &e) {
            QCOMPARE(int(e.kind()), kind);
            // chop(8) removes the literal "{decode}": the message must start with the remaining
            // text and add something after it.
            if (message.endsWith("{decode}")) {
                message.chop(8);
                QVERIFY2(e.message().startsWith(message) && e.message().size() > message.size(),
                         qPrintable(e.message()));
            } else {
                QCOMPARE(e.message(), message);
            }
        }
    }

    // A device whose stored block cannot be taken opens damaged: its template's defaults, its
    // stored text kept and written back unchanged, the rest of the project as it was.
    void damagedDevice_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("configs");
        // Fixed reasons are compared exactly; "{decode}" only requires some reason to be given.
        QTest::addColumn<QString>("reason"); // "{decode}": the buffer's own message
        const QString fc = fixtureHex("fc10_v1.hex");
        const QString cc = fixtureHex("cc400_v3.hex");
        QString ccChecksum = cc;
        // Flipping the last digit between '0' and '1' changes the block, so its checksum no longer
        // matches.
        ccChecksum.back() = ccChecksum.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        // The FC10 block is 128 bytes, 256 digits; adding one digit gives the 257 in the message.
        QTest::newRow("oddDigits") << "FC10_v1.eqp" << fc + "A"
                                   << "'configs' tem um número ímpar de dígitos hexadecimais (257)";
        QTest::newRow("notHex") << "FC10_v1.eqp"
                                << "0G" + fc.mid(2)
                                << "o caractere 'G' na posição 2 de 'configs' não é hexadecimal";
        // Too short for the template's raw block; the reason is whatever the buffer's decoder
        // reports.
        QTest::newRow("shortRawBlock") << "FC10_v1.eqp"
                                       << "00"
                                       << "{decode}";
        QTest::newRow("emptyRawBlock") << "FC10_v1.eqp"
                                       << ""
                                       << "{decode}";
        QTest::newRow("emptyBlock") << "CC400_v3.eqp"
                                    << ""
                                    << "Bloco de dados vazio";
        // Zeroing the first byte breaks the block's start marker.
        QTest::newRow("marker") << "CC400_v3.eqp"
                                << "00" + cc.mid(2) << "Bloco de dados inválido (marcador inicial)";
        QTest::newRow("checksum") << "CC400_v3.eqp" << ccChecksum << "Bloco de dados inválido (checksum)";
    }
    void damagedDevice()
    {
        QFETCH(QString, templ);
        QFETCH(QString, configs);
        QFETCH(QString, reason);
        // Picks the fixture that matches the damaged device's template, both for the file and for
        // the sound copy source at the end.
        const bool raw = templ.startsWith("FC");
        Projeto p;
        Rede &r1 = rede(p, "Primeira");
        r1.equips.Add(device("CC400_v3.eqp", fixtureHex("cc400_v3.hex"), 1, "bom"));
        r1.equips.Add(device(templ, raw ? fixtureHex("fc10_v1.hex") : fixtureHex("cc400_v3.hex"), 2, "ruim"));
        rede(p, "Segunda").equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 3, "outro"));
        const QStringList goodFirst = dump(*r1.equips.At(0));
        const QStringList goodSecond = dump(*p.At(1)->equips.At(0));
        QByteArray bytes = ProjectFile::ToBytes(p);
        // The damaged device's block only: the others hold the same sample blocks.
        const qsizetype at = bytes.indexOf("configs=\"", bytes.indexOf("local=\"ruim\"")) + 9;
        // If `configs="` is not found, indexOf gives -1 and at becomes 8, which fails this check.
        QVERIFY(at > 9);
        // Replaces everything up to the closing quote with the row's text, which may be empty.
        bytes.replace(at, bytes.indexOf('"', at) - at, configs.toLatin1());
        const QString path = write("danificado.pjc", bytes);

        const auto back = ProjectFile::Load(path, nullptr);
        QCOMPARE(back->Count(), 2);
        QCOMPARE(dump(*back->At(0)->equips.At(0)), goodFirst);
        QCOMPARE(dump(*back->At(1)->equips.At(0)), goodSecond);
        // Damage stays with the one device: its neighbour in the same network loads sound.
        QVERIFY(!back->At(0)->equips.At(0)->Danificado());
        Equipamento &ruim = *back->At(0)->equips.At(1);
        QVERIFY(ruim.Danificado());
        if (reason == "{decode}")
            QVERIFY(!ruim.MotivoDanificado().isEmpty());
        else
            QCOMPARE(ruim.MotivoDanificado(), reason);
        // The stored text is exactly what the file held, not a re-encoding of the defaults.
        QCOMPARE(ruim.DadosGuardados(), configs);
        QCOMPARE(ruim.local, QStringLiteral("ruim"));
        Equipamento defaults;
        QVERIFY(defaults.LoadTemplate(templ, true));
        // The values shown are the template's defaults.
        QCOMPARE(dump(ruim), dump(defaults));
        // Opening a damaged device does not count as a change to the project.
        QVERIFY(!back->HaEquipsModificados());
        // The warning lists the network and the device by name, with the address as "0x02" and the
        // reason.
        QCOMPARE(
            ProjectFile::AvisoDanificados(*back),
            "Os dados guardados destes equipamentos estão danificados. Eles foram abertos com os valores "
            "padrão do modelo e só poderão ser escritos depois de lidos do equipamento:\nRede 'Primeira': "
            "Equipamento '" +
                ruim.nome_equip + "', endereço: 0x02: " + ruim.MotivoDanificado());
        // A project built in memory has no damaged devices, so its warning is empty.
        QCOMPARE(ProjectFile::AvisoDanificados(p), QString());

        // Its defaults never pass for its values: no block comes out of it.
        QCOMPARE(errorOf([&] { ruim.EncodeData(); }), Equipamento::MsgDanificado);
        QVERIFY(Equipamento::MsgEscritaDanificado.startsWith("Dados do equipamento danificados: leia"));
        // Saved, it writes the stored text back unchanged, and opens damaged again.
        const QString again = tmp.filePath("danificado2.pjc");
        ProjectFile::Save(again, *back);
        // The whole saved file equals the edited bytes, damaged block included.
        QCOMPARE(readAll(again), bytes);
        QVERIFY(ProjectFile::Load(again, nullptr)->At(0)->equips.At(1)->Danificado());

        // A copy onto it from a sound device of its model clears the state.
        Equipamento fonte;
        QVERIFY(fonte.LoadTemplate(templ, true));
        QVERIFY(fonte.SetDataText(raw ? fixtureHex("fc10_v1.hex") : fixtureHex("cc400_v3.hex")));
        // Copying from a sound device of the same template returns true and replaces both the
        // values and the stored block.
        QVERIFY(Equipamento::CopyData(fonte, ruim));
        QVERIFY(!ruim.Danificado());
        QCOMPARE(dump(ruim), dump(fonte));
        QCOMPARE(ruim.GetDataText(), fonte.GetDataText());
    }

    // A save that cannot be committed leaves what was there and no temporary file.
    void saveNotCommitted_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("pathIsDirectory") << true;
        QTest::newRow("readOnlyFolder") << false;
    }
    void saveNotCommitted()
    {
        QFETCH(bool, directory);
        QTemporaryDir pasta;
        const QString path = pasta.filePath("projeto.pjc");
        if (directory) {
            // A directory at the project path makes the final rename impossible.
            QVERIFY(QDir(pasta.path()).mkdir("projeto.pjc"));
        } else {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("antigo") == 6);
            old.close();
            // Read and execute only for the owner: no file can be created in the folder.
            QVERIFY(QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(pasta.filePath("probe"));
            // If a file can still be created (for instance when running as root), the row cannot
            // test anything: permissions are restored and the row is skipped.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("the folder stays writable for this user");
            }
        }
        Projeto p;
        rede(p, "Rede").equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 1, "x"));
        try {
            ProjectFile::Save(path, p);
            QFAIL("saved");
        } catch (const UserError &e) {
            QVERIFY2(e.message().startsWith("Erro ao salvar projeto!\n"), qPrintable(e.message()));
        }
        // Restores write permission before checking, so that the listing works and QTemporaryDir
        // can remove the folder.
        QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (directory)
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readAll(path), QByteArray("antigo"));
        // Only the original entry is left: the failed save left no temporary file.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"projeto.pjc"});
    }

    // A full disk during the save: whether the bytes fit the save file's buffer or not, the
    // save fails and the old project stays byte for byte.
    void saveOnFullDisk_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("limit");
        // A limit of 0 refuses even the first byte.
        QTest::newRow("underBufferNoRoom") << 6 << 0;
        QTest::newRow("underBuffer4KiB") << 6 << 4096;
        QTest::newRow("overBuffer4KiB") << 24 << 4096;
        QTest::newRow("overBuffer20KiB") << 24 << 20480;
    }
    void saveOnFullDisk()
    {
        QFETCH(int, devices);
        QFETCH(int, limit);
        QTemporaryDir pasta;
        const QString path = pasta.filePath("projeto.pjc");
        // The old project is copied into place, so the limit only affects the new save.
        const QString antigo = write("antigo.pjc", "<projeto antigo/>");
        QVERIFY(QFile::copy(antigo, path));
        Projeto p;
        Rede &r = rede(p, "Rede");
        for (int i = 0; i < devices; ++i)
            r.equips.Add(device("CC400_v3.eqp", fixtureHex("cc400_v3.hex"), i + 1, "x"));
        const qsizetype size = ProjectFile::ToBytes(p).size();
        // The project must be larger than the limit so that it cannot fit, and 6 devices must stay
        // under 16384 bytes while 24 go over.
        QVERIFY2(size > limit && (devices > 6) == (size > 16384), qPrintable(QString::number(size)));
        // Runs the save with writes capped at limit bytes and returns either "saved" or the error
        // message.
        const QByteArray got = TavixTest::withFileSizeLimit(rlim_t(limit), [&] {
            try {
                ProjectFile::Save(path, p);
                return QByteArray("saved");
            } catch (const UserError &e) {
                return e.message().toUtf8();
            }
        });
        QVERIFY2(got.startsWith("Erro ao salvar projeto!\n"), got.constData());
        // The old file is still there byte for byte.
        QCOMPARE(readAll(path), QByteArray("<projeto antigo/>"));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"projeto.pjc"});
    }

    // With the plug-in loaded every network gets its interface.
    void loadWithPlugin()
    {
        QDir(programa.path()).mkdir("Interfaces");
        const QString lib = programa.filePath("Interfaces/libsimulador.so");
        // The copy is skipped when the library is already there from an earlier call within the
        // same program folder.
        QVERIFY(QFile::exists(lib) || QFile::copy(SIMULADOR_PATH, lib));
        PluginRegistry registry;
        // The registry loads the plugins from the program folder's Interfaces directory.
        registry.LoadPlugins();
        const QString fc = "nome=\"FC\" end_string=\"5\" end=\"5\" id=\"410\" v_dados=\"1\" configs=\"";
        const QString path = write("plugin.pjc", umEquip(fc + fixtureHex("fc10_v1.hex") + "\""));
        const auto p =
            ProjectFile::Load(path, [&](const QString &dll) { return registry.CreateInterfaceFor(dll); });
        QCOMPARE(p->Count(), 1);
        // Loading creates an interface for the network but does not connect it.
        QVERIFY(p->At(0)->comm);
        QVERIFY(!p->At(0)->comm->isConnected());
        QCOMPARE(p->At(0)->equips.Count(), 1u);
    }

    void enderecoExiste()
    {
        Projeto p;
        Rede &r = rede(p, "Rede");
        r.equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), 5, ""));
        // A device without an address, whose end is -1.
        r.equips.Add(device("FC10_v1.eqp", fixtureHex("fc10_v1.hex"), -1, ""));
        QVERIFY(Projeto::EnderecoExiste(r, 5));
        QVERIFY(!Projeto::EnderecoExiste(r, 6));
        // -1 never counts as an existing address, even though a device holds it.
        QVERIFY(!Projeto::EnderecoExiste(r, -1));
        // Devices that were added but never edited do not make the project modified.
        QVERIFY(!p.HaEquipsModificados());
        p.Remove(0);
        QCOMPARE(p.Count(), 0);
        // After removing the only network, At(0) returns null.
        QVERIFY(!p.At(0));
    }
};

TAVIX_TEST_MAIN(TestProjectFile, "pt_BR")
#include "tst_projectfile.moc"
