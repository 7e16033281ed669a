#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class QDomDocument;

// Checks on downloaded XML before a DOM sees it, and the template header test.
namespace TemplatesUpdate
{
constexpr int MaxXmlDepth = 64;

// Size cap, no DTD, element depth at most MaxXmlDepth, well-formed. The reason when refused.
std::optional<QString> preScanXml(const QByteArray &bytes, qint64 maxSize);

// preScanXml, then the DOM parse into doc. The reason when refused.
std::optional<QString> parseXml(const QByteArray &bytes, qint64 maxSize, QDomDocument &doc);

// Whether the bytes are a template the catalogue can list: a checked XML document whose
// root carries id_equip and v_dados (unsigned), nome_equip and firmware.
bool isTemplate(const QByteArray &bytes, qint64 maxSize);
} // namespace TemplatesUpdate
