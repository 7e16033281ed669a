/*
 * Reads and writes the plug-in's settings as "key=value" lines and derives timing and display
 * values from them. fromBytes starts from the defaults and overwrites a field only when its line
 * parses and falls in range, so a partial or damaged record still yields usable settings. toBytes
 * writes the header first and then every field, and frameMs and endpoint feed the connection code
 * and its error messages.
 */
#include "ModbusConfig.h"

#include <QList>

namespace
{
// Accepts decimal, or hex after a lowercase "0x", and leaves target untouched when the text does
// not parse or lies outside [min, max]. For example, "0x5F6" gives 1526, which is stored in porta
// because it lies within 1..65535, while "70000" leaves porta as it was.
template <class T> void parseNumber(const QByteArray &text, uint64_t min, uint64_t max, T &target)
{
    bool ok = false;
    const qulonglong value =
        text.startsWith("0x") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (ok && value >= min && value <= max) target = static_cast<T>(value);
}

// Strips CR and LF so a host or serial value cannot split its line and add a second key. The
// result is trimmed because fromBytes trims every value anyway.
QByteArray oneLine(const QString &text)
{
    QString copy = text;
    return copy.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed().toUtf8();
}
} // namespace

ModbusConfig ModbusConfig::fromBytes(const QByteArray &bytes)
{
    ModbusConfig config;
    const QList<QByteArray> lines = bytes.split('\n');
    // A first line other than exactly "modbus=" followed by the version, ignoring surrounding
    // blanks, returns the defaults unchanged.
    if (lines.isEmpty() || lines.first().trimmed() != "modbus=" + QByteArray::number(version)) return config;
    // The header line also passes through this loop but matches no key. A later line for the same
    // key overrides an earlier one, and a trailing '\r' is removed by trimmed().
    for (const QByteArray &rawLine : lines) {
        const qsizetype eq = rawLine.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = rawLine.left(eq).trimmed();
        const QByteArray value = rawLine.mid(eq + 1).trimmed();
        if (key == "modo") {
            // Any other mode text keeps the previous choice.
            if (value == "tcp" || value == "rtu") config.rtu = value == "rtu";
        } else if (key == "host") {
            if (!value.isEmpty()) config.host = QString::fromUtf8(value);
        } else if (key == "porta") {
            parseNumber(value, 1, 65535, config.porta);
        } else if (key == "serial") {
            if (!value.isEmpty()) config.serial = QString::fromUtf8(value);
        } else if (key == "baud") {
            parseNumber(value, 300, 4000000, config.baud);
        } else if (key == "paridade") {
            // Only the single uppercase letters are accepted, so "e" or "Even" keep the default.
            if (value == "N" || value == "E" || value == "O") config.paridade = value.at(0);
        } else if (key == "bits") {
            parseNumber(value, 7, 8, config.bits);
        } else if (key == "parada") {
            parseNumber(value, 1, 2, config.parada);
        } else if (key == "timeout_ms") {
            parseNumber(value, 1, maxMillis, config.timeout_ms);
        } else if (key == "tentativas") {
            parseNumber(value, 0, maxTentativas, config.tentativas);
        } else if (key == "timeout_busca_ms") {
            parseNumber(value, 1, maxMillis, config.timeout_busca_ms);
        } else if (key == "base_info") {
            // The bound keeps the last identification register, base + infoRegisters - 1, at or
            // below 65535.
            parseNumber(value, 0, 65535 - ModbusProfile::infoRegisters + 1, config.base_info);
        } else if (key == "base_dados") {
            parseNumber(value, 0, 65535, config.base_dados);
        } else if (key == "base_comando") {
            parseNumber(value, 0, 65535, config.base_comando);
        } else if (key == "base_relogio") {
            // Same bound as base_info, applied to the clock block.
            parseNumber(value, 0, 65535 - ModbusProfile::clockRegisters + 1, config.base_relogio);
        }
    }
    return config;
}

QByteArray ModbusConfig::toBytes() const
{
    QByteArray bytes;
    // The header must come first, because fromBytes rejects the record otherwise.
    bytes += "modbus=" + QByteArray::number(version) + '\n';
    bytes += QByteArray("modo=") + (rtu ? "rtu" : "tcp") + '\n';
    bytes += "host=" + oneLine(host) + '\n';
    bytes += "porta=" + QByteArray::number(porta) + '\n';
    bytes += "serial=" + oneLine(serial) + '\n';
    bytes += "baud=" + QByteArray::number(baud) + '\n';
    // The parity is written as a raw single character, which is the form fromBytes expects.
    bytes += "paridade=" + QByteArray(1, paridade) + '\n';
    bytes += "bits=" + QByteArray::number(bits) + '\n';
    bytes += "parada=" + QByteArray::number(parada) + '\n';
    bytes += "timeout_ms=" + QByteArray::number(timeout_ms) + '\n';
    bytes += "tentativas=" + QByteArray::number(tentativas) + '\n';
    bytes += "timeout_busca_ms=" + QByteArray::number(timeout_busca_ms) + '\n';
    bytes += "base_info=" + QByteArray::number(base_info) + '\n';
    bytes += "base_dados=" + QByteArray::number(base_dados) + '\n';
    bytes += "base_comando=" + QByteArray::number(base_comando) + '\n';
    bytes += "base_relogio=" + QByteArray::number(base_relogio) + '\n';
    return bytes;
}

uint32_t ModbusConfig::frameMs(uint32_t bytes) const
{
    if (!rtu) return 0;
    // Ceiling of bytes × 11 bits × 1000 / baud, computed in 64 bits so it cannot overflow. For
    // example, 264 bytes at 19200 bps gives 2904000 / 19200 = 151.25, which rounds up to 152 ms.
    return uint32_t((uint64_t(bytes) * 11 * 1000 + baud - 1) / baud);
}

QString ModbusConfig::endpoint() const
{
    return rtu ? serial : QStringLiteral("%1:%2").arg(host, QString::number(porta));
}
