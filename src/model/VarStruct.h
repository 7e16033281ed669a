#pragma once
#include "Variavel.h"

#include <memory>
#include <vector>

class Equipamento;

namespace Var
{

// Fixed-size record of nested variables stored as one vxconfigs entry ("struct"); the
// members' offsets are positions inside the record. It has no value of its own.
class VarStruct : public Variavel
{
public:
    // Builds the members from the element's children with the device template being built;
    // children of an unknown "tipo" are skipped.
    VarStruct(Equipamento &equipamento, const QDomElement &element);
    ~VarStruct() override;

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;

    uint32_t Count() const { return static_cast<uint32_t>(members.size()); }
    // Raises std::out_of_range at or beyond Count().
    Variavel &At(uint32_t index) const { return *members.at(index); }

private:
    std::vector<std::unique_ptr<Variavel>> members;

public:
    const uint32_t size; // bytes of the record
};

} // namespace Var
