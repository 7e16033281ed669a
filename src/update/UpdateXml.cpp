/*
 * Runs downloaded bytes through a size cap, the shared pre-scan and a DOM parse, and tests whether
 * a document looks like a template header. isTemplate reuses parseXml with the template size limit
 * and then requires four attributes on the root element.
 */
#include "UpdateXml.h"

#include "common/Guard.h"
#include "common/XmlPrescan.h"
#include "model/TemplateAttrs.h"

#include <QDomDocument>

namespace TemplatesUpdate
{

std::optional<QString> parseXml(const QByteArray &bytes, qint64 maxSize, const QString &fileName,
                                QDomDocument &doc)
{
    // Checked before any scanning, so oversized input is never parsed. The cap is compared in
    // bytes.
    if (bytes.size() > maxSize)
        return QStringLiteral("Arquivo '%1' é grande demais (máximo de %2 bytes)")
            .arg(fileName, QString::number(maxSize));
    QString reason;
    if (!XmlPrescan::check(bytes, fileName, &reason)) return reason;
    QString message;
    int line = 0;
    int column = 0;
    // Namespace processing is off. The reason reports the error's line and column.
    if (!doc.setContent(bytes, false, &message, &line, &column))
        return QStringLiteral("Arquivo '%1' (linha %2, coluna %3): XML mal formado")
            .arg(fileName, QString::number(line), QString::number(column));
    return std::nullopt;
}

bool isTemplate(const QByteArray &bytes, const QString &fileName)
{
    QDomDocument doc;
    // A refusal reason is dropped here: for the caller, a file that cannot be parsed is simply not
    // a template.
    if (parseXml(bytes, XmlPrescan::TemplateMaxBytes, fileName, doc)) return false;
    const QDomElement root = doc.documentElement();
    // The four attribute reads run inside Guard::capture, and its result is the answer; the values
    // read are discarded.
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
