/*
 * Fills a variable's shared template texts, its offset (read through TemplateAttrs::optionalU32
 * with fallback 0) and its type code from the element; incr_on_copy is set by the attribute's mere
 * presence, whatever its value.
 */
#include "Variavel.h"

#include "TemplateAttrs.h"

namespace Var
{

Variavel::Variavel(uint8_t tipoCode, const QDomElement &element)
    : textos(std::make_shared<const Textos>(
          Textos{element.attribute(QStringLiteral("descricao")), element.attribute(QStringLiteral("default")),
                 element.attribute(QStringLiteral("unidade")), element.attribute(QStringLiteral("info")),
                 element.attribute(QStringLiteral("tag"))})),
      offset(TemplateAttrs::optionalU32(element, QStringLiteral("offset"), 0)),
      incr_on_copy(element.hasAttribute(QStringLiteral("incr_on_copy"))), tipo(tipoCode)
{
}

} // namespace Var
