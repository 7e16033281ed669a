#pragma once
#include "Variavel.h"

namespace Var
{

// Text of bounded length, one byte per character, zero-terminated ("string").
class VarString : public Variavel
{
public:
    explicit VarString(const QDomElement &element);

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
        return std::make_unique<VarString>(*this);
    }

    const uint32_t max_size;
    const bool fixed; // the raw field is padded with spaces

private:
    QString value;
    QString defaultValue;
};

// Numeric access code typed as digits and kept one digit per hexadecimal nibble ("senha").
class VarSenha : public Variavel
{
public:
    explicit VarSenha(const QDomElement &element);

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
        return std::make_unique<VarSenha>(*this);
    }

    int32_t GetValue() const { return value; }

    const uint8_t storage_size;
    const bool byte_order; // true: least significant byte first ("LSB")
    const int32_t min;
    const int32_t max;
    const int32_t decimais; // read but not used

private:
    int32_t value = 0;
    int32_t defaultValue = 0;
};

// Heading row of an editor page; holds no data. Its offset is the indentation level ("separador").
class VarSeparador : public Variavel
{
public:
    explicit VarSeparador(const QDomElement &element);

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
        return std::make_unique<VarSeparador>(*this);
    }
};

} // namespace Var
