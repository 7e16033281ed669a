#include "Variavel.h"

#include "TemplateAttrs.h"

namespace Var
{

Variavel::Variavel(uint8_t tipoCode, const QDomElement &element)
    : offset(TemplateAttrs::optionalU32(element, QStringLiteral("offset"), 0)),
      descricao(element.attribute(QStringLiteral("descricao"))),
      defaultText(element.attribute(QStringLiteral("default"))),
      unidade(element.attribute(QStringLiteral("unidade"))), info(element.attribute(QStringLiteral("info"))),
      tag(element.attribute(QStringLiteral("tag"))),
      incr_on_copy(element.hasAttribute(QStringLiteral("incr_on_copy"))), tipo(tipoCode)
{
}

} // namespace Var
