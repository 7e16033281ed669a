#include "UpdateXml.h"

#include "common/Guard.h"
#include "model/TemplateAttrs.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace TemplatesUpdate
{

std::optional<QString> preScanXml(const QByteArray &bytes, qint64 maxSize)
{
    if (bytes.size() > maxSize) return QStringLiteral("arquivo maior que %1 bytes").arg(maxSize);
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return QStringLiteral("declaração DTD não permitida");
        case QXmlStreamReader::StartElement:
            if (++depth > MaxXmlDepth)
                return QStringLiteral("elementos aninhados em mais de %1 níveis").arg(MaxXmlDepth);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return QStringLiteral("XML mal formado (linha %1): %2")
            .arg(reader.lineNumber())
            .arg(reader.errorString());
    return std::nullopt;
}

std::optional<QString> parseXml(const QByteArray &bytes, qint64 maxSize, QDomDocument &doc)
{
    if (auto reason = preScanXml(bytes, maxSize)) return reason;
    QString message;
    int line = 0;
    if (!doc.setContent(bytes, &message, &line))
        return QStringLiteral("XML mal formado (linha %1): %2").arg(line).arg(message);
    if (doc.documentElement().isNull()) return QStringLiteral("documento sem elemento raiz");
    return std::nullopt;
}

bool isTemplate(const QByteArray &bytes, qint64 maxSize)
{
    QDomDocument doc;
    if (parseXml(bytes, maxSize, doc)) return false;
    const QDomElement root = doc.documentElement();
    return Guard::capture(
        [&] {
            TemplateAttrs::requiredU32(root, QStringLiteral("id_equip"));
            TemplateAttrs::requiredU32(root, QStringLiteral("v_dados"));
            TemplateAttrs::required(root, QStringLiteral("nome_equip"));
            TemplateAttrs::required(root, QStringLiteral("firmware"));
        },
        nullptr);
}

} // namespace TemplatesUpdate
