/*
 * Builds copies of one device one pass at a time. The constructor encodes the source's data block
 * once. Each call to proximo loads a fresh device from the template file, gives it the next
 * address and the source's location, and decodes that shared block into it. Counters for passes,
 * copies and skipped addresses feed terminou and resumo. With addresses on, m_endereco advances by
 * one per pass, and a pass whose address the network reports in use produces no copy.
 */
#include "Replicacao.h"

#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "model/VxBuffer.h"

#include <algorithm>
#include <limits>

// A request for 5000 copies becomes 1000. Without addresses, m_endereco stays -1 and each copy is
// given that value.
Replicacao::Replicacao(Equipamento &fonte, QString arquivoTemplate, uint32_t quantidade,
                       bool configurarEnderecos, int32_t primeiroEndereco, Rede rede)
    : m_fonte(fonte), m_arquivo(std::move(arquivoTemplate)),
      m_quantidade(std::min(quantidade, QuantidadeMaxima)), m_configurarEnderecos(configurarEnderecos),
      m_endereco(configurarEnderecos ? primeiroEndereco : -1), m_rede(std::move(rede))
{
    // Every copy takes the same block: encoded once, exactly what would be written to the device.
    m_bloco = m_fonte.EncodeData();
    if (!m_bloco)
        throw UserError(
            QStringLiteral("O equipamento '%1' não tem bloco de dados para copiar.").arg(fonte.nome_equip));
}

Replicacao::~Replicacao() = default;

QString Replicacao::semTemplate(const Equipamento &fonte)
{
    return QStringLiteral("Não há template para '%1' (versão %2): nenhuma cópia criada.")
        .arg(fonte.nome_equip, QString::number(fonte.v_dados));
}

bool Replicacao::terminou() const
{
    return m_passo >= m_quantidade || m_esgotados;
}

std::unique_ptr<Equipamento> Replicacao::proximo()
{
    if (terminou()) return nullptr;
    // This is checked before the pass is counted. After a copy at 2147483647, the 64-bit counter
    // holds 2147483648, so the next call marks the job exhausted and the remaining passes never
    // run.
    if (m_configurarEnderecos && m_endereco > std::numeric_limits<int32_t>::max()) {
        m_esgotados = true;
        return nullptr;
    }
    const uint32_t i = m_passo++;
    const auto endereco = static_cast<int32_t>(m_endereco);
    // Example: first address 10, three copies, 11 in use. The passes give a copy at 10, null at 11
    // and a copy at 12, leaving copias 2 and ignorados 1.
    if (m_rede.enderecoExiste && m_rede.enderecoExiste(endereco)) {
        ++m_endereco;
        ++m_ignorados;
        return nullptr;
    }

    auto copia = std::make_unique<Equipamento>();
    if (!copia->LoadTemplate(m_arquivo, false)) throw UserError(copia->LoadError());
    copia->SetAddress(endereco);
    if (m_configurarEnderecos) {
        ++m_endereco;
        if (m_rede.formatarEndereco) copia->end_string = m_rede.formatarEndereco(endereco);
    }
    copia->local = m_fonte.local;
    QString recusado;
    if (!copia->DecodeData(*m_bloco, &recusado))
        throw UserError(
            QStringLiteral("Não foi possível copiar os dados de '%1': %2").arg(m_fonte.nome_equip, recusado));
    // This is the 1-based pass number, not the count of copies made, so passes skipped for an
    // address in use still advance it.
    copia->IncrementCopies(i + 1);
    ++m_copias;
    return copia;
}

QString Replicacao::resumo() const
{
    QString texto = QStringLiteral("%1 cópias criadas; %2 endereços em uso ignorados.")
                        .arg(QString::number(m_copias), QString::number(m_ignorados));
    if (m_esgotados)
        texto += QStringLiteral("\nNão há endereço depois de %1: as demais cópias não foram criadas.")
                     .arg(std::numeric_limits<int32_t>::max());
    return texto;
}
