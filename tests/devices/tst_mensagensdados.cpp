// Messages that carry data keep it as it is: a value holding %1..%4 never takes the place of
// the next part of the message.
#include "TestMain.h"
#include "common/Folders.h"
#include "common/UserError.h"
#include "common/XmlPrescan.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "model/CriaVariavel.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"
#include "project/ProjectFile.h"
#include "update/UpdateXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Every marker that QString::arg could fill. It is used as file name, descricao, device name and
// address, so any arg() applied after inserting it would replace the markers and the expected text
// would no longer match.
const QString P = QStringLiteral("%1%2%3%4");

// Returns only the message of a UserError; other exceptions still propagate. A call that does not
// throw returns "<no error>", which matches no expected start.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UserError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The attributes are wrapped in one <variavel> element and built with the device's lists; a
// malformed fixture aborts the run.
std::unique_ptr<Var::Variavel> variable(Equipamento &device, const QString &attrs)
{
    QDomDocument doc;
    if (!doc.setContent(QStringLiteral("<variavel %1/>").arg(attrs))) qFatal("bad fixture");
    return CriaVariavel(device.BuscaListas(), doc.documentElement());
}
} // namespace

class TestMensagensDados : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
        return f.fileName();
    }

    // A UserError thrown on a path that should return text is still shown, prefixed with "<raised>
    // ", so the failing row prints what happened.
    QString message(const QString &kind)
    {
        try {
            return messageOf(kind);
        } catch (const UserError &e) {
            return QStringLiteral("<raised> ") + e.message();
        }
    }
    QString messageOf(const QString &kind)
    {
        Equipamento device;
        const QString desc = QStringLiteral("descricao='%1'").arg(P);
        if (kind == "prescan") {
            QString error;
            XmlPrescan::check("<a><b></a>", P + ".xml", &error);
            return error;
        }
        if (kind == "prescanSize") {
            // The 4-byte file "<a/>" is over the 1-byte limit. The temporary path is replaced by
            // "DIR" so the expected text does not depend on where the folder is.
            const QString path = write(P + ".eqp", "<a/>");
            QByteArray bytes;
            QString error;
            XmlPrescan::readFile(path, 1, &bytes, &error);
            return error.replace(QDir::toNativeSeparators(tmp.path()), "DIR");
        }
        if (kind == "indexSize")
            return TemplatesUpdate::parseXml("<a/>", 1, P, *std::make_unique<QDomDocument>()).value();
        if (kind == "indexXml")
            return TemplatesUpdate::parseXml("<a><b></a>", 100, P, *std::make_unique<QDomDocument>()).value();
        if (kind == "templateRule") {
            // storage_size 3 is refused. The result of LoadTemplate is ignored because only
            // LoadError's text is compared.
            const QString path =
                write("regra_v1.eqp", R"(<modelo nome_equip="R" id_equip="9100" firmware="1" v_dados="1"
tam_bloco="0" modo_template="vxconfigs"><grupos><grupo descricao="G"><variavel tipo="unsigned" tag="a" descricao=")" +
                                          P.toUtf8() + R"(" storage_size="3"/></grupo></grupos></modelo>)");
            Equipamento d;
            d.LoadTemplate(path, true);
            return QString(d.LoadError()).replace(QDir::toNativeSeparators(tmp.path()), "DIR");
        }
        if (kind == "textTooLong") {
            // 65535 characters fit under max_size 70000 when set, but saving refuses them, and the
            // message gives 65534 as the limit.
            auto v = variable(
                device, desc + " tipo='string' tag='nm' offset='1' max_size='70000' fixed='0' default=''");
            v->SetValueAsString(QString(65535, QLatin1Char('a')));
            VxBuffer buf;
            return errorOf([&] { v->SaveToBuffer(buf); });
        }
        if (kind == "passwordRange") {
            auto v =
                variable(device, desc + " tipo='senha' tag='pw' offset='1' min='0' max='9999' decimais='0' "
                                        "default='1' storage_size='2'");
            return errorOf([&] { v->SetValueAsString("12345"); });
        }
        if (kind == "schedulePeriods") {
            auto v =
                variable(device, desc + " tipo='proghoraria' tag='ph' num_periodos='1' ph_periodo_size='5'");
            // Two periods are given where num_periodos allows 1, so setting the text raises the
            // error.
            return errorOf([&] { DeviceText::setValueText(*v, "1F:08:00-12:00 1F:13:00-18:00"); });
        }
        if (kind == "projectTemplateMissing") {
            // The project names a device with ID 4242 and version 7. initTestCase left the
            // Equipamentos folder empty, so Load cannot find its template. Both the name and
            // end_string carry P.
            const QString path =
                write("p.pjc", R"(<?xml version="1.0"?><projeto><redes><rede desc="S" nome="R"
dll="x.so" configs=""><equips><equip nome=")" +
                                   P.toUtf8() + R"(" id="4242" v_dados="7" end_string=")" + P.toUtf8() +
                                   R"(" end="2" local="" configs=""/></equips></rede></redes></projeto>)");
            return errorOf([&] { ProjectFile::Load(path, nullptr); });
        }
        return QStringLiteral("<unknown kind>");
    }

private Q_SLOTS:
    // Program and data folders both point at the temporary folder, so template lookups see only
    // what these tests write.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QDir(tmp.path()).mkdir("Equipamentos");
        Folders::setProgramDir(tmp.path());
        Folders::setDataDir(tmp.path());
    }
    // Clears the global template list, which ProjectFile::Load may have filled during the test.
    void cleanupTestCase() { ListaTemplatesGlobal::Destroy(); }

    void percentKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // the message, or the start of it
        QTest::newRow("prescan") << "prescan"
                                 << "Arquivo '%1%2%3%4.xml' (linha 1, coluna ";
        QTest::newRow("prescanSize") << "prescanSize"
                                     << "Arquivo 'DIR/%1%2%3%4.eqp' é grande demais (máximo de 1 bytes)";
        QTest::newRow("indexSize") << "indexSize"
                                   << "Arquivo '%1%2%3%4' é grande demais (máximo de 1 bytes)";
        QTest::newRow("indexXml") << "indexXml"
                                  << "Arquivo '%1%2%3%4' (linha 1, coluna ";
        QTest::newRow("templateRule")
            << "templateRule"
            << "Arquivo 'DIR/regra_v1.eqp': <variavel> (linha 2): variável '%1%2%3%4': storage_size deve ser "
               "1, 2 ou 4 (é 3)";
        QTest::newRow("textTooLong") << "textTooLong"
                                     << "Texto de '%1%2%3%4' longo demais para ser salvo: 65535 caracteres "
                                        "(máximo 65534)";
        QTest::newRow("passwordRange") << "passwordRange"
                                       << "Valor da variável '%1%2%3%4' deve estar entre 0 e 9999 V = 12345";
        QTest::newRow("schedulePeriods") << "schedulePeriods"
                                         << "Programação horária '%1%2%3%4' tem 2 períodos; o máximo é 1";
        QTest::newRow("projectTemplateMissing") << "projectTemplateMissing"
                                                << "O equipamento "
                                                   "'%1%2%3%4', endereço: %1%2%3%4, ID: 4242, "
                                                   "versão: 7 não possui template";
    }
    void percentKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString got = message(kind);
        // startsWith is used because some messages go on past the expected part, such as the
        // parser's column number.
        QVERIFY2(got.startsWith(expected), qPrintable(got));
    }
};

TAVIX_TEST_MAIN(TestMensagensDados, "pt_BR")
#include "tst_mensagensdados.moc"
