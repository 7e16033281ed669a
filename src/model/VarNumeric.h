#pragma once
#include "VarFloat.h"
#include "VarInteger.h"

namespace Var
{

// Unsigned whole number of 1, 2 or 4 bytes with range and implied decimals ("unsigned").
class VarUnsigned : public VarInteger<uint32_t>
{
public:
    explicit VarUnsigned(const QDomElement &element);
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarUnsigned>(*this);
    }
};

// Signed whole number of 1, 2 or 4 bytes with range and implied decimals ("signed").
class VarSigned : public VarInteger<int32_t>
{
public:
    explicit VarSigned(const QDomElement &element);
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarSigned>(*this);
    }
};

} // namespace Var
