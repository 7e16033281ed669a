#pragma once
#include "Variavel.h"

#include <optional>

namespace Var
{

// IPv4 address held as the number a*2^24 + b*2^16 + c*2^8 + d ("ip"). Its text is that
// number in decimal; it also takes the dotted form, which is what the editor delivers.
class VarIP : public Variavel
{
public:
    explicit VarIP(const QDomElement &element);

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
        return std::make_unique<VarIP>(*this);
    }

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    // "a.b.c.d" (fields 0..255) or a plain decimal 0..4294967295; null for anything else.
    static std::optional<uint32_t> parseAddress(const QString &text);
    static QString toDotted(uint32_t address);

    const bool zero; // whether 0.0.0.0 may be set

private:
    uint32_t value = 0;
    uint32_t defaultValue = 0;

public:
    const bool byte_order; // true: least significant byte first ("LSB")
};

} // namespace Var
