/*
 * Converts the simulator settings to and from their configuration bytes. fromBytes starts from a
 * default SimConfig and changes a field only when its key is recognised and its value passes the
 * check, so a partial or damaged text still gives a usable config; toBytes writes all five keys,
 * in a form fromBytes reads back.
 */
#include "SimConfig.h"

#include <QList>

namespace
{
// Leaves target untouched unless the whole text is a base-10 number within [min, max]; for example
// bloco=0 keeps 256.
void parseNumber(const QByteArray &text, uint32_t min, uint32_t max, uint32_t &target)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (ok && value >= min && value <= max) target = static_cast<uint32_t>(value);
}
} // namespace

SimConfig SimConfig::fromBytes(const QByteArray &bytes)
{
    SimConfig config;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &rawLine : lines) {
        // Splits at the first '=', so a value may itself contain '='; a line without one, such as
        // the empty piece after the final newline, is skipped.
        const qsizetype eq = rawLine.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = rawLine.left(eq).trimmed();
        const QByteArray value = rawLine.mid(eq + 1).trimmed();
        if (key == "arquivo") {
            const QString name = QString::fromUtf8(value);
            if (!name.isEmpty()) config.arquivo = name;
        } else if (key == "bloco") {
            parseNumber(value, 1, maxBloco, config.bloco);
        } else if (key == "latencia_ms") {
            parseNumber(value, 0, maxMillis, config.latencia_ms);
        } else if (key == "timeout_ms") {
            parseNumber(value, 0, maxMillis, config.timeout_ms);
        } else if (key == "busca_ms") {
            parseNumber(value, 0, maxMillis, config.busca_ms);
        }
    }
    return config;
}

QByteArray SimConfig::toBytes() const
{
    QByteArray bytes;
    QString name = arquivo;
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); // a line break would split the setting
    bytes += "arquivo=" + name.toUtf8() + '\n';
    bytes += "bloco=" + QByteArray::number(bloco) + '\n';
    bytes += "latencia_ms=" + QByteArray::number(latencia_ms) + '\n';
    bytes += "timeout_ms=" + QByteArray::number(timeout_ms) + '\n';
    bytes += "busca_ms=" + QByteArray::number(busca_ms) + '\n';
    return bytes;
}
