#pragma once
#include <QDomElement>
#include <QString>
#include <QXmlStreamAttributes>
#include <cstdint>

// Reading a template element's attributes. A required attribute that is absent, or a
// value that does not convert, raises UserError naming the attribute; the template loader
// adds the file, element and line. Numbers follow the regional parsing rules (no group
// separators), so a template loads the same under every locale.
namespace TemplateAttrs
{

QString required(const QDomElement &e, const QString &name);

uint32_t requiredU32(const QDomElement &e, const QString &name);
// The same for the attributes of a start tag read by a stream reader.
QString required(const QXmlStreamAttributes &a, const QString &name);
uint32_t requiredU32(const QXmlStreamAttributes &a, const QString &name);
uint32_t optionalU32(const QDomElement &e, const QString &name, uint32_t fallback);
int32_t requiredS32(const QDomElement &e, const QString &name);
// Truth values: "true"/"false" in any letter case, or a whole number (0 false).
bool requiredBool(const QDomElement &e, const QString &name);
bool optionalBool(const QDomElement &e, const QString &name, bool fallback);

// "Atributo 'x' ausente" / "Atributo 'x' inválido: 'v'"
[[noreturn]] void throwMissing(const QString &name);
[[noreturn]] void throwInvalid(const QString &name, const QString &value);

// Context for messages: "<tag> (linha N)".
QString describe(const QDomElement &e);

} // namespace TemplateAttrs
