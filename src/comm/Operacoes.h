#pragma once
#include <QList>
#include <cstdint>

// One operation a run applies to each device.
enum Operacao : int32_t {
    LER = 0,             // identify, read the whole block, decode it
    ESCREVER = 1,        // identify, encode the block, write it
    RESETAR = 2,         // reset the device
    AJUSTAR_RELOGIO = 3, // set the device clock to the computer's
};

// The ordered operation codes of one run. The command that builds it owns it; the runner only reads it.
class Operacoes
{
public:
    Operacoes() = default;
    Operacoes(std::initializer_list<int32_t> codigos) : m_codigos(codigos) {}

    void Add(int32_t codigo) { m_codigos.append(codigo); }
    int Count() const { return int(m_codigos.size()); }
    int32_t At(int index) const { return m_codigos.at(index); }
    bool Contem(int32_t codigo) const { return m_codigos.contains(codigo); }
    // Whether a successful run leaves the device's data equal to the project's (LER or ESCREVER).
    bool TransfereDados() const { return Contem(LER) || Contem(ESCREVER); }

private:
    QList<int32_t> m_codigos;
};
