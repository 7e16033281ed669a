#pragma once
#include "Variavel.h"

namespace Var
{

// BACnet object identifier: object type in bits 22-31, instance in bits 0-21
// ("bacnetobject"). The variable treats it as a plain number; the editor frame splits it.
class VarBacnetObject : public Variavel
{
public:
    explicit VarBacnetObject(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarBacnetObject>(*this);
    }

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    const bool byte_order; // true: least significant byte first ("LSB")

private:
    uint32_t value = 0;
    uint32_t defaultValue = 0;
};

} // namespace Var
