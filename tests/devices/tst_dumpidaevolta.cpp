// A dump of values, as decodificar prints it, goes back through codificar to a block that
// decodes to the same dump: for the sample templates, their sample blocks and blocks with
// bytes changed at random. The only values refused on the way back are those that break the
// variable's own rules for typed text, with the variable's usual message.
#include "TestMain.h"
#include "common/Guard.h"
#include "common/UserError.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstring>

namespace
{
QStringList dump(const Equipamento &device)
{
    QStringList lines;
    for (const auto &l : DeviceText::linhas(device))
        lines << l.grupo + '\t' + l.descricao + '\t' + DeviceText::valueText(*l.var);
    return lines;
}

QString fixtureHex(const QString &name)
{
    QFile f(QFINDTESTDATA("data/" + name));
    if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
    return QString::fromLatin1(f.readAll()).remove(QRegularExpression("\\s"));
}

// The messages a variable gives a typed text that breaks its own rules.
bool usualRefusal(const QString &message)
{
    static const QRegularExpression usual(
        QStringLiteral("^(Valor da variável '.*' deve estar entre .*|Impossível salvar valor '.*'|''.*'' is "
                       "not a valid integer "
                       "value|Período inválido: .*|.* caractere .*)$"));
    return usual.match(message).hasMatch();
}
} // namespace

class TestDumpIdaEVolta : public QObject
{
    Q_OBJECT

    // Decodes, types every value back into a fresh device, encodes and decodes again.
    // Returns the refusals; fails the test when a value comes back different.
    QStringList roundTrip(const QString &templ, const QByteArray &block)
    {
        Equipamento first;
        if (!first.LoadTemplate(templ, true)) qFatal("%s", qPrintable(first.LoadError()));
        VxBuffer in(uint32_t(block.size()));
        if (!block.isEmpty()) memcpy(in.GetData(), block.constData(), size_t(block.size()));
        QString error;
        bool accepted = false;
        if (!Guard::capture([&] { accepted = first.DecodeData(in); }, &error) || !accepted)
            return {"<refused>"};
        const QStringList before = dump(first);

        Equipamento typed;
        if (!typed.LoadTemplate(templ, true)) qFatal("template");
        QStringList refused;
        const auto from = DeviceText::linhas(first);
        const auto into = DeviceText::linhas(typed);
        for (size_t i = 0; i < from.size(); ++i) {
            const QString text = DeviceText::valueText(*from[i].var);
            QString message;
            if (!Guard::capture([&] { DeviceText::setValueText(*into[i].var, text); }, &message)) {
                if (!usualRefusal(message)) {
                    QTest::qFail(qPrintable(from[i].descricao + ": " + text + ": " + message), __FILE__,
                                 __LINE__);
                    return {"<failed>"};
                }
                refused << message;
            }
        }
        if (!refused.isEmpty()) return refused;
        std::unique_ptr<VxBuffer> out = typed.EncodeData();
        Equipamento again;
        if (!again.LoadTemplate(templ, true)) qFatal("template");
        bool ok = false;
        if (!Guard::capture([&] { ok = again.DecodeData(*out); }, &error) || !ok) {
            QTest::qFail(qPrintable("encoded block refused: " + error), __FILE__, __LINE__);
            return {"<failed>"};
        }
        const QStringList after = dump(again);
        for (qsizetype k = 0; k < before.size(); ++k)
            if (before[k] != after.value(k)) {
                QTest::qFail(qPrintable(before[k] + " came back as " + after.value(k)), __FILE__, __LINE__);
                return {"<failed>"};
            }
        return {};
    }

private Q_SLOTS:
    void samples_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("hex");
        QTest::newRow("FC10_v1") << "FC10_v1.eqp" << fixtureHex("fc10_v1.hex");
        QTest::newRow("CC400_v3") << "CC400_v3.eqp" << fixtureHex("cc400_v3.hex");
    }
    void samples()
    {
        QFETCH(QString, templ);
        QFETCH(QString, hex);
        const QString path = QFINDTESTDATA("../../data/Equipamentos/" + templ);
        VxBuffer parsed;
        QVERIFY(parsed.FromHexStrict(hex));
        const QByteArray block(reinterpret_cast<const char *>(parsed.GetData()), parsed.GetSize());
        QCOMPARE(roundTrip(path, block), QStringList());

        // Damaged blocks: bytes changed at random, the checksum of a "vxconfigs" block mended so
        // that the decoder takes it.
        Equipamento probe;
        QVERIFY(probe.LoadTemplate(path, true));
        const bool raw = probe.modo_template == QLatin1String("raw");
        QRandomGenerator random(20261212);
        int refusedBlocks = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = block;
            const qsizetype size = damaged.size();
            const int first = raw ? 0 : 18, last = int(raw ? size : size - 2);
            for (int k = 0, n = 1 + round % 8; k < n; ++k)
                damaged[random.bounded(first, last)] = char(random.bounded(256));
            if (!raw) {
                const uint16_t crc = Equipamento::BlockChecksum(
                    reinterpret_cast<const uint8_t *>(damaged.constData()), uint32_t(size - 2), 0xFFFF);
                damaged[size - 2] = char(crc & 0xFF);
                damaged[size - 1] = char(crc >> 8);
            }
            const QStringList refused = roundTrip(path, damaged);
            if (QTest::currentTestFailed()) return;
            if (!refused.isEmpty()) ++refusedBlocks;
        }
        qInfo("%d of 300 damaged blocks hold a value that cannot be typed back", refusedBlocks);
    }
};

TAVIX_TEST_MAIN(TestDumpIdaEVolta, "pt_BR")
#include "tst_dumpidaevolta.moc"
