/*
 * Reads and writes the hand-edited XML simulation file so that loading and saving keeps what a
 * person wrote. parse takes a 'simulador' root whose 'equip' children become SimDevice entries
 * holding every original attribute plus the checked values; other root children and comments
 * become Extras tagged with how many devices preceded them, and comments outside the root go to
 * prolog or epilogue. serialize writes that order back, refreshing only dados and relogio.
 */
#include "SimFile.h"

#include "common/SafeFile.h"
#include "common/XmlAttrScan.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{
// Plain decimal digits, nothing else: the file is written by hand and a typo must not pass.
std::optional<uint64_t> parseUnsigned(QStringView text, uint64_t max)
{
    // Overflow is caught before it happens: value*10 + digit stays within max only while value <=
    // (max - digit) / 10. With max 65535, 6553 then 5 passes (65530/10 is 6553) but 6553 then 6
    // fails (65529/10 is 6552).
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const uint64_t digit = c.unicode() - u'0';
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int64_t> parseSigned(QStringView text, int64_t max)
{
    text = text.trimmed();
    bool negative = false;
    // The sign is taken off first and parseUnsigned trims again, so '- 5' reads as -5 while a lone
    // '-' is empty and fails. The magnitude is capped at max, so negating it cannot overflow.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const auto magnitude = parseUnsigned(text, static_cast<uint64_t>(max));
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<int64_t>(*magnitude);
    return negative ? -value : value;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Whitespace anywhere is skipped and digits pair up high nibble first, so '1f 20' gives 0x1F 0x20;
// an empty text gives an empty array, and an odd digit count fails at the end.
std::optional<QByteArray> parseHex(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    for (QChar c : text) {
        if (c.isSpace()) continue;
        const int v = hexValue(c.unicode());
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            bytes.append(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

QString toHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        text += QLatin1Char(digits[b >> 4]);
        text += QLatin1Char(digits[b & 0x0F]);
    }
    return text;
}

// Cut to at most `max` bytes without splitting a character.
QByteArray cutUtf8(const QString &text, qsizetype max)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= max) return utf8;
    // Walks back from byte max while it is a UTF-8 continuation byte (10xxxxxx), dropping a
    // straddling character whole: for 'aé' (61 C3 A9) with max 2, byte 2 is A9, n becomes 1 and
    // the result is 'a'.
    qsizetype n = max;
    while (n > 0 && (static_cast<uint8_t>(utf8.at(n)) & 0xC0) == 0x80)
        --n;
    return utf8.left(n);
}

// Replaces the first attribute of this name in place, keeping the file's order; a missing one is
// appended only when addWhenAbsent is set.
void setAttribute(QList<std::pair<QString, QString>> &attributes, const QString &name, const QString &value,
                  bool addWhenAbsent)
{
    for (auto &attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    if (addWhenAbsent) attributes.append({name, value});
}

bool parseDevice(const QXmlStreamAttributes &xmlAttributes, SimDevice &device, QString *error)
{
    auto bad = [&](const QString &name) {
        *error = QStringLiteral("valor inválido no atributo '%1'").arg(name);
        return false;
    };
    // Every attribute is kept verbatim, unknown ones too, so serialize can write them back in
    // their original order.
    for (const QXmlStreamAttribute &a : xmlAttributes)
        device.attributes.append({a.qualifiedName().toString(), a.value().toString()});

    if (!xmlAttributes.hasAttribute(QStringLiteral("end"))) {
        *error = QStringLiteral("equipamento sem o atributo 'end'");
        return false;
    }
    // The first bad value stops the loop and names its attribute in *error. A flag is true only
    // for the exact text '1'; an empty falha_leitura or falha_escrita keeps the device's default.
    for (const QXmlStreamAttribute &a : xmlAttributes) {
        const QStringView name = a.qualifiedName();
        const QStringView value = a.value();
        if (name == u"end") {
            const auto v = parseUnsigned(value, INT32_MAX);
            if (!v) return bad(name.toString());
            device.end = static_cast<int32_t>(*v);
        } else if (name == u"id_equip") {
            const auto v = parseUnsigned(value, UINT32_MAX);
            if (!v) return bad(name.toString());
            device.id_equip = static_cast<uint32_t>(*v);
        } else if (name == u"v_dados") {
            const auto v = parseUnsigned(value, 65535);
            if (!v) return bad(name.toString());
            device.v_dados = static_cast<uint16_t>(*v);
        } else if (name == u"nome") {
            device.nome = cutUtf8(value.toString(), 63);
        } else if (name == u"firmware") {
            device.firmware = cutUtf8(value.toString(), 31);
        } else if (name == u"local") {
            device.local = cutUtf8(value.toString(), 63);
        } else if (name == u"dados") {
            const auto v = parseHex(value);
            if (!v || v->size() > SimFile::maxBlock) return bad(name.toString());
            device.dados = *v;
        } else if (name == u"relogio") {
            const auto v = parseSigned(value, SimFile::maxClockOffset);
            if (!v) return bad(name.toString());
            device.relogio = *v;
        } else if (name == u"mudo") {
            device.mudo = value == u"1";
        } else if (name == u"sem_info") {
            device.sem_info = value == u"1";
        } else if (name == u"falha_reset") {
            device.falha_reset = value == u"1";
        } else if (name == u"falha_relogio") {
            device.falha_relogio = value == u"1";
        } else if (name == u"tam_informado") {
            const auto v = parseUnsigned(value, UINT32_MAX);
            if (!v) return bad(name.toString());
            device.tam_informado = static_cast<uint32_t>(*v);
        } else if (name == u"falha_leitura" || name == u"falha_escrita") {
            if (value.trimmed().isEmpty()) continue;
            const auto v = parseUnsigned(value, UINT32_MAX);
            if (!v) return bad(name.toString());
            (name == u"falha_leitura" ? device.falha_leitura : device.falha_escrita) =
                static_cast<uint32_t>(*v);
        }
    }
    return true;
}
// Copies the element just started, with everything in it, as XML text.
QByteArray captureElement(QXmlStreamReader &xml, int depth, QString *message)
{
    // inner counts open descendants so that depth + inner can be held to maxDepth. The
    // post-decrement stops on the captured element's own end tag: for <x><y/></x>, y's end takes
    // inner from 1 to 0, and x's end sees 0 and stops. On an invalid token the partial text is
    // returned and the reader keeps the error.
    QByteArray raw;
    QXmlStreamWriter writer(&raw);
    writer.writeCurrentToken(xml);
    int inner = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement && depth + ++inner > SimFile::maxDepth) {
            *message = QStringLiteral("elementos aninhados demais");
            break;
        }
        writer.writeCurrentToken(xml);
        if (token == QXmlStreamReader::EndElement && inner-- == 0) break;
    }
    return raw;
}

void writeElement(QXmlStreamWriter &writer, const QByteArray &element)
{
    // Drops the start and end document tokens of the inner reader, so the element lands inside the
    // current root.
    QXmlStreamReader xml(element);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartDocument && token != QXmlStreamReader::EndDocument &&
            token != QXmlStreamReader::Invalid)
            writer.writeCurrentToken(xml);
    }
}
} // namespace

bool SimFile::parse(const QByteArray &bytes, QString *error)
{
    // Attribute counts are checked on the raw bytes before any XML is read; a non-negative offset
    // marks the first crowded element.
    if (const qsizetype at = XmlAttrScan::firstCrowded(bytes, maxAttributes); at >= 0) {
        if (error)
            *error = QStringLiteral("elemento com mais de %1 atributos (linha %2)")
                         .arg(QString::number(maxAttributes),
                              QString::number(XmlAttrScan::positionOf(bytes, at).line));
        return false;
    }
    QString message;
    QXmlStreamReader xml(bytes);
    SimFile result;
    QSet<int32_t> addresses;
    int depth = 0;
    bool rootSeen = false;
    // The loop stops at the first message. depth 1 is the root and depth 2 its children; anything
    // deeper inside an equip, comments included, is read but not kept.
    while (message.isEmpty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            message = QStringLiteral("definição de tipo de documento (DTD) não é permitida");
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                message = QStringLiteral("elementos aninhados demais");
            } else if (depth == 1) {
                rootSeen = true;
                if (xml.name() != u"simulador") {
                    message = QStringLiteral("o elemento raiz deve ser 'simulador'");
                    break;
                }
                for (const QXmlStreamAttribute &a : xml.attributes())
                    result.rootAttributes.append({a.qualifiedName().toString(), a.value().toString()});
            } else if (depth == 2 && xml.name() == u"equip") {
                SimDevice device;
                if (!parseDevice(xml.attributes(), device, &message)) break;
                if (addresses.contains(device.end)) {
                    message = QStringLiteral("endereço %1 repetido").arg(device.end);
                    break;
                }
                addresses.insert(device.end);
                result.devices.append(std::move(device));
            } else if (depth == 2) {
                // The position is the number of devices read so far, so serialize writes this
                // element just before the device that followed it.
                SimFile::Extra extra{result.devices.size(), false, {}, captureElement(xml, depth, &message)};
                --depth; // its end element was read too
                result.extras.append(std::move(extra));
            }
            break;
        case QXmlStreamReader::Comment:
            // Root-level comments become Extras placed like elements; at depth 0, comments before
            // the root go to prolog, and those after its end tag, when rootSeen is already set, go
            // to epilogue.
            if (depth == 1)
                result.extras.append({result.devices.size(), true, xml.text().toString(), {}});
            else if (depth == 0)
                (rootSeen ? result.epilogue : result.prolog).append(xml.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A reader error is reported only when no check here has already set a message.
    if (message.isEmpty() && xml.hasError()) message = xml.errorString();
    if (message.isEmpty() && !rootSeen) message = QStringLiteral("elemento 'simulador' ausente");
    // Every failure returns here, before *this is replaced, so a failed parse leaves the previous
    // content in place.
    if (!message.isEmpty()) {
        if (error) *error = QStringLiteral("%1 (linha %2)").arg(message, QString::number(xml.lineNumber()));
        return false;
    }
    *this = std::move(result);
    return true;
}

QByteArray SimFile::serialize() const
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    buffer.write("<?xml version=\"1.0\"?>\n");
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(false);
    for (const QString &comment : prolog) {
        xml.writeComment(comment);
        xml.writeCharacters(QStringLiteral("\n"));
    }
    xml.writeStartElement(QStringLiteral("simulador"));
    for (const auto &attribute : rootAttributes)
        xml.writeAttribute(attribute.first, attribute.second);
    auto writeExtras = [&](qsizetype position) {
        for (const Extra &extra : extras) {
            if (extra.position != position) continue;
            xml.writeCharacters(QStringLiteral("\n"));
            if (extra.isComment)
                xml.writeComment(extra.comment);
            else
                writeElement(xml, extra.element);
        }
    };
    for (qsizetype i = 0; i < devices.size(); ++i) {
        writeExtras(i);
        const SimDevice &device = devices.at(i);
        QList<std::pair<QString, QString>> attributes = device.attributes;
        // Each of the two is added when absent only if non-default, so a device read without them,
        // still with empty data and offset 0, is written back without them.
        setAttribute(attributes, QStringLiteral("dados"), toHex(device.dados), !device.dados.isEmpty());
        setAttribute(attributes, QStringLiteral("relogio"), QString::number(device.relogio),
                     device.relogio != 0);
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeEmptyElement(QStringLiteral("equip"));
        for (const auto &attribute : attributes)
            xml.writeAttribute(attribute.first, attribute.second);
    }
    writeExtras(devices.size());
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeEndElement();
    for (const QString &comment : epilogue) {
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeComment(comment);
    }
    buffer.write("\n");
    return out;
}

bool SimFile::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Erro ao ler arquivo de simulação '%1'").arg(path);
        return false;
    }
    // The read is capped at one byte past the limit, so a file that grew after this check is still
    // caught below.
    if (file.size() > maxFileSize) {
        if (error) *error = QStringLiteral("Arquivo de simulação '%1' grande demais").arg(path);
        return false;
    }
    const QByteArray bytes = file.read(maxFileSize + 1);
    QString detail;
    // parse sets detail on every failure, so an empty detail means the size test failed.
    if (bytes.size() > maxFileSize || !parse(bytes, &detail)) {
        if (error)
            *error = QStringLiteral("Arquivo de simulação '%1' inválido: %2")
                         .arg(path, detail.isEmpty() ? QStringLiteral("grande demais") : detail);
        return false;
    }
    return true;
}

bool SimFile::save(const QString &path, QString *error) const
{
    const QByteArray bytes = serialize();
    SimFile check;
    // The output must parse again with the same device count before SafeFile::write runs, so text
    // that would not load back is never written; every failure gives the same message.
    const bool ok =
        check.parse(bytes, nullptr) && check.devices.size() == devices.size() && SafeFile::write(path, bytes);
    if (!ok) {
        if (error) *error = QStringLiteral("Erro ao gravar arquivo de simulação '%1'").arg(path);
    }
    return ok;
}
