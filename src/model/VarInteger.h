#pragma once
#include "Variavel.h"

#include <optional>
#include <type_traits>

namespace Var
{

// A whole number (T: uint32_t or int32_t) kept in storage_size bytes of the block, with a
// range and implied decimals for display; the common part of the integer-like variables.
template <typename T> class VarInteger : public Variavel
{
    static_assert(std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>);

public:
    // What a subclass reads from its element before the base is built.
    struct Limits {
        uint32_t storage_size;
        T min;
        T max;
        uint32_t decimais;
        T defaultValue;
    };

    // A whole number or the point form, within min..max (compared as T).
    void SetValueAsString(const QString &text) override;
    // Decimal, with "." before the last `decimais` digits.
    QString GetValueAsString() const override;
    bool IsDefault() const override { return value == defaultValue; }
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    // Both reset to the default first; 1- and 2-byte fields are widened as T.
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override { value = defaultValue; }
    // Wraps at 32 bits; no range check.
    void Increment(uint32_t count) override;

    T GetValue() const { return value; }
    T GetDefault() const { return defaultValue; }
    // No range check: for values that come from elsewhere than the user.
    void SetValue(T v) { value = v; }

    const uint32_t storage_size;
    const bool byte_order; // true: least significant byte first ("LSB")
    const T min;
    const T max;
    const uint32_t decimais;

protected:
    VarInteger(uint8_t tipoCode, const QDomElement &element, const Limits &limits);

    // The number a text names, before the range test; nullopt when it does not parse.
    virtual std::optional<T> ParseValue(const QString &text) const;
    // The 1-, 2- or 4-byte field as T.
    T FromRaw(uint32_t raw) const;

    T value;
    T defaultValue;
};

extern template class VarInteger<uint32_t>;
extern template class VarInteger<int32_t>;

} // namespace Var
