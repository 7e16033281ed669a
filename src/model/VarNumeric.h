#pragma once
#include "Variavel.h"

namespace Var
{

// Unsigned whole number of 1, 2 or 4 bytes with range and implied decimals ("unsigned").
class VarUnsigned : public Variavel
{
public:
    explicit VarUnsigned(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    const uint32_t storage_size;
    const bool byte_order; // true: least significant byte first ("LSB")
    const uint32_t min;
    const uint32_t max;
    const uint32_t decimais;

protected:
    uint32_t value = 0;
    uint32_t defaultValue = 0;
};

// Signed whole number of 1, 2 or 4 bytes with range and implied decimals ("signed").
class VarSigned : public Variavel
{
public:
    explicit VarSigned(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;

    int32_t GetValue() const { return value; }

    const uint8_t storage_size;
    const bool byte_order;
    const int32_t min;
    const int32_t max;
    const uint32_t decimais;

private:
    int32_t defaultValue = 0;
    int32_t value = 0;
};

// IEEE single with range and fixed display decimals ("float").
class VarFloat : public Variavel
{
public:
    explicit VarFloat(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;

    float GetValue() const { return value; }

    const bool byte_order;
    const float min;
    const float max;
    const uint32_t decimais;

private:
    float value = 0;
    float defaultValue = 0;
};

} // namespace Var
