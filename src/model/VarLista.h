#pragma once
#include "Variavel.h"

namespace Lista
{
class ListaItens;
}

namespace Var
{

// A number chosen from an item list of the device template ("lista"). The list belongs to
// the device; the variable only refers to it and does not check membership.
class VarLista : public Variavel
{
public:
    // `lista` may be null: the template names a list it does not declare.
    VarLista(const QDomElement &element, const Lista::ListaItens *lista);
    VarLista(const VarLista &other, const Lista::ListaItens *lista);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    // The copy refers to the list of the same id that `listas` finds.
    std::unique_ptr<Variavel> Clone(const Lista::Busca &listas) const override;

    const Lista::ListaItens *GetLista() const { return lista; }
    int32_t GetValue() const { return value; }
    void SetValue(int32_t v) { value = v; }

private:
    const Lista::ListaItens *const lista;

public:
    const uint8_t storage_size;
    const bool byte_order; // true: least significant byte first ("LSB")

private:
    int32_t value = 0;
    int32_t defaultValue = 0;
};

} // namespace Var
