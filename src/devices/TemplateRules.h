#pragma once
#include <QSet>
#include <QString>

class Equipamento;
namespace Var
{
class Variavel;
}

// Checks that refuse, at load, a template whose blocks could not be written or read back
// intact. Each raises UserError with the reason; the loader adds the file name.
namespace TemplateRules
{

// The mode, the checksum variable and the block size, once the header and root var are read.
void checkHeader(const Equipamento &device);

// One top-level variable of a group. `tags` collects the entry names seen so far.
void checkVariable(const Equipamento &device, const Var::Variavel &var, QSet<QString> &tags);

// Whether two variables of a raw block, or the checksum and a variable, or two members of one
// record, share a byte. Allowed (the one written later wins), but such a block does not read
// back as it was written.
bool hasOverlap(const Equipamento &device);

} // namespace TemplateRules
