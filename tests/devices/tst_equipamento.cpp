/*
 * Tests how Equipamento loads templates from files. Each slot writes its fixture XML with write()
 * into one temporary folder, or uses the sample files under data/Equipamentos. It loads the file
 * into a fresh device and checks the result, the LoadError() text and what the device holds
 * afterwards. raw() and vx() build the smallest header of each mode around a single group 'G', so
 * each data row only supplies the variables or attribute changes it needs. The bulk tests open a
 * TemplateCache::Scope and compare DeviceDump::dump of the devices loaded inside it against
 * devices loaded before the scope existed.
 */
#include "DeviceDump.h"
#include "TestMain.h"
#include "common/Folders.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/TemplateCache.h"
#include "model/VarLista.h"
#include "model/VarNumeric.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

// Template loading: the samples, all-or-nothing failure with its reason, and the refusals.
class TestEquipamento : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &xml)
    {
        // Truncate is required because data-driven rows reuse one file name ("falha.eqp",
        // "recusa.eqp", "limite.eqp") and bulkSeesChangedTemplate rewrites "muda.eqp"; a shorter
        // new fixture must not keep the tail of the old one. A write failure aborts the whole run
        // with qFatal, so it is never read as a failed check.
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(xml);
        return path;
    }

    // extraRoot is pasted inside the root tag right after tam_bloco, so it must begin with a
    // space. The checksum <var> takes offset 0 with storage_size 2, which means bytes 0 and 1; the
    // variables in the rows therefore start at offset 2. With tam 16 the last usable byte is 15.
    // For example, raw("", {}, 1) makes a 1-byte block that the 2-byte checksum overruns.
    static QByteArray raw(const QByteArray &vars, const QByteArray &extraRoot = {}, int tam = 16)
    {
        return "<equip nome_equip='T' id_equip='7' firmware='1.0' v_dados='2' tam_bloco='" +
               QByteArray::number(tam) + "'" + extraRoot +
               "><var offset='0' storage_size='2' byte_order='LSB'/><grupos><g descricao='G'>" + vars +
               "</g></grupos></equip>";
    }
    // This variant has no checksum <var> and uses tam_bloco='0'. Its variables need a tag: the
    // emptyTag refusal shows this, and only separador is exempt.
    static QByteArray vx(const QByteArray &vars)
    {
        return "<equip nome_equip='T' id_equip='7' firmware='1.0' v_dados='2' tam_bloco='0' "
               "modo_template='vxconfigs'><grupos><g descricao='G'>" +
               vars + "</g></grupos></equip>";
    }

    // Every variable of a device, struct members after their struct.
    static std::vector<Var::Variavel *> allVars(const Equipamento &e)
    {
        std::vector<Var::Variavel *> out;
        // A std::function is used because a lambda cannot name itself for the recursion. The walk
        // is depth-first and in document order, so two devices built from one template give lists
        // whose entries match index by index; bulkCopies relies on that pairing.
        std::function<void(Var::Variavel &)> add = [&](Var::Variavel &v) {
            out.push_back(&v);
            if (auto *s = dynamic_cast<Var::VarStruct *>(&v))
                for (uint32_t i = 0; i < s->Count(); ++i)
                    add(s->At(i));
        };
        // The loop is bounded by GetGroupCount because GetGroup throws std::out_of_range past the
        // end, as header() checks.
        for (uint32_t g = 0; g < e.GetGroupCount(); ++g)
            for (const auto &v : e.GetGroup(g).vars)
                add(*v);
        return out;
    }

private Q_SLOTS:
    // An invalid temporary folder would make every write() call hit qFatal, so it is checked once
    // here.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void samplesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("grupos");
        QTest::newRow("raw") << "FC10_v1.eqp"
                             << "raw" << 5;
        QTest::newRow("vxconfigs") << "CC400_v3.eqp"
                                   << "vxconfigs" << 6;
        QTest::newRow("vxconfigs v4") << "CC400_v4.eqp"
                                      << "vxconfigs" << 6;
    }
    void samplesLoad()
    {
        QFETCH(QString, file);
        QFETCH(QString, modo);
        QFETCH(int, grupos);
        // QFINDTESTDATA returns an empty string when the sample is not found; the next line turns
        // that into a clear failure instead of a confusing load error.
        const QString path = QFINDTESTDATA("../../data/Equipamentos/" + file);
        QVERIFY(!path.isEmpty());
        Equipamento e;
        QVERIFY2(e.LoadTemplate(path, true), qPrintable(e.LoadError()));
        QCOMPARE(e.modo_template, modo);
        QCOMPARE(int(e.GetGroupCount()), grupos);
        // A successful load must leave no error text behind.
        QVERIFY(e.LoadError().isEmpty());
    }

    // The samples are what template authors learn from: the raw one holds every value type,
    // those with a byte order in both; the vxconfigs one every type.
    void samplesCoverEveryType()
    {
        // Collects each distinct tipo found in the tree under <grupos>, struct members included,
        // because walk descends before it reads the element. An unreadable or malformed file
        // yields an empty set, which then fails the comparison. A missing storage_size counts as
        // "4", so that element counts as multi-byte. Any byte_order other than "LSB" is recorded
        // as MSB. For example, <x tipo='ip' byte_order='MSB'/> adds "ip:MSB".
        const auto tipos = [](const QString &file, QSet<QString> *multiByte) {
            QFile f(file);
            QDomDocument doc;
            QSet<QString> seen;
            if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) return seen;
            std::function<void(const QDomElement &)> walk = [&](const QDomElement &parent) {
                for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                    walk(e);
                    if (!e.hasAttribute("tipo")) continue;
                    const QString tipo = e.attribute("tipo");
                    seen.insert(tipo);
                    if (multiByte && e.hasAttribute("byte_order") && e.attribute("storage_size", "4") != "1")
                        multiByte->insert(tipo + ':' + (e.attribute("byte_order") == "LSB" ? "LSB" : "MSB"));
                }
            };
            // Starting at <grupos> leaves out the checksum <var> and the <listas> items, which are
            // not part of the variable types being counted.
            walk(doc.documentElement().firstChildElement("grupos"));
            return seen;
        };
        const QSet<QString> single{"unsigned", "signed", "float",     "string", "senha", "separador",
                                   "date",     "time",   "bitstring", "lista",  "ip",    "bacnetobject"};
        QSet<QString> orders;
        QCOMPARE(tipos(QFINDTESTDATA("../../data/Equipamentos/FC10_v1.eqp"), &orders), single);
        QSet<QString> bothOrders;
        // string, separador, date and time are left out here. Because the comparison is exact, the
        // raw sample must have none of these with a byte_order on a multi-byte element.
        for (const char *t :
             {"unsigned", "signed", "float", "senha", "bitstring", "lista", "ip", "bacnetobject"})
            bothOrders << QString(t) + ":LSB" << QString(t) + ":MSB";
        QCOMPARE(orders, bothOrders);
        // proghoraria and struct appear only in the vxconfigs sample; structInRaw below shows that
        // raw templates refuse struct.
        const QSet<QString> every = single + QSet<QString>{"proghoraria", "struct"};
        QCOMPARE(tipos(QFINDTESTDATA("../../data/Equipamentos/CC400_v3.eqp"), nullptr), every);
    }

    void header()
    {
        Equipamento e;
        // This is the raw sample, so checksumVar must be set. FindList looks a list up by its id,
        // not by its position, and At(3) is the fourth item of that list.
        QVERIFY(e.LoadTemplate(QFINDTESTDATA("../../data/Equipamentos/FC10_v1.eqp"), true));
        QCOMPARE(e.nome_equip, QStringLiteral("Controlador de Fancoil FC-10"));
        QCOMPARE(e.id_equip, 410u);
        QCOMPARE(e.v_dados, 1u);
        QCOMPARE(e.tam_bloco, 128u);
        QVERIFY(e.checksumVar);
        QCOMPARE(int(e.lists.size()), 5);
        QCOMPARE(e.FindList(2)->At(3).descricao, QStringLiteral("Alta"));
        QCOMPARE(e.GetGroup(1).descricao, QStringLiteral("Operação"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, e.GetGroup(e.GetGroupCount()));
    }

    void bareNameFromTemplateFolders()
    {
        QTemporaryDir program, data;
        // The copy goes only into the program folder, and the data folder's Equipamentos stays
        // empty. The bare name "x.eqp" must therefore be resolved through the folders and found in
        // the program one.
        QVERIFY(QDir(program.path()).mkpath("Equipamentos") && QDir(data.path()).mkpath("Equipamentos"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../data/Equipamentos/FC10_v1.eqp"),
                            program.filePath("Equipamentos/x.eqp")));
        Folders::setProgramDir(program.path());
        Folders::setDataDir(data.path());
        Equipamento e(QStringLiteral("x.eqp"));
        // Both folders are global, so they are reset right after construction and before any
        // check. A failing QVERIFY returns early and would otherwise leave them set for later
        // tests.
        Folders::setProgramDir(QString());
        Folders::setDataDir(QString());
        QVERIFY2(e.LoadError().isEmpty(), qPrintable(e.LoadError()));
        QCOMPARE(e.id_equip, 410u);
    }

    void emptyAndAddress()
    {
        Equipamento e;
        // A new device has no address (end is -1), reports its last operation as ok and is
        // unmodified. SetAddress(0) shows that 0 counts as an address, while -1 clears it.
        QCOMPARE(e.end, -1);
        QVERIFY(!e.hasAddress && e.lastOperationOk && !e.modified);
        QCOMPARE(e.GetGroupCount(), 0u);
        e.SetAddress(0);
        QVERIFY(e.hasAddress);
        e.SetAddress(-1);
        QVERIFY(!e.hasAddress);
    }

    void skipsUnknownTipoAndNonElements()
    {
        // Of the elements a, b, c and s, only b is dropped; the comment and text nodes are ignored
        // both at group level and inside the struct. That leaves A, C and S, and vars[1] being "C"
        // shows that tipo='UNSIGNED' was accepted.
        const QString path =
            write("skip.eqp", vx("<a tipo='unsigned' tag='a' descricao='A' storage_size='1'/>"
                                 "<!-- comentário -->texto"
                                 "<b tipo='lista_id' tag='b' descricao='B'/>"
                                 "<c tipo='UNSIGNED' tag='c' descricao='C' storage_size='1'/>"
                                 "<s tipo='struct' tag='s' descricao='S' size='2'>"
                                 "<!-- dentro -->x<m tipo='unsigned' descricao='M' "
                                 "storage_size='1' offset='1'/></s>"));
        Equipamento e;
        QVERIFY2(e.LoadTemplate(path, true), qPrintable(e.LoadError()));
        const auto &vars = e.GetGroup(0).vars;
        QCOMPARE(int(vars.size()), 3);
        QCOMPARE(vars[1]->GetDescricao(), QStringLiteral("C"));
        // DeviceText gives three lines. The last one names the struct member as "S / M", joining
        // the struct's descricao and the member's with " / ".
        const auto linhas = DeviceText::linhas(e);
        QCOMPARE(int(linhas.size()), 3);
        QCOMPARE(linhas[2].descricao, QStringLiteral("S / M"));
    }

    void noListsNoGroups()
    {
        // The root element's name is not checked. A template with no <listas> and no <grupos>
        // still loads, with zero groups.
        const QString path = write("vazio.eqp", "<x nome_equip='V' id_equip='1' firmware='1' v_dados='1' "
                                                "tam_bloco='0' modo_template='vxconfigs'/>");
        Equipamento e;
        QVERIFY(e.LoadTemplate(path, true));
        QCOMPARE(e.GetGroupCount(), 0u);
    }

    // A failed load keeps nothing it built and names the file and the place.
    void failureReason_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        // Each reason is matched with contains(), so only the part after the file name is listed.
        // XML errors give a line and column, and attribute errors give the element and its line.
        QTest::newRow("notWellFormed") << QByteArray("<equip nome_equip='T'>\n<grupos>\n</equip>")
                                       << "(linha 3, coluna 8): XML mal formado";
        QTest::newRow("dtd") << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE x [<!ENTITY a 'b'>]><x/>")
                             << "declaração DTD não é permitida";
        QTest::newRow("missingHeader")
            << QByteArray("<equip nome_equip='T' id_equip='7' firmware='1' v_dados='2'/>")
            << "<equip> (linha 1): Atributo 'tam_bloco' ausente";
        // The replace removes the valid v_dados, so only the bad one added through extraRoot stays
        // on the root.
        QTest::newRow("badNumber") << raw("", " v_dados='x'").replace("v_dados='2' ", "")
                                   << "<equip> (linha 1): Atributo 'v_dados' inválido: 'x'";
        QTest::newRow("groupWithoutDescricao")
            << raw("").replace("<g descricao='G'>", "<g>") << "<g> (linha 1): Atributo 'descricao' ausente";
        // An item without a valor inside a new <listas> block makes the whole load fail, even
        // though the groups are fine.
        QTest::newRow("itemWithoutValor")
            << raw("").replace("<grupos>", "<listas><l id='1'><i descricao='x'/></l></listas><grupos>")
            << "<i> (linha 1): Atributo 'valor' ausente";
        // A is valid and is built before B fails; the checks in failureReason make sure A is not
        // left in the device.
        QTest::newRow("variableAfterGood")
            << raw("<a tipo='unsigned' descricao='A' offset='2' storage_size='1'/>"
                   "<b tipo='unsigned' descricao='B' offset='3'/>")
            << "<b> (linha 1): Atributo 'storage_size' ausente";
    }
    void failureReason()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        const QString path = write("falha.eqp", xml);
        Equipamento e;
        // These values are set before loading. The header rows carry id_equip='7', and the checks
        // at the end show that a failed load does not leave those parsed values in the device.
        e.id_equip = 99;
        e.v_dados = 5;
        QVERIFY(!e.LoadTemplate(path, true));
        QVERIFY2(e.LoadError().contains(reason), qPrintable(e.LoadError()));
        // The error must include the full path that was passed in, so the message points to the
        // exact file.
        QVERIFY2(e.LoadError().contains(path), qPrintable(e.LoadError()));
        QCOMPARE(e.GetGroupCount(), 0u);
        QVERIFY(e.lists.empty());
        QVERIFY(!e.checksumVar);
        QCOMPARE(e.id_equip, 99u); // the caller's identification stays
        QCOMPARE(e.v_dados, 5u);
    }

    void missingFile()
    {
        Equipamento e;
        QVERIFY(!e.LoadTemplate(dir.filePath("nada.eqp"), true));
        QVERIFY2(e.LoadError().contains("não encontrado"), qPrintable(e.LoadError()));
    }

    // Templates whose blocks could not be written or read back intact.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        // The shared attribute prefix for a 1-byte unsigned variable; the rows add only descricao,
        // tag or offset.
        const QByteArray u = "tipo='unsigned' storage_size='1' ";
        QTest::newRow("rawWithoutVar")
            << QByteArray("<e nome_equip='T' id_equip='7' firmware='1' v_dados='2' tam_bloco='4'/>")
            << "sem o elemento <var> do checksum";
        QTest::newRow("modeInCapitals")
            << raw("", " modo_template='RAW'") << "modo_template 'RAW' desconhecido";
        QTest::newRow("unknownMode") << raw("", " modo_template='xml'") << "modo_template 'xml' desconhecido";
        QTest::newRow("emptyTag") << vx("<a " + u + "descricao='A'/>") << "variável 'A' sem tag";
        // 34 characters is one more than the tagN33 row in acceptedAtTheLimit, which loads with
        // 33.
        QTest::newRow("longTag") << vx("<a " + u + "descricao='A' tag='" + QByteArray(34, 'x') + "'/>")
                                 << "com mais de 33 caracteres";
        QTest::newRow("repeatedTag") << vx("<a " + u + "descricao='A' tag='t'/><b " + u +
                                           "descricao='B' tag='t'/>")
                                     << "variável 'B': tag 't' repetida";
        QTest::newRow("markerTag") << vx("<a " + u + "descricao='A' tag='__VXCONFIGS_END'/>")
                                   << "é reservada";
        // In the rows from structSize to stringLength only the named attribute is matched. For
        // scheduleLength, 13108 periods of 5 bytes each come to 65540 bytes.
        QTest::newRow("structSize") << vx("<s tipo='struct' tag='s' descricao='S' size='65536'/>")
                                    << "'size'";
        QTest::newRow("scheduleLength")
            << vx("<p tipo='proghoraria' tag='p' descricao='P' num_periodos='13108' ph_periodo_size='5'/>")
            << "num_periodos";
        QTest::newRow("stringLength")
            << vx("<s tipo='string' tag='s' descricao='S' max_size='65535' fixed='0' "
                  "default=''/>")
            << "65535";
        // With tam_bloco 16, offset 16 gives bytes 16 to 16, one past the last byte; the lastByte
        // row with offset 15 loads.
        QTest::newRow("rawBeyondBlock") << raw("<a " + u + "descricao='A' offset='16'/>")
                                        << "variável 'A' ocupa os bytes 16 a 16, além do tamanho do bloco";
        // A string with max_size 6 at offset 10 takes bytes 10 to 16, which is 7 bytes, so it uses
        // max_size + 1. With max_size 5 (stringFills) it ends at 15 and fits.
        QTest::newRow("rawStringBeyondBlock")
            << raw("<s tipo='string' descricao='S' offset='10' max_size='6' fixed='0' default=''/>")
            << "variável 'S' ocupa os bytes 10 a 16";
        QTest::newRow("checksumSize") << raw("").replace("storage_size='2'", "storage_size='1'")
                                      << "checksum: storage_size deve ser 2 ou 4";
        // The checksum's min and max must span 0 to 65535; narrowing either end, with max 255 or
        // min 1, is refused.
        QTest::newRow("checksumMax") << raw("").replace("byte_order='LSB'", "byte_order='LSB' max='255'")
                                     << "checksum: os limites devem admitir de 0 a 65535";
        QTest::newRow("checksumMin") << raw("").replace("byte_order='LSB'", "byte_order='LSB' min='1'")
                                     << "checksum: os limites devem admitir de 0 a 65535";
        QTest::newRow("checksumBeyondBlock") << raw("", {}, 1) << "ocupa os bytes 0 a 1";
        QTest::newRow("numBitsZero") << vx("<b tipo='bitstring' tag='b' descricao='B' storage_size='1' "
                                           "num_bits='0' default=''/>")
                                     << "num_bits";
        QTest::newRow("numBitsAbove32") << vx("<b tipo='bitstring' tag='b' descricao='B' storage_size='4' "
                                              "num_bits='33' default='" +
                                              QByteArray(33, '0') + "'/>")
                                        << "num_bits";
        QTest::newRow("shortPeriod") << vx("<p tipo='proghoraria' tag='p' descricao='P' num_periodos='2' "
                                           "ph_periodo_size='4'/>")
                                     << "ph_periodo_size";
        QTest::newRow("structInRaw") << raw("<s tipo='struct' descricao='S' offset='2' size='2'/>")
                                     << "struct só é aceita no modo 'vxconfigs'";
        // A struct of size 2 holds offsets 0 and 1, so a member at offset 2 falls outside its
        // record. In the next row, an inner struct at offset 2 with size 4 takes bytes 2 to 5 of a
        // 4-byte outer record.
        QTest::newRow("memberBeyondRecord") << vx("<s tipo='struct' tag='s' descricao='S' size='2'><m " + u +
                                                  "descricao='M' offset='2'/></s>")
                                            << "variável 'M' ocupa os bytes 2 a 2, além do registro";
        QTest::newRow("innerRecordBeyondOuter")
            << vx("<s tipo='struct' tag='s' descricao='S' size='4'><i tipo='struct' descricao='I' offset='2' "
                  "size='4'/></s>")
            << "variável 'I' ocupa os bytes 2 a 5, além do registro";
    }
    void refusals()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        const QString path = write("recusa.eqp", xml);
        Equipamento e;
        QVERIFY(!e.LoadTemplate(path, true));
        QVERIFY2(e.LoadError().contains(reason), qPrintable(e.LoadError()));
        // A refused template must leave the device as empty as a failed parse does: no groups and
        // no checksum variable.
        QCOMPARE(e.GetGroupCount(), 0u);
        QVERIFY(!e.checksumVar);
    }

    // Limits that are just within what the blocks hold still load.
    void acceptedAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("tag33") << vx("<a tipo='unsigned' storage_size='1' descricao='A' tag='" +
                                     QByteArray(33, 'x') + "'/>");
        QTest::newRow("lastByte") << raw("<a tipo='unsigned' storage_size='1' descricao='A' offset='15'/>");
        QTest::newRow("stringFills") << raw(
            "<s tipo='string' descricao='S' offset='10' max_size='5' fixed='0' "
            "default=''/>");
        QTest::newRow("checksum4") << raw("").replace("storage_size='2'", "storage_size='4'");
        QTest::newRow("headingWithoutTag") << vx("<h tipo='separador' descricao='Título'/>");
        // Neither member has a tag, and the struct is still accepted, so the tag rule that rejects
        // emptyTag at group level is not applied to struct members.
        QTest::newRow("sameTagInStructMembers")
            << vx("<s tipo='struct' tag='s' descricao='S' size='2'><m tipo='unsigned' storage_size='1' "
                  "descricao='M'/>"
                  "<n tipo='unsigned' storage_size='1' descricao='N' offset='1'/></s>");
    }
    void acceptedAtTheLimit()
    {
        QFETCH(QByteArray, xml);
        const QString path = write("limite.eqp", xml);
        Equipamento e;
        QVERIFY2(e.LoadTemplate(path, true), qPrintable(e.LoadError()));
    }

    void setDefaultsFalseKeepsConstructorValues()
    {
        const QString path = write("def.eqp", vx("<a tipo='unsigned' storage_size='1' descricao='A' tag='a' "
                                                 "default='7'/>"));
        Equipamento e;
        // Even with false as the second argument, the value reads "7", which comes from the
        // default attribute when the variable is built.
        QVERIFY(e.LoadTemplate(path, false));
        QCOMPARE(e.GetGroup(0).vars[0]->GetValueAsString(), QStringLiteral("7"));
    }

    // In a bulk job (a project load, a replication) the devices of one template are copies of
    // one built device: each must equal a device loaded on its own and own all it can change.
    void bulkCopies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("raw") << "FC10_v1.eqp";
        QTest::newRow("vxconfigs") << "CC400_v3.eqp";
        QTest::newRow("vxconfigs v4") << "CC400_v4.eqp";
    }
    void bulkCopies()
    {
        QFETCH(QString, file);
        const QString path = QFINDTESTDATA("../../data/Equipamentos/" + file);
        // These two are loaded before any TemplateCache::Scope exists, so they are the reference
        // that cached loads must match.
        Equipamento alone, aloneBare;
        QVERIFY2(alone.LoadTemplate(path, true), qPrintable(alone.LoadError()));
        QVERIFY(aloneBare.LoadTemplate(path, false));

        // While scope lives, a, b and bare are loaded within the bulk job described above; the
        // dumps must still match the devices loaded on their own, for both values of the second
        // argument.
        const TemplateCache::Scope scope;
        Equipamento a, b, bare;
        QVERIFY2(a.LoadTemplate(path, true), qPrintable(a.LoadError()));
        QVERIFY(b.LoadTemplate(path, true));
        QVERIFY(bare.LoadTemplate(path, false));
        QCOMPARE(DeviceDump::dump(a), DeviceDump::dump(alone));
        QCOMPARE(DeviceDump::dump(bare), DeviceDump::dump(aloneBare));
        QCOMPARE(a.GetDataText(), alone.GetDataText());
        QCOMPARE(a.nome_equip, alone.nome_equip);
        QCOMPARE(a.tam_bloco, alone.tam_bloco);
        QCOMPARE(a.lists.size(), alone.lists.size());

        const auto va = allVars(a), vb = allVars(b);
        QCOMPARE(va.size(), allVars(alone).size());
        QCOMPARE(vb.size(), va.size());
        int listas = 0;
        for (size_t i = 0; i < va.size(); ++i) {
            // Pointers that differ pair by pair show that b does not share any variable object
            // with a.
            QVERIFY(va[i] != vb[i]);
            QCOMPARE(va[i]->GetTag(), vb[i]->GetTag());
            const auto *la = dynamic_cast<const Var::VarLista *>(va[i]);
            const auto *lb = dynamic_cast<const Var::VarLista *>(vb[i]);
            // Only list variables that point to a list are checked. Each must point into its own
            // device's lists, found again by id, and never into the sibling's.
            if (!la || !la->GetLista()) continue;
            ++listas;
            QCOMPARE(la->GetLista(), a.FindList(la->GetLista()->GetId()));
            QCOMPARE(lb->GetLista(), b.FindList(la->GetLista()->GetId()));
            QVERIFY(la->GetLista() != lb->GetLista());
        }
        QVERIFY(!a.lists.empty());
        // This guards the loop: if the samples had no list variables, the ownership checks above
        // would pass without checking anything.
        QVERIFY(listas > 0);

        // Values changed on one copy stay on it: not on its sibling, nor on later copies.
        for (Var::Variavel *v : va)
            v->Increment(1);
        a.lists.front()->Add(QStringLiteral("Nova"), 99);
        QVERIFY(DeviceDump::dump(a) != DeviceDump::dump(alone));
        QCOMPARE(DeviceDump::dump(b), DeviceDump::dump(alone));
        QCOMPARE(b.lists.front()->Count(), alone.lists.front()->Count());
        // c is loaded after a was changed but inside the same scope, so whatever copies are made
        // from inside the scope must not carry a's changes.
        Equipamento c;
        QVERIFY(c.LoadTemplate(path, true));
        QCOMPARE(DeviceDump::dump(c), DeviceDump::dump(alone));
        QCOMPARE(c.GetDataText(), alone.GetDataText());

        // A copy of a device's template made from the device (the runner's scratch device)
        // carries its values, owns its lists and changes nothing of the original.
        const auto d = a.CopiaDoModelo();
        QCOMPARE(d->TemplatePath(), a.TemplatePath());
        QCOMPARE(DeviceDump::dump(*d), DeviceDump::dump(a));
        for (Var::Variavel *v : allVars(*d))
            if (const auto *l = dynamic_cast<const Var::VarLista *>(v); l && l->GetLista())
                QCOMPARE(l->GetLista(), d->FindList(l->GetLista()->GetId()));
        // Setting d back to alone's data text brings d level with alone while a keeps its changes,
        // so d shares nothing with a.
        QVERIFY(d->SetDataText(alone.GetDataText()));
        QCOMPARE(DeviceDump::dump(*d), DeviceDump::dump(alone));
        QVERIFY(DeviceDump::dump(a) != DeviceDump::dump(alone));
    }

    // A template changed on disk during a bulk job is read again: same size, newer time; broken;
    // mended. Devices made before keep what they were made from.
    void bulkSeesChangedTemplate()
    {
        const auto tpl = [](const char *def) {
            return vx("<a tipo='unsigned' storage_size='1' descricao='A' tag='a' default='" +
                      QByteArray(def) + "'/>");
        };
        const auto value = [](const Equipamento &e) { return e.GetGroup(0).vars[0]->GetValueAsString(); };
        const QString path = write("muda.eqp", tpl("7"));
        const TemplateCache::Scope scope;
        Equipamento a;
        QVERIFY(a.LoadTemplate(path, true));

        // "7" and "9" have the same length, so the file size does not change; the modification
        // time is moved 60 seconds ahead so the rewrite is seen even within the same second.
        write("muda.eqp", tpl("9"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        Equipamento b;
        QVERIFY(b.LoadTemplate(path, true));
        QCOMPARE(value(b), QStringLiteral("9"));

        // A broken file inside the scope fails the same way as outside it, with the
        // native-separator path in the message and no groups left.
        write("muda.eqp", "<equip");
        Equipamento c;
        QVERIFY(!c.LoadTemplate(path, true));
        QVERIFY(c.LoadError().contains(QDir::toNativeSeparators(path)));
        QCOMPARE(c.GetGroupCount(), 0u);

        // After the fix, "15" is loaded fresh, while a, made from the first version, still reads
        // 7.
        write("muda.eqp", tpl("15"));
        Equipamento d;
        QVERIFY2(d.LoadTemplate(path, true), qPrintable(d.LoadError()));
        QCOMPARE(value(d), QStringLiteral("15"));
        QCOMPARE(value(a), QStringLiteral("7"));
    }

    void incrementCopies()
    {
        const QString path =
            write("inc.eqp", vx("<a tipo='unsigned' storage_size='1' descricao='A' tag='a' default='7' "
                                "incr_on_copy='0'/><b tipo='unsigned' storage_size='1' descricao='B' tag='b' "
                                "default='7'/>"));
        Equipamento e;
        QVERIFY(e.LoadTemplate(path, true));
        // IncrementCopies(3) raises A, which has incr_on_copy='0', from 7 to 10, and leaves B,
        // which has no such attribute, at 7.
        e.IncrementCopies(3);
        QCOMPARE(e.GetGroup(0).vars[0]->GetValueAsString(), QStringLiteral("10"));
        QCOMPARE(e.GetGroup(0).vars[1]->GetValueAsString(), QStringLiteral("7"));
    }
};

TAVIX_TEST_MAIN(TestEquipamento, "pt_BR")
#include "tst_equipamento.moc"
