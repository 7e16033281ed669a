#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class QDomDocument;

// Checks on downloaded XML before a DOM sees it, and the template header test.
namespace TemplatesUpdate
{
// Size cap, then the shared pre-scan (no DTD, bounded depth, well-formed), then the DOM parse
// into doc. The reason when refused; `fileName` names the file in it.
std::optional<QString> parseXml(const QByteArray &bytes, qint64 maxSize, const QString &fileName,
                                QDomDocument &doc);

// Whether the bytes are a template the catalogue can list: a checked XML document whose
// root carries id_equip and v_dados (unsigned), nome_equip and firmware.
bool isTemplate(const QByteArray &bytes, const QString &fileName);
} // namespace TemplatesUpdate
