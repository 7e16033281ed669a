#pragma once
#include "devices/TemplateCache.h"
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Equipamento;
class VxBuffer;

// Copies of one device, made one pass at a time so that a caller can spread the work over its
// event loop and stop between passes. Each copy takes the source's template, block and
// location; with addresses, pass i stands for the first address + i and a pass whose address
// is in use creates nothing.
class Replicacao
{
public:
    static constexpr uint32_t QuantidadeMaxima = 1000;

    struct Rede {
        std::function<bool(int32_t address)> enderecoExiste;
        std::function<QString(int32_t address)> formatarEndereco;
    };

    // `quantidade` is capped at QuantidadeMaxima. Without addresses `primeiroEndereco` is ignored
    // and every copy has none. Throws UserError when the source's block cannot be encoded.
    Replicacao(Equipamento &fonte, QString arquivoTemplate, uint32_t quantidade, bool configurarEnderecos,
               int32_t primeiroEndereco, Rede rede);
    ~Replicacao();
    Replicacao(const Replicacao &) = delete;
    Replicacao &operator=(const Replicacao &) = delete;

    // The message for a source whose model and version the catalogue no longer has.
    static QString semTemplate(const Equipamento &fonte);

    bool terminou() const;
    // Runs the next pass: a new copy, or null when the pass's address is in use. Throws
    // UserError when the template cannot be loaded or the block not decoded.
    std::unique_ptr<Equipamento> proximo();

    uint32_t quantidade() const { return m_quantidade; }
    uint32_t passo() const { return m_passo; }
    uint32_t copias() const { return m_copias; }
    uint32_t ignorados() const { return m_ignorados; }
    // The passes left were dropped because the next address would not fit in 32 bits.
    bool enderecosEsgotados() const { return m_esgotados; }
    // "N cópias criadas; M endereços em uso ignorados.", and why it stopped early.
    QString resumo() const;

private:
    Equipamento &m_fonte;
    QString m_arquivo;
    uint32_t m_quantidade;
    bool m_configurarEnderecos;
    int64_t m_endereco; // wider than an address, so the step past the last one is seen
    Rede m_rede;
    std::unique_ptr<VxBuffer> m_bloco;
    // The copies share one parse of the template while the job lives.
    TemplateCache::Scope m_modelos;
    uint32_t m_passo = 0;
    uint32_t m_copias = 0;
    uint32_t m_ignorados = 0;
    bool m_esgotados = false;
};
