#pragma once
#include "ListaItens.h"
#include "Variavel.h"

#include <memory>
#include <vector>

namespace Var
{

// Fixed-size record of nested variables stored as one vxconfigs entry ("struct"); the
// members' offsets are positions inside the record. It has no value of its own.
// A struct that is a member of another one is a record inside that record: its `size`
// bytes start at its own `offset` there, and its members sit at their offsets inside it.
class VarStruct : public Variavel
{
public:
    // Builds the members from the element's children, their item lists found through `listas`;
    // children of an unknown "tipo" are skipped.
    VarStruct(const Lista::Busca &listas, const QDomElement &element);
    VarStruct(const VarStruct &other, const Lista::Busca &listas);
    ~VarStruct() override;

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    // A record has no place in a raw block: both raw slots only show a notice.
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &listas) const override;

    // A record inside an enclosing one: writes all `size` bytes at `offset` of `outer`
    // (bytes no member covers are zero) / reads its members from them. A record reaching
    // beyond `outer`, or a member beyond this record, raises "Buffer overflow!".
    void SaveToRecord(VxBuffer &outer) const;
    void LoadFromRecord(VxBuffer &outer);

    uint32_t Count() const { return static_cast<uint32_t>(members.size()); }
    // Raises std::out_of_range at or beyond Count().
    Variavel &At(uint32_t index) const { return *members.at(index); }

private:
    // Each member at its offset in `record`; nested records through their record operations.
    void SaveMembers(VxBuffer &record) const;
    void LoadMembers(VxBuffer &record);

    std::vector<std::unique_ptr<Variavel>> members;

public:
    const uint32_t size; // bytes of the record
};

} // namespace Var
