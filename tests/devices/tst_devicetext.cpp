/*
 * Tests DeviceText, the helpers that list a device's values with group and description, read and
 * write values as text, and escape control characters. initTestCase writes one template and loads
 * it into the shared device; the template holds repeated descriptions, a separator, nested
 * structs, an IP, a date and a schedule. The tests look variables up by their listed description,
 * and any refused text must raise UserError and leave the value unchanged.
 */
#include "TestMain.h"
#include "common/UserError.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "model/Variavel.h"

#include <QFile>
#include <QTemporaryDir>

// The text forms tools and conversion use: names of values, escapes, IP, date, schedule.
class TestDeviceText : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Loaded once and shared by all tests; valueForms resets its variable to the default before
    // each row.
    Equipamento device;

    Var::Variavel &var(const QString &descricao)
    {
        for (const auto &l : DeviceText::linhas(device))
            if (l.descricao == descricao) return *l.var;
        qFatal("no variable %s", qPrintable(descricao));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile f(dir.filePath("t.eqp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three unsigned variables share the description A across two groups that are both named
        // G, with a separator between the first two, to exercise how linhas numbers duplicates.
        f.write(
            "<e nome_equip='T' id_equip='1' firmware='1' v_dados='1' tam_bloco='0' modo_template='vxconfigs'>"
            "<grupos><g descricao='G'>"
            "<v tipo='unsigned' tag='a1' descricao='A' storage_size='1'/>"
            "<v tipo='separador' descricao='A'/>"
            "<v tipo='unsigned' tag='a2' descricao='A' storage_size='1'/>"
            "<v tipo='struct' tag='s' descricao='S' size='4'>"
            "<m tipo='unsigned' descricao='A' storage_size='1'/>"
            "<n tipo='struct' descricao='N' offset='2' size='2'><m tipo='unsigned' descricao='X' "
            "storage_size='1'/></n></v>"
            "<v tipo='ip' tag='ip' descricao='IP' zero='1' default='10.0.0.1'/>"
            "<v tipo='date' tag='d' descricao='Data' zero='1' ano='1' default='0'/>"
            "<v tipo='proghoraria' tag='p' descricao='Agenda' num_periodos='2'/>"
            "</g><g descricao='G'><v tipo='unsigned' tag='a3' descricao='A' "
            "storage_size='1'/></g></grupos></e>");
        f.close();
        QVERIFY2(device.LoadTemplate(f.fileName(), true), qPrintable(device.LoadError()));
    }

    void linhas()
    {
        QStringList names;
        for (const auto &l : DeviceText::linhas(device))
            names << l.grupo + ':' + l.descricao;
        // Repeats get #2 and #3 in order, counting across both groups named G. Struct members
        // appear as paths, while the struct itself and the separator do not appear at all.
        QCOMPARE(names, (QStringList{"G:A", "G:A #2", "G:S / A", "G:S / N / X", "G:IP", "G:Data", "G:Agenda",
                                     "G:A #3"}));
    }

    void valueForms_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // empty: refused
        // A leading space is dropped. Only dotted text is accepted, and it needs four fields of 0
        // to 255 each.
        QTest::newRow("ipDotted") << "IP"
                                  << " 192.168.0.1"
                                  << "192.168.0.1";
        QTest::newRow("ipField256") << "IP"
                                    << "192.168.0.256" << QString();
        QTest::newRow("ipThreeFields") << "IP"
                                       << "192.168.0" << QString();
        QTest::newRow("ipDecimal") << "IP"
                                   << "3232235521" << QString();
        // 0 means no date, which zero='1' allows. 29/02/2024 is valid because 2024 is a leap year,
        // and 31/02 is not.
        QTest::newRow("noDate") << "Data"
                                << "0"
                                << "0";
        QTest::newRow("date") << "Data"
                              << "29/02/2024"
                              << "29/02/2024";
        QTest::newRow("badDate") << "Data"
                                 << "31/02/2024" << QString();
        // Hex days may be lowercase and hours single-digit; the text comes back uppercase and
        // zero-padded, and missing periods read as zero.
        QTest::newRow("schedule") << "Agenda"
                                  << "1f:8:00-12:30"
                                  << "1F:08:00-12:30 00:00:00-00:00";
        QTest::newRow("scheduleEmpty") << "Agenda"
                                       << ""
                                       << "00:00:00-00:00 00:00:00-00:00";
        // Each of these is refused: three periods for a two-period schedule, hour 24, minute 60,
        // and a dot in place of the colon.
        QTest::newRow("scheduleTooMany") << "Agenda"
                                         << "01:00:00-01:00 01:00:00-01:00 01:00:00-01:00" << QString();
        QTest::newRow("scheduleHour24") << "Agenda"
                                        << "01:24:00-01:00" << QString();
        QTest::newRow("scheduleMinute60") << "Agenda"
                                          << "01:00:00-01:60" << QString();
        QTest::newRow("scheduleSeparator") << "Agenda"
                                           << "01:08.00-09:00" << QString();
        QTest::newRow("structItself") << "S / N / X"
                                      << "7"
                                      << "7";
    }
    void valueForms()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Var::Variavel &v = var(descricao);
        // Resets the shared variable so that the previous row's value cannot leak into this row.
        v.LoadDefault();
        const QString before = DeviceText::valueText(v);
        try {
            DeviceText::setValueText(v, text);
            QVERIFY2(!shown.isEmpty(), "accepted a text it should refuse");
            QCOMPARE(DeviceText::valueText(v), shown);
        } catch (const UserError &e) {
            QVERIFY2(shown.isEmpty(), qPrintable(e.message()));
            QCOMPARE(DeviceText::valueText(v), before); // a refused text changes nothing
        }
    }

    void structHasNoValueOfItsOwn()
    {
        // Index 3 counts the separator, which is a group variable even though linhas does not list
        // it: a1, the separator, a2, then the struct.
        Var::Variavel *s = device.GetGroup(0).vars[3].get();
        QCOMPARE(s->GetTipo(), uint8_t(Var::TipoStruct));
        QVERIFY_THROWS_EXCEPTION(UserError, DeviceText::setValueText(*s, "1"));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("escaped");
        // Tab, carriage return and newline become a backslash and a letter. A literal backslash is
        // doubled, so that a backslash followed by n in plain text cannot be read back as a
        // newline.
        QTest::newRow("controls") << "a\tb\r\nc"
                                  << "a\\tb\\r\\nc";
        QTest::newRow("backslash") << "C:\\n"
                                   << "C:\\\\n";
        QTest::newRow("none") << "Sala 3"
                              << "Sala 3";
    }
    void escapes()
    {
        QFETCH(QString, plain);
        QFETCH(QString, escaped);
        QCOMPARE(DeviceText::escape(plain), escaped);
        QCOMPARE(DeviceText::unescape(escaped), plain);
    }

    // An unknown escape and a trailing lone backslash both pass through unescape unchanged.
    void unknownEscapeKept() { QCOMPARE(DeviceText::unescape("a\\x\\"), QStringLiteral("a\\x\\")); }
};

TAVIX_TEST_MAIN(TestDeviceText, "pt_BR")
#include "tst_devicetext.moc"
