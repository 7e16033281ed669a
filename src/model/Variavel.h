#pragma once
#include "ListaItens.h"

#include <QDomElement>
#include <QString>
#include <cstdint>
#include <memory>

class VxBuffer;

namespace Var
{

// Type codes; the editor chooses its control by them.
enum Tipo : uint8_t {
    TipoUnsigned = 0, // also VarSenha
    TipoSigned = 1,
    TipoFloat = 2,
    TipoString = 3,
    TipoLista = 4,
    TipoDate = 5,
    TipoTime = 6,
    TipoProgHoraria = 7,
    TipoIP = 8,
    TipoBitString = 9,
    TipoSeparador = 10,
    TipoBacnetObject = 11,
    TipoStruct = 12,
};

// A configuration variable of a device template: holds a value and its typed default,
// and converts the value to and from text, a "raw" block and a "vxconfigs" entry.
class Variavel
{
public:
    virtual ~Variavel() = default;
    Variavel &operator=(const Variavel &) = delete;

    uint8_t GetTipo() const { return tipo; }
    const QString &GetDescricao() const { return textos->descricao; }
    const QString &GetUnidade() const { return textos->unidade; }
    const QString &GetInfo() const { return textos->info; }
    // The "default" attribute as written.
    const QString &GetDefaultText() const { return textos->defaultText; }
    // The name of the variable's "vxconfigs" entry.
    const QString &GetTag() const { return textos->tag; }

    // Raises UserError with the message for the user and leaves the value unchanged.
    virtual void SetValueAsString(const QString &text) = 0;
    virtual QString GetValueAsString() const = 0;
    virtual bool IsDefault() const = 0;
    virtual void SaveToBuffer_RAW(VxBuffer &buf) const = 0;
    virtual void SaveToBuffer(VxBuffer &buf) const = 0;
    virtual void LoadFromBuffer_RAW(VxBuffer &buf) = 0;
    virtual void LoadFromBuffer(VxBuffer &buf) = 0;
    virtual void LoadDefault() = 0;
    virtual void Increment(uint32_t count) = 0;
    // A copy with its own value; list variables take their list from `listas` (the new
    // owner's lists), so the copy never points into the device it was copied from.
    virtual std::unique_ptr<Variavel> Clone(const Lista::Busca &listas) const = 0;

protected:
    Variavel(uint8_t tipoCode, const QDomElement &element);
    Variavel(const Variavel &) = default; // for Clone

private:
    // The template's texts, shared by every copy of the variable: a device holds its values only.
    struct Textos {
        QString descricao;
        QString defaultText;
        QString unidade;
        QString info;
        QString tag;
    };
    std::shared_ptr<const Textos> textos;

public:
    // Read from the template element; never changed afterwards.
    const uint32_t offset;
    const bool incr_on_copy;

private:
    const uint8_t tipo;
};

} // namespace Var
