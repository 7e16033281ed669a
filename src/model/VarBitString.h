#pragma once
#include "Variavel.h"

namespace Var
{

// Up to 32 independent flags, shown as a string of 0 and 1, flag 0 first ("bitstring").
class VarBitString : public Variavel
{
public:
    explicit VarBitString(const QDomElement &element);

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
        return std::make_unique<VarBitString>(*this);
    }

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    const uint8_t storage_size;
    const bool byte_order; // true: least significant byte first ("LSB")
    const uint8_t num_bits;

private:
    // Flags 0..num_bits-1 from the text; false when the text is too short.
    bool parse(const QString &text, uint32_t &result) const;

    uint32_t defaultValue = 0;
    uint32_t value = 0;
};

} // namespace Var
