#pragma once
#include "Variavel.h"

namespace Var
{

// IEEE single of 4 bytes with a range and a fixed number of decimals shown ("float").
class VarFloat : public Variavel
{
public:
    explicit VarFloat(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override { return value == defaultValue; }
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override { value = defaultValue; }
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarFloat>(*this);
    }

    float GetValue() const { return value; }
    float GetDefault() const { return defaultValue; }
    void SetValue(float v) { value = v; }

    const bool byte_order; // true: least significant byte first ("LSB")
    const uint32_t decimais;
    const float min;
    const float max;

private:
    float defaultValue;
    float value;
};

} // namespace Var
