/*
 * Feeds malformed, oversized, truncated and corrupted input to the template, project, update
 * index, INI, hex text and data block readers through data-driven rows. A private program folder
 * with two sample templates is prepared first and set as both the program and the data folder, so
 * devices built by template name in every test find them. Files under test are written into a
 * second temporary folder by write(), and each row replaces the previous file. xmlRows supplies
 * the malformed XML rows shared by the three XML readers, and each reader's data function adds
 * rows of its own.
 */
#include "TestMain.h"

#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/UserError.h"
#include "common/XmlPrescan.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"
#include "update/TemplatesThread.h"
#include "update/UpdateXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

// Hostile input, one table per reader: each file or text is refused with its reason (or, for a
// stored block, leaves the device damaged with it), and nothing already loaded changes.
class TestEntradaHostil : public QObject
{
    Q_OBJECT

    QTemporaryDir programa;
    // Files are written here. The same names are reused across rows, and each write replaces the
    // old content.
    QTemporaryDir tmp;

    // Stops the whole run if the file cannot be opened or is not fully written, and returns its
    // full path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write");
        return f.fileName();
    }
    static QByteArray sample(const QString &name)
    {
        QFile f(QFINDTESTDATA("../../data/Equipamentos/" + name));
        if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
        return f.readAll();
    }
    // One tab-separated line per row (group, description, value), so two devices compare as a
    // whole.
    static QStringList dump(const Equipamento &d)
    {
        QStringList lines;
        for (const auto &l : DeviceText::linhas(d))
            lines << l.grupo + '\t' + l.descricao + '\t' + DeviceText::valueText(*l.var);
        return lines;
    }
    // 65 levels is one past the 64 the refusal message names.
    static QByteArray nested(int depth)
    {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    }
    static QByteArray laughs()
    {
        // Each entity l(i) is ten references to l(i-1), so &l9; would expand to 10^9 copies of
        // "ha", which is 2·10^9 bytes.
        QByteArray dtd = "<!DOCTYPE e [<!ENTITY l0 'ha'>";
        for (int i = 1; i < 10; ++i)
            dtd += "<!ENTITY l" + QByteArray::number(i) + " '" +
                   QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
        return dtd + "]>";
    }
    // The raw sample with one of its root attributes replaced.
    static QByteArray withRootAttr(const QByteArray &name, const QByteArray &value)
    {
        QByteArray x = sample("FC10_v1.eqp");
        // For id_equip, at points at the space, and at + 8 + 3 is the first character of the old
        // value. The value runs up to the next quote, which is kept.
        const qsizetype at = x.indexOf(QByteArray(" " + name + "=\""));
        const qsizetype end = x.indexOf('"', at + name.size() + 3);
        return x.left(at + name.size() + 3) + value + x.mid(end);
    }

    // Rows every XML reader refuses, with a piece of the reason.
    static void xmlRows(const QByteArray &valid)
    {
        // The DOCTYPE replaces everything before the first '<' found from offset 2, which is the
        // leading declaration when the document starts with one.
        QTest::newRow("dtd") << QByteArray("<!DOCTYPE e SYSTEM 'file:///etc/passwd'>") +
                                    valid.mid(valid.indexOf('<', 2))
                             << "DTD";
        QTest::newRow("laughs") << laughs() + "<e a='&l9;'/>"
                                << "DTD";
        QTest::newRow("depth65") << nested(65) << "64 níveis";
        QTest::newRow("depth100000") << nested(100000) << "64 níveis";
        // 0xC3 must be followed by a continuation byte, and '(' is not one.
        QTest::newRow("invalidUtf8") << QByteArray("<?xml version='1.0' encoding='UTF-8'?><e a='\xC3\x28'/>")
                                     << "XML";
        // The length of 12 keeps the leading NULs, which a plain C string would cut off.
        QTest::newRow("notXml") << QByteArray("\x00\x01\x02 binário", 12) << "XML";
        QTest::newRow("empty") << QByteArray() << "XML";
        for (const double f : {0.05, 0.3, 0.5, 0.77, 2.0}) {
            // A factor above 1 cuts three bytes before the end. The row is named by the cut
            // offset, so every row name stays distinct.
            const qsizetype at = f > 1 ? valid.size() - 3 : qsizetype(double(valid.size()) * f);
            QTest::newRow(qPrintable(QStringLiteral("cutAt%1").arg(at))) << valid.left(at) << "XML";
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The two samples are copied into an Equipamentos folder under the program folder.
        QVERIFY(programa.isValid() && tmp.isValid());
        QDir(programa.path()).mkdir("Equipamentos");
        for (const QString name : {"FC10_v1.eqp", "CC400_v3.eqp"})
            QVERIFY(QFile::copy(QFINDTESTDATA("../../data/Equipamentos/" + name),
                                programa.filePath("Equipamentos/" + name)));
        Folders::setProgramDir(programa.path());
        Folders::setDataDir(programa.path());
        // 410 with data version 1 is the pair the valid project row below uses. The template list
        // must see it before any test runs.
        QVERIFY(ListaTemplatesGlobal::Instance()->Find(410, 1));
    }
    void cleanupTestCase() { ListaTemplatesGlobal::Destroy(); }

    void templateFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        xmlRows(sample("FC10_v1.eqp"));
        // The root tags on top of TemplateMaxBytes spaces put the file just past the cap.
        QTest::newRow("overCap") << QByteArray("<e>") + QByteArray(XmlPrescan::TemplateMaxBytes, ' ') + "</e>"
                                 << "grande demais";
        // 4294967296 is 2^32, one past the largest 32-bit value.
        QTest::newRow("idPast32Bits")
            << withRootAttr("id_equip", "4294967296") << "Atributo 'id_equip' inválido";
        QTest::newRow("idNegative") << withRootAttr("id_equip", "-1") << "Atributo 'id_equip' inválido";
        QTest::newRow("idNotNumber") << withRootAttr("v_dados", "1e3") << "Atributo 'v_dados' inválido";
        QTest::newRow("blockPastCap") << withRootAttr("tam_bloco", "4294967295") << "tam_bloco";
    }
    void templateFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // A device is first loaded from a good template, so a refused load can be checked to leave
        // its name, id 1400 and data version 3 as they were.
        Equipamento device(QStringLiteral("CC400_v3.eqp"));
        QVERIFY(device.LoadError().isEmpty());
        const QString nome = device.nome_equip;
        QVERIFY(!device.LoadTemplate(write("hostil.eqp", bytes), true));
        QVERIFY2(device.LoadError().contains(reason), qPrintable(device.LoadError()));
        QCOMPARE(device.nome_equip, nome);
        QCOMPARE(device.id_equip, 1400u);
        QCOMPARE(device.v_dados, 3u);
    }

    void projectFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // One network holding one device of the FC10 template, with a short data block.
        const QByteArray valid =
            "<?xml version=\"1.0\"?>\n<projeto><redes><rede desc=\"d\" nome=\"R\" dll=\"x\" "
            "configs=\"\"><equips><equip nome=\"E\" end_string=\"\" end=\"1\" local=\"\" "
            "id=\"410\" v_dados=\"1\" tam_bloco=\"128\" configs=\"00\"/></equips></rede>"
            "</redes></projeto>\n";
        xmlRows(valid);
        QTest::newRow("addressPast32Bits") << QByteArray(valid).replace("end=\"1\"", "end=\"4294967296\"")
                                           << "o atributo 'end' não é um número válido";
        QTest::newRow("idNotNumber") << QByteArray(valid).replace("id=\"410\"", "id=\"0x19A\"")
                                     << "o atributo 'id' não é um número válido";
        // No copied template has id 411.
        QTest::newRow("noTemplate") << QByteArray(valid).replace("id=\"410\"", "id=\"411\"")
                                    << "não possui template";
    }
    void projectFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = write("hostil.pjc", bytes);
        // A refused project throws ProjectLoadError, and the reason may be in the message or the
        // detail.
        try {
            ProjectFile::Load(path, nullptr);
            QFAIL("loaded");
        } catch (const ProjectLoadError &e) {
            const QString all = e.message() + QLatin1Char('\n') + e.detail();
            QVERIFY2(all.contains(reason), qPrintable(all));
        }
    }

    // A stored block that cannot be taken leaves that device damaged, with the reason, and the
    // rest of the project as stored.
    void projectBlock_data()
    {
        QTest::addColumn<QString>("configs");
        QTest::addColumn<QString>("reason");
        Equipamento model(QStringLiteral("CC400_v3.eqp"));
        // The good data text of a fresh device. Position 60 becomes '1' if it holds '0', and '0'
        // otherwise, which changes one hex digit.
        const QString good = model.GetDataText();
        QString flipped = good;
        flipped[60] = flipped[60] == u'0' ? u'1' : u'0';
        QTest::newRow("flippedBit") << flipped << Equipamento::MsgBlocoChecksum;
        QTest::newRow("odd") << good.left(good.size() - 1) << "número ímpar";
        QTest::newRow("notHex") << QString(good).replace(4, 1, u'g') << "não é hexadecimal";
        // U+0661 is a digit in Unicode but not an ASCII hex character.
        QTest::newRow("nonAsciiDigit") << QString(good).replace(4, 1, QChar(0x0661)) << "não é hexadecimal";
        // The first byte of the block is replaced by 00.
        QTest::newRow("noMarker") << QStringLiteral("00") + good.mid(2) << Equipamento::MsgBlocoMarcador;
        QTest::newRow("empty") << QString() << Equipamento::MsgBlocoVazio;
    }
    void projectBlock()
    {
        QFETCH(QString, configs);
        QFETCH(QString, reason);
        Equipamento model(QStringLiteral("CC400_v3.eqp"));
        const QString good = model.GetDataText();
        // Two devices of the same template: the first holds the good block and the second the
        // row's, to show that damage stays with one device.
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\n<projeto><redes><rede desc=\"d\" nome=\"R\" dll=\"x\" "
            "configs=\"\"><equips><equip nome=\"E\" end_string=\"\" end=\"1\" local=\"\" "
            "id=\"1400\" v_dados=\"3\" tam_bloco=\"0\" configs=\"" +
            good.toLatin1() +
            "\"/><equip nome=\"E\" end_string=\"\" end=\"2\" local=\"\" "
            "id=\"1400\" v_dados=\"3\" tam_bloco=\"0\" configs=\"" +
            configs.toUtf8() + "\"/></equips></rede></redes></projeto>\n";
        const auto projeto = ProjectFile::Load(write("bloco.pjc", xml), nullptr);
        const ListaEquips &equips = projeto->At(0)->equips;
        QVERIFY(!equips.At(0)->Danificado());
        QCOMPARE(equips.At(0)->GetDataText(), good);
        QVERIFY(equips.At(1)->Danificado());
        QVERIFY2(equips.At(1)->MotivoDanificado().contains(reason),
                 qPrintable(equips.At(1)->MotivoDanificado()));
        // A damaged device keeps its stored text exactly as read, so it is not lost on a later
        // save.
        QCOMPARE(equips.At(1)->DadosGuardados(), configs);
    }

    void updateIndex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray valid =
            "<?xml version='1.0'?>\n<templates><template arquivo='a.eqp'/></templates>\n";
        xmlRows(valid);
        QTest::newRow("overCap") << QByteArray("<e>") + QByteArray(TemplatesThread::IndexMaxSize, ' ') +
                                        "</e>"
                                 << "grande demais";
    }
    void updateIndex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QDomDocument doc;
        // The parser returns a reason when it refuses and nothing when it accepts.
        const auto refused =
            TemplatesUpdate::parseXml(bytes, TemplatesThread::IndexMaxSize, "indice.xml", doc);
        QVERIFY(refused);
        // Broken XML may instead be reported as having no root element, which also counts for the
        // XML rows.
        QVERIFY2(refused->contains(reason) || (reason == "XML" && refused->contains("raiz")),
                 qPrintable(*refused));
        // The same bytes must not be taken as a template either.
        QVERIFY(!TemplatesUpdate::isTemplate(bytes, "modelo.eqp"));
    }

    void iniFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("value"); // what [s] k reads after the load
        QTest::newRow("overCap") << QByteArray("[s]\nk=novo\n") + QByteArray(IniFile::MaxBytes, ';') << true
                                 << QString(); // refused: the object is empty, never half read
        // Invalid UTF-8 is kept as one character per byte: C3 becomes Ã, 28 becomes '(' and FF
        // becomes ÿ.
        QTest::newRow("invalidUtf8") << QByteArray("[s]\nk=\xC3\x28\xFF\n") << false
                                     << QStringLiteral("\u00C3(\u00FF");
        // The length of 10 keeps the NUL, which must stay inside the value.
        QTest::newRow("nul") << QByteArray("[s]\nk=a\0b\n", 10) << false << QStringLiteral("a\u0000b");
        // A key outside any section is not read as [s] k, and a dangling '[' at the end does not
        // make the load fail.
        QTest::newRow("noSection") << QByteArray("k=solto\n[") << false << QString();
        QTest::newRow("bomOnly") << QByteArray("\xEF\xBB\xBF") << false << QString();
    }
    void iniFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QFETCH(QString, value);
        IniFile ini;
        // A good file is loaded first, so each row shows what the hostile load does to values
        // already held.
        QVERIFY(ini.load(write("antigo.ini", "[s]\nk=antigo\n")));
        QString error;
        QCOMPARE(ini.load(write("hostil.ini", bytes), &error), !refused);
        QCOMPARE(ini.value("s", "k", QString()), value);
        if (refused) QVERIFY2(error.contains("limite"), qPrintable(error));
    }

    void hexText_data()
    {
        QTest::addColumn<QString>("text");
        // Odd length, a non-hex letter, a space, a full-width digit, NULs and a surrogate pair:
        // each must be refused.
        QTest::newRow("odd") << "0A1";
        QTest::newRow("letter") << "0G";
        QTest::newRow("space") << "0A 0B";
        QTest::newRow("fullWidthDigit") << QStringLiteral("0\uFF11");
        QTest::newRow("nul") << QString(QChar(0)) + QChar(0);
        QTest::newRow("surrogate") << QString(QChar(0xD800)) + QChar(0xDC00);
    }
    void hexText()
    {
        QFETCH(QString, text);
        VxBuffer buf;
        // A refused text leaves the buffer empty, and the device reports its hex text message.
        QVERIFY(!buf.FromHexStrict(text));
        QCOMPARE(buf.GetSize(), 0u);
        Equipamento device(QStringLiteral("FC10_v1.eqp"));
        QString reason;
        QVERIFY(!device.SetDataText(text, &reason));
        QCOMPARE(reason, Equipamento::MsgTextoHexadecimal);
    }

    // Both block forms, decoded into a device that holds values: a refused block gives the
    // defaults (never a mix), an accepted one its own values.
    void blocks_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("reason"); // empty: accepted
        Equipamento raw(QStringLiteral("FC10_v1.eqp"));
        // The FC10 template stores its data as a raw block, and CC400 below uses the marked form.
        const QByteArray rawBlock = QByteArray::fromHex(raw.GetDataText().toLatin1());
        QTest::newRow("rawShort") << "FC10_v1.eqp" << rawBlock.left(10) << "overflow";
        QTest::newRow("rawEmpty") << "FC10_v1.eqp" << QByteArray() << "overflow";

        Equipamento vx(QStringLiteral("CC400_v3.eqp"));
        const QByteArray vxBlock = QByteArray::fromHex(vx.GetDataText().toLatin1());
        QByteArray flipped = vxBlock;
        // Bit 2 of byte 30 is flipped, so the checksum no longer matches.
        flipped[30] = char(flipped[30] ^ 0x04);
        QTest::newRow("vxFlippedBit") << "CC400_v3.eqp" << flipped << Equipamento::MsgBlocoChecksum;
        // Dropping the first byte breaks the start marker.
        QTest::newRow("vxNoMarker") << "CC400_v3.eqp" << vxBlock.mid(1) << Equipamento::MsgBlocoMarcador;
        QTest::newRow("vxEmpty") << "CC400_v3.eqp" << QByteArray() << Equipamento::MsgBlocoVazio;
        // Five bytes end inside the start marker.
        QTest::newRow("vxCutMarker") << "CC400_v3.eqp" << vxBlock.left(5) << "overflow";

        // Sound checksums around entries that run past the end of the block.
        auto sealed = [](QByteArray body) -> QByteArray {
            body = "__VXCONFIGS_START" + QByteArray(1, '\0') + body;
            uint16_t crc = Equipamento::BlockChecksum(reinterpret_cast<const uint8_t *>(body.constData()),
                                                      uint32_t(body.size()), 0xFFFF);
            return body + char(crc & 0xFF) + char(crc >> 8);
        };
        QTest::newRow("vxEntryPastEnd") << "CC400_v3.eqp"
                                        << sealed(QByteArray("nome\0\xC8"
                                                             "ab",
                                                             8))
                                        << "overflow";
        QTest::newRow("vxLongLengthPastEnd")
            << "CC400_v3.eqp" << sealed(QByteArray("nome\0\xFF\xFF\xFF", 8)) << "overflow";
        QTest::newRow("vxNoEndMarker")
            << "CC400_v3.eqp" << sealed(QByteArray("x\0\x01\x05", 4)) << "overflow";
        // 30 MB of tiny entries no variable asks for, then the end marker: decoded as a block
        // holding none of the variables' entries.
        // Names of five base-32 digits, each with a zero length: 7 bytes an entry.
        QByteArray tiny(30 * 1024 * 1024, Qt::Uninitialized);
        char *out = tiny.data();
        // Entry i is named by its five base-32 digits, lowest first. For example, i = 33 gives
        // "11000". 30 MB holds 4493897 whole entries, fewer than 32^5, so every name is different.
        for (qsizetype at = 0, i = 0; at + 7 <= tiny.size(); at += 7, ++i) {
            for (int d = 0; d < 5; ++d)
                out[at + d] = "0123456789abcdefghijklmnopqrstuv"[(i >> (5 * d)) & 31];
            out[at + 5] = out[at + 6] = '\0';
        }
        // Drops the one byte left over from the 7-byte steps.
        tiny.truncate(tiny.size() / 7 * 7);
        QTest::newRow("vxTinyEntries30MB") << "CC400_v3.eqp" << sealed(tiny + "__VXCONFIGS_END" + '\0') << "";
    }
    void blocks()
    {
        QFETCH(QString, templ);
        QFETCH(QByteArray, block);
        QFETCH(QString, reason);
        Equipamento device(templ);
        Equipamento defaults(templ);
        // For an accepted row, the reference is a device given a block of only the two markers and
        // its checksum, not its plain defaults.
        if (reason.isEmpty()) { // a block without the entries: what a block of only its markers gives
            QByteArray bare = QByteArray("__VXCONFIGS_START") + '\0' + "__VXCONFIGS_END" + '\0';
            const uint16_t crc = Equipamento::BlockChecksum(
                reinterpret_cast<const uint8_t *>(bare.constData()), uint32_t(bare.size()), 0xFFFF);
            bare += char(crc & 0xFF);
            bare += char(crc >> 8);
            QVERIFY(defaults.SetDataText(QString::fromLatin1(bare.toHex())));
        }
        const QStringList expected = dump(defaults);
        // Values that differ from the defaults, so that a partial decode would show.
        for (const auto &l : DeviceText::linhas(device))
            l.var->Increment(1);
        const uint32_t n = uint32_t(block.size());
        // At least one byte is allocated, so the empty rows still get a pointer.
        auto *bytes = new uint8_t[n ? n : 1];
        memcpy(bytes, block.constData(), n);
        VxBuffer buf(bytes, n);
        QString why;
        // Some blocks are refused with a return of false and a reason, while others throw
        // UserError.
        try {
            const bool taken = device.DecodeData(buf, &why);
            QCOMPARE(taken, reason.isEmpty());
        } catch (const UserError &e) {
            why = e.message();
            device.LoadDefaults(); // as the loader does with a device it marks damaged
        }
        // An empty reason is contained in any text, so accepted rows pass here and are checked by
        // the return value above.
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(dump(device), expected);
    }
};

TAVIX_TEST_MAIN(TestEntradaHostil, "pt_BR")
#include "tst_entradahostil.moc"
