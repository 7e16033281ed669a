/*
 * Tests Equipamento::ConvertFrom, which carries values from a device of one data version into a
 * fresh device of another and fills LogConversao records along the way. Most tests write small
 * vxconfigs templates as XML into a temporary folder and load an old and a new device from them.
 * They set values on the old device through the descriptions that DeviceText::linhas gives,
 * convert, and then compare values and the log rendered by DeviceDump::logText. The cases show
 * that values are matched by group and description rather than by tag. A refused value keeps the
 * new default and makes ConvertFrom return false.
 */
#include "DeviceDump.h"
#include "TestMain.h"
#include "model/VarDateTime.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"

#include <QTemporaryDir>

// Carrying values to a device of another data version, and the log of what happened.
class TestConversao : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Counts the templates written so far, so that each device gets its own file name: t1.eqp,
    // t2.eqp and so on.
    int files = 0;

    std::unique_ptr<Equipamento> device(const QByteArray &groups, int versao)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.eqp").arg(++files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write fixture");
        // Every template shares the same identity attributes and differs only in v_dados and the
        // groups passed in.
        f.write("<e nome_equip='Conv' id_equip='5' firmware='1' v_dados='" + QByteArray::number(versao) +
                "' tam_bloco='0' modo_template='vxconfigs'><grupos>" + groups + "</grupos></e>");
        f.close();
        auto e = std::make_unique<Equipamento>();
        // A failed load only warns, so the test fails later on a missing variable or a wrong
        // value.
        if (!e->LoadTemplate(path, true)) qWarning("%s", qPrintable(e->LoadError()));
        return e;
    }

    // Finds a variable by the description that linhas shows, which for struct members is the path,
    // such as Curva / A. qFatal ends the run when nothing matches, so no return follows it.
    static Var::Variavel &var(Equipamento &e, const QString &descricao)
    {
        for (const auto &l : DeviceText::linhas(e))
            if (l.descricao == descricao) return *l.var;
        qFatal("no variable %s", qPrintable(descricao));
    }

    // Builds a group holding one two-byte unsigned Setpoint tagged sp; only the group name,
    // default and upper limit vary between versions.
    static QByteArray setpoint(const QByteArray &group, int def, int max = 400)
    {
        return "<g descricao='" + group +
               "'><v tipo='unsigned' tag='sp' descricao='Setpoint' storage_size='2' max='" +
               QByteArray::number(max) + "' default='" + QByteArray::number(def) + "'/></g>";
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void setpoint_data()
    {
        QTest::addColumn<QByteArray>("newGroups");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("newValue");
        // Each log line holds the group, description, old text, new text and result, separated by
        // tabs.
        QTest::addColumn<QString>("log");
        QTest::newRow("changedValueCarried") << setpoint("Ajustes", 22) << "25" << true << "25"
                                             << "Ajustes\tSetpoint\t25\t25\tcopiado\n";
        // An old value equal to the old default of 20 is not carried over; the new device gets its
        // own default of 22, and the log line says padrão.
        QTest::newRow("defaultNotCarried") << setpoint("Ajustes", 22) << "20" << true << "22"
                                           << "Ajustes\tSetpoint\t20\t22\tpadrão\n";
        // The same tag and description in another group is not a match. The new variable keeps its
        // default and has an empty old text, and the old one is listed last as removido with an
        // empty new text.
        QTest::newRow("movedToAnotherGroup") << setpoint("Outros", 22) << "25" << true << "22"
                                             << "Outros\tSetpoint\t\t22\tpadrão\n"
                                                "Ajustes\tSetpoint\t25\t\tremovido\n";
        // 300 exceeds the new maximum of 255, so the value is refused with the variable's own
        // range message. The default of 22 stays, and ConvertFrom returns false.
        QTest::newRow("aboveNewLimit")
            << setpoint("Ajustes", 22, 255) << "300" << false << "22"
            << "Ajustes\tSetpoint\t300\t22\trecusado: Valor da variável 'Setpoint' "
               "deve estar entre 0 e 255\n";
    }
    void setpoint()
    {
        QFETCH(QByteArray, newGroups);
        QFETCH(QString, oldValue);
        QFETCH(bool, ok);
        QFETCH(QString, newValue);
        QFETCH(QString, log);
        auto old = device(setpoint("Ajustes", 20), 1);
        var(*old, "Setpoint").SetValueAsString(oldValue);
        auto neu = device(newGroups, 2);
        LogConversao records;
        // For each row, the return value of ConvertFrom, the new value and the full log text are
        // all checked.
        QCOMPARE(neu->ConvertFrom(*old, &records), ok);
        QCOMPARE(var(*neu, "Setpoint").GetValueAsString(), newValue);
        QCOMPARE(DeviceDump::logText(records), log);
    }

    // A refused value does not stop the others; the caller still gets false.
    void valuesBeforeAndAfterARefusal()
    {
        const QByteArray vars =
            "<v tipo='unsigned' tag='a' descricao='A' storage_size='1' default='1'/>"
            "<v tipo='unsigned' tag='b' descricao='B' storage_size='2' max='MAXB' default='1'/>"
            "<v tipo='unsigned' tag='c' descricao='C' storage_size='1' default='1'/>";
        // Only B's limit differs between versions: 1000 in the old template and 100 in the new
        // one.
        auto old = device("<g descricao='G'>" + QByteArray(vars).replace("MAXB", "1000") + "</g>", 1);
        var(*old, "A").SetValueAsString("5");
        var(*old, "B").SetValueAsString("500");
        var(*old, "C").SetValueAsString("7");
        auto neu = device("<g descricao='G'>" + QByteArray(vars).replace("MAXB", "100") + "</g>", 2);
        // 500 is refused, so B keeps its default of 1, while A before it and C after it still get
        // 5 and 7.
        QVERIFY(!neu->ConvertFrom(*old));
        QCOMPARE(var(*neu, "A").GetValueAsString(), QStringLiteral("5"));
        QCOMPARE(var(*neu, "B").GetValueAsString(), QStringLiteral("1"));
        QCOMPARE(var(*neu, "C").GetValueAsString(), QStringLiteral("7"));
    }

    void identityFields()
    {
        auto old = device(setpoint("Ajustes", 20), 1);
        // The checks below show that SetAddress sets both end and hasAddress.
        old->SetAddress(12);
        old->end_string = "12";
        old->local = "Sala 3";
        old->modified = true;
        old->lastOperationOk = false;
        auto neu = device(setpoint("Ajustes", 20), 2);
        // Identity and status fields come across, including modified and a failed lastOperationOk.
        // v_dados stays at the new template's version, 2.
        QVERIFY(neu->ConvertFrom(*old));
        QCOMPARE(neu->end, 12);
        QVERIFY(neu->hasAddress && neu->modified && !neu->lastOperationOk);
        QCOMPARE(neu->end_string, QStringLiteral("12"));
        QCOMPARE(neu->local, QStringLiteral("Sala 3"));
        QCOMPARE(neu->v_dados, 2u);
    }

    // Values without a text of their own: a date with no date, an IP address.
    void dateAndIp()
    {
        // The date's zero='1' lets it take the text 0, which arrives in the new device as the
        // numeric value 0.0.
        const QByteArray g = "<g descricao='G'><d tipo='date' tag='d' descricao='Data' zero='1' ano='1' "
                             "default='01/01/2020'/><i tipo='ip' tag='i' descricao='IP' zero='0' "
                             "default='10.0.0.1'/></g>";
        auto old = device(g, 1);
        var(*old, "Data").SetValueAsString("0");
        var(*old, "IP").SetValueAsString("192.168.1.20");
        auto neu = device(g, 2);
        LogConversao records;
        QVERIFY(neu->ConvertFrom(*old, &records));
        QCOMPARE(dynamic_cast<Var::VarDate &>(var(*neu, "Data")).GetValue(), 0.0);
        // The IP is compared through valueText, the same dotted form that the log shows.
        QCOMPARE(DeviceText::valueText(var(*neu, "IP")), QStringLiteral("192.168.1.20"));
        QCOMPARE(DeviceDump::logText(records),
                 QStringLiteral("G\tData\t0\t0\tcopiado\n"
                                "G\tIP\t192.168.1.20\t192.168.1.20\tcopiado\n"));
    }

    // As many periods as both schedules have; the rest zero.
    void schedule_data()
    {
        QTest::addColumn<int>("newPeriods");
        QTest::newRow("fewer") << 2;
        QTest::newRow("more") << 5;
    }
    void schedule()
    {
        QFETCH(int, newPeriods);
        // Three periods share the days mask 0x1F and start at hours 8, 9 and 10, which the log
        // shows as 1F:08:00-12:30 and so on.
        auto old = device(
            "<g descricao='G'><p tipo='proghoraria' tag='p' descricao='Ocupação' num_periodos='3'/></g>", 1);
        auto &op = dynamic_cast<Var::VarProgHoraria &>(var(*old, "Ocupação"));
        for (uint32_t i = 0; i < 3; ++i)
            op.GetPeriodo(i) = {uint8_t(0x1F), uint8_t(8 + i), uint8_t(12), uint8_t(0), uint8_t(30)};
        // Tag q differs from the old p, so the schedule can only be matched by description; the
        // new template also sets a period size of 6.
        auto neu =
            device("<g descricao='G'><p tipo='proghoraria' tag='q' descricao='Ocupação' num_periodos='" +
                       QByteArray::number(newPeriods) + "' ph_periodo_size='6'/></g>",
                   2);
        auto &np = dynamic_cast<Var::VarProgHoraria &>(var(*neu, "Ocupação"));
        // With five periods, marking the last one shows that the conversion clears periods the old
        // schedule lacks; with two periods, that period is overwritten by a copied one.
        np.GetPeriodo(uint32_t(newPeriods - 1)).dias = 0x40; // the rest ends up zero
        LogConversao records;
        QVERIFY(neu->ConvertFrom(*old, &records));
        for (int i = 0; i < newPeriods; ++i) {
            const auto &p = np.GetPeriodo(uint32_t(i));
            if (i < 3) {
                QCOMPARE(int(p.hora_ini), 8 + i);
                QCOMPARE(int(p.dias), 0x1F);
            } else {
                QVERIFY(p.IsZero());
            }
        }
        // A schedule produces one log record whatever its period count, and the old text lists all
        // three periods even when only two fit.
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].resultado, RegistroConversao::Resultado::Copiado);
        QCOMPARE(records[0].textoAntigo, QStringLiteral("1F:08:00-12:30 1F:09:00-12:30 1F:10:00-12:30"));
        QCOMPARE(records[0].textoNovo, DeviceText::valueText(np));
    }

    // Each member from the member of the same description, nested structs the same way.
    void structMembers()
    {
        // The new struct swaps A and B, widens B to two bytes, drops Só antiga and adds Nova,
        // while the nested X keeps its place.
        const QByteArray oldS =
            "<g descricao='G'><s tipo='struct' tag='s' descricao='Curva' size='8'>"
            "<m tipo='unsigned' descricao='A' offset='0' storage_size='1' default='1'/>"
            "<m tipo='unsigned' descricao='B' offset='1' storage_size='1' default='2'/>"
            "<m tipo='unsigned' descricao='Só antiga' offset='2' storage_size='1' default='3'/>"
            "<n tipo='struct' descricao='Interna' offset='4' size='2'>"
            "<m tipo='unsigned' descricao='X' offset='0' storage_size='1' default='4'/></n></s></g>";
        const QByteArray newS =
            "<g descricao='G'><s tipo='struct' tag='s' descricao='Curva' size='8'>"
            "<m tipo='unsigned' descricao='B' offset='0' storage_size='2' default='2'/>"
            "<m tipo='unsigned' descricao='A' offset='2' storage_size='1' default='1'/>"
            "<m tipo='unsigned' descricao='Nova' offset='3' storage_size='1' default='9'/>"
            "<n tipo='struct' descricao='Interna' offset='4' size='2'>"
            "<m tipo='unsigned' descricao='X' offset='0' storage_size='1' default='4'/></n></s></g>";
        auto old = device(oldS, 1);
        var(*old, "Curva / A").SetValueAsString("11");
        var(*old, "Curva / B").SetValueAsString("12");
        var(*old, "Curva / Só antiga").SetValueAsString("13");
        var(*old, "Curva / Interna / X").SetValueAsString("14");
        auto neu = device(newS, 2);
        LogConversao records;
        QVERIFY(neu->ConvertFrom(*old, &records));
        // Lines follow the new template's order, with B before A, and the removed member comes
        // last, after the nested one.
        QCOMPARE(DeviceDump::logText(records), QStringLiteral("G\tCurva / B\t12\t12\tcopiado\n"
                                                              "G\tCurva / A\t11\t11\tcopiado\n"
                                                              "G\tCurva / Nova\t\t9\tpadrão\n"
                                                              "G\tCurva / Interna / X\t14\t14\tcopiado\n"
                                                              "G\tCurva / Só antiga\t13\t\tremovido\n"));
    }

    // The sample model's second data version: moved, renamed, added, removed, narrowed.
    void sampleVersions()
    {
        auto old = std::make_unique<Equipamento>();
        QVERIFY(old->LoadTemplate(QFINDTESTDATA("../../data/Equipamentos/CC400_v3.eqp"), true));
        QVERIFY(old->SetDataText(DeviceDump::readHex(QFINDTESTDATA("data/cc400_v3.hex"))));
        auto neu = std::make_unique<Equipamento>();
        QVERIFY(neu->LoadTemplate(QFINDTESTDATA("../../data/Equipamentos/CC400_v4.eqp"), true));
        LogConversao records;
        QVERIFY(!neu->ConvertFrom(*old, &records)); // the heating setpoint is above the new limit
        // The full log must match the golden cc400_v3_v4.log line for line.
        QCOMPARE(DeviceDump::logText(records), DeviceDump::readText(QFINDTESTDATA("data/cc400_v3_v4.log")));

        // Lowering the old heating setpoint to 25.0 removes the refusal, so converting into a
        // fresh v4 device succeeds.
        var(*old, "Setpoint de aquecimento").SetValueAsString("25.0");
        auto again = std::make_unique<Equipamento>();
        QVERIFY(again->LoadTemplate(QFINDTESTDATA("../../data/Equipamentos/CC400_v4.eqp"), true));
        QVERIFY(again->ConvertFrom(*old));
        QCOMPARE(var(*again, "Setpoint de aquecimento").GetValueAsString(), QStringLiteral("25.0"));
        QString text;
        // FindValueText looks a value up by group and description, and returns false for a
        // description the group lacks.
        QVERIFY(old->FindValueText("Temperatura", "Setpoint de aquecimento", &text));
        QCOMPARE(text, QStringLiteral("25.0"));
        QVERIFY(!old->FindValueText("Temperatura", "Não existe", &text));
    }
};

TAVIX_TEST_MAIN(TestConversao, "pt_BR")
#include "tst_conversao.moc"
