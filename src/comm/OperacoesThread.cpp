/*
 * Applies an ordered list of operations to each device of a list on a worker thread, reporting to
 * a view on the main thread. run walks the rows until the view is cancelled, calling processar,
 * which dispatches each operation code and stops at the first failure. Every plug-in call goes
 * through plugin(), which adds its time to m_tempoPluginNs. View updates are posted to m_contexto
 * either queued (status, progress, completion) or blocking (failures, catalogue lookups, device
 * replacement, Terminado); since all go through one object's queue they arrive in posting order.
 * Reads decode into a fresh device and swap it into the project on the main thread; writes can
 * save before and after bytes to the history folder and read back to verify.
 */
#include "OperacoesThread.h"

#include "common/Configuracoes.h"
#include "common/Guard.h"
#include "common/PlatformDateTime.h"
#include "devices/Historico.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "model/VxBuffer.h"
#include "project/Rede.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>

const QString OperacoesThread::MsgAguardando = QStringLiteral("Aguardando");
const QString OperacoesThread::MsgConcluido = QStringLiteral("Concluído");
const QString OperacoesThread::MsgSemInfo = QStringLiteral("Impossível ler informações!");
const QString OperacoesThread::MsgIdDiferente = QStringLiteral("Equipamento com ID diferente do projeto.");
const QString OperacoesThread::MsgConverter = QStringLiteral("Impossível converter os dados!");
const QString OperacoesThread::MsgTimeoutLer = QStringLiteral("Timeout ao ler dados ");
const QString OperacoesThread::MsgTimeoutEscrever = QStringLiteral("Timeout ao escrever dados");
const QString OperacoesThread::MsgReset = QStringLiteral("Erro ao resetar equipamento");
const QString OperacoesThread::MsgRelogio = QStringLiteral("Erro ajustando relógio");
// %1 is filled with the index of the first byte that read back differently.
const QString OperacoesThread::MsgVerificacao = QStringLiteral("Verificação falhou: byte %1 difere");
const QString OperacoesThread::MsgTamanhoInvalido =
    QStringLiteral("Tamanho de bloco inválido informado pelo equipamento");

namespace
{
// Pieces of a transfer: count of pieces for `total` bytes in pieces of `chunk`.
uint32_t pecas(uint32_t total, uint32_t chunk)
{
    // Ceiling division: pecas(1000, 256) is 3 + 1 = 4, pecas(512, 256) is 2. Callers reject a
    // chunk of zero before calling.
    return total / chunk + (total % chunk ? 1 : 0);
}

int percentual(uint32_t feitas, uint32_t total)
{
    // Truncates toward zero: percentual(3, 4) is int(25.0 * 3) = 75.
    return int(100.0 / double(total) * double(feitas));
}
} // namespace

// The history folder and both settings are read once here, so a run keeps the values current when
// it was built.
OperacoesThread::OperacoesThread(QObject *contexto, OperacoesView &view, const Operacoes &operacoes,
                                 ListaEquips &lista, Rede &rede)
    : m_contexto(contexto), m_view(view), m_operacoes(operacoes), m_lista(lista), m_rede(rede),
      m_pastaHistorico(Historico::Pasta(QString())), m_verificar(Configuracoes::VerificarEscrita()),
      m_historico(Configuracoes::Historico())
{
}

OperacoesThread::~OperacoesThread()
{
    wait();
}

QString OperacoesThread::BloqueioEscrita(const Equipamento &equip)
{
    // Its values are the template's defaults standing in for data that could not be read back.
    return equip.Danificado() ? Equipamento::MsgEscritaDanificado : QString();
}

template <class F> auto OperacoesThread::plugin(F &&f)
{
    QElapsedTimer t;
    t.start();
    // f receives the network's CommHandle and runs on the calling thread; elapsed nanoseconds
    // accumulate across all plug-in calls.
    auto r = f(*m_rede.comm);
    m_tempoPluginNs += t.nsecsElapsed();
    return r;
}

void OperacoesThread::naPrincipal(const std::function<void()> &f)
{
    // Blocks the worker until f has run on m_contexto's thread, which is why f and the caller's
    // locals can be captured by reference.
    QMetaObject::invokeMethod(
        m_contexto, [&f] { Guard::run(f); }, Qt::BlockingQueuedConnection);
}

void OperacoesThread::semEsperar(std::function<void()> f)
{
    // Events posted to one object run in the order they were posted, blocking calls included,
    // and the run ends with a blocking call: the view sees the same sequence without the worker
    // waiting for each step of it.
    QMetaObject::invokeMethod(
        m_contexto, [f = std::move(f)] { Guard::run(f); }, Qt::QueuedConnection);
}

void OperacoesThread::status(int linha, const QString &texto, OperacoesView::Cor cor)
{
    // Values are captured by copy because the worker does not wait for the lambda to run.
    semEsperar([this, linha, texto, cor] { m_view.SetStatus(texto, linha, cor); });
}

bool OperacoesThread::falha(int linha, const QString &texto)
{
    // The reason is stored only when a list of reasons was supplied and the row lies inside it.
    if (m_motivos && linha >= 0 && size_t(linha) < m_motivos->size()) (*m_motivos)[size_t(linha)] = texto;
    // A device's outcome is shown before the run moves on.
    naPrincipal([&] { m_view.SetStatus(texto, linha, OperacoesView::Cor::Vermelho); });
    // Always false, so callers can write return falha(...).
    return false;
}

void OperacoesThread::progresso(int linha, int valor)
{
    semEsperar([this, linha, valor] { m_view.SetProgress(linha, valor); });
}

void OperacoesThread::run()
{
    const int total = int(m_lista.Count());
    // Every row starts unsuccessful, so rows left untried by a cancel stay false.
    m_sucesso.assign(size_t(total), false);
    if (m_lidos) {
        m_lidos->clear();
        m_lidos->resize(size_t(total));
    }
    if (m_motivos) m_motivos->assign(size_t(total), QString());
    // Cancel is checked between rows only; a row already started runs all its operations.
    for (int linha = 0; linha < total && !m_view.Cancelado(); ++linha) {
        // Without an interface each remaining row fails with the same message instead of ending
        // the run.
        if (!m_rede.comm) {
            falha(linha, QStringLiteral("A rede não está conectada!"));
            continue;
        }
        QString erro;
        bool ok = false;
        // An unexpected error fails the device; the run goes on.
        if (!Guard::capture([&] { ok = processar(linha); }, &erro)) falha(linha, erro);
        m_sucesso[size_t(linha)] = ok;
    }
    // Posted blocking and last: every queued status and progress step reaches the view before
    // Terminado, and run returns only after it.
    naPrincipal([&] { m_view.Terminado(); });
}

bool OperacoesThread::processar(int linha)
{
    // Set by escrever when it wrote data converted to the device's version.
    bool escritaConvertida = false;
    for (int i = 0; i < m_operacoes.Count(); ++i) {
        bool ok = true;
        switch (m_operacoes.At(i)) {
        case LER:
            ok = ler(linha);
            break;
        case COMPARAR:
            ok = comparar(linha);
            break;
        case ESCREVER:
            ok = escrever(linha, &escritaConvertida);
            break;
        case RESETAR:
            ok = resetar(linha);
            break;
        case AJUSTAR_RELOGIO:
            ok = ajustarRelogio(linha);
            break;
        default:
            break;
        }
        // The first failed operation ends the row: with LER then RESETAR, a failed read means the
        // device is never reset.
        if (!ok) return false;
    }
    Equipamento *e = m_lista.At(uint32_t(linha));
    // Only a transfer makes the device's data equal to the project's; a write of converted
    // data leaves the project's device as unwritten as it was.
    const bool limpar = m_operacoes.TransfereDados() && !escritaConvertida;
    // Posted in order without waiting: the device stays alive and in place while the dialog is
    // up, and the run's blocking end lets every step reach the view before it closes.
    semEsperar([this, e, limpar, linha] {
        // Runs on the main thread, where the view also reads this flag.
        if (limpar) e->modified = false;
        m_view.SetStatus(MsgConcluido, linha, OperacoesView::Cor::Verde);
        m_view.SetProgress(linha, 100);
    });
    return true;
}

OperacoesThread::Verificacao OperacoesThread::Verificar(int linha, Equipamento &e)
{
    // v.ok starts false, so each early return below reports failure.
    Verificacao v;
    status(linha, QStringLiteral("Verificando..."));
    EQUIPINFO info{};
    if (!plugin([&](CommHandle &c) { return c.getEquipInfo(e.end, info); })) {
        falha(linha, MsgSemInfo);
        return v;
    }
    status(linha, QStringLiteral("Validando..."));
    v.tam_bloco = info.tam_bloco;
    v.v_dados = info.v_dados;
    v.nome = CommHandle::fieldText(info.nome);
    // A different device type at this address stops every operation on it.
    if (e.id_equip != info.id_equip) {
        falha(linha, MsgIdDiferente);
        return v;
    }
    // Same data version: no conversion, v.convertido stays null and callers use the project
    // device.
    if (info.v_dados == e.v_dados) {
        v.ok = true;
        return v;
    }
    status(linha, QStringLiteral("Convertendo dados..."));
    // The catalogue is rescanned on the main thread; look it up there.
    std::optional<ListaTemplatesGlobal::Template> modelo;
    // The blocking call lets modelo be filled by reference before the worker reads it.
    naPrincipal([&] {
        if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
            modelo = catalogo->Find(info.id_equip, info.v_dados);
    });
    if (!modelo) {
        falha(linha, MsgConverter);
        return v;
    }
    auto novo = std::make_unique<Equipamento>();
    if (!novo->LoadTemplate(modelo->caminho, true)) {
        falha(linha, MsgConverter);
        return v;
    }
    LogConversao log;
    const bool convertido = novo->ConvertFrom(e, &log);
    // The log is shown even when the conversion fails, so the view can explain why.
    naPrincipal([&] { m_view.SetConversao(linha, log); });
    if (!convertido) {
        falha(linha, MsgConverter);
        return v;
    }
    v.convertido = std::move(novo);
    v.ok = true;
    return v;
}

std::unique_ptr<Equipamento> OperacoesThread::copiaVazia(int linha, const Equipamento &e)
{
    std::unique_ptr<Equipamento> copia;
    // m_tamModelo caches each template's block size, filled whenever a copy was built from that
    // template.
    const auto tam = m_tamModelo.find(e.TemplatePath());
    // Reuses the device a previous read replaced (m_reserva) when template, id and version match:
    // after row 0 is read its old device is kept, and row 1 of the same model takes it instead of
    // loading the template.
    if (m_reserva && tam != m_tamModelo.end() && m_reserva->TemplatePath() == e.TemplatePath() &&
        m_reserva->id_equip == e.id_equip && m_reserva->v_dados == e.v_dados) {
        // Decoding sets every variable, so only what belongs to the unit is left to set.
        copia = std::move(m_reserva);
        // Restored from the cache because a read may have overwritten this object's block size
        // with the device's.
        copia->tam_bloco = tam->second;
        copia->modified = false;
        copia->lastOperationOk = true;
    } else if (!e.TemplatePath().isEmpty() && e.LoadError().isEmpty()) {
        // The project device was built from this template: a copy of it costs far less than
        // building the file again, and decoding replaces every value it carries.
        copia = e.CopiaDoModelo();
        m_tamModelo[e.TemplatePath()] = copia->tam_bloco;
    } else {
        // Last resort: load the template file, and failing that ask the catalogue for its current
        // path.
        copia = std::make_unique<Equipamento>();
        if (!copia->LoadTemplate(e.TemplatePath(), false)) {
            // The file may have moved since the project was opened: the catalogue knows where it is now.
            std::optional<ListaTemplatesGlobal::Template> modelo;
            naPrincipal([&] {
                if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
                    modelo = catalogo->Find(e.id_equip, e.v_dados);
            });
            if (!modelo || !copia->LoadTemplate(modelo->caminho, false)) {
                falha(linha, copia->LoadError());
                return nullptr;
            }
        } else {
            m_tamModelo[e.TemplatePath()] = copia->tam_bloco;
        }
    }
    // Only the unit's own fields are copied from the project device; everything else comes from
    // the template.
    copia->end = e.end;
    copia->end_string = e.end_string;
    copia->hasAddress = e.hasAddress;
    copia->local = e.local;
    return copia;
}

bool OperacoesThread::ler(int linha)
{
    Equipamento *e = m_lista.At(uint32_t(linha));
    Verificacao v = Verificar(linha, *e);
    std::unique_ptr<Equipamento> novo =
        v.ok ? (v.convertido ? std::move(v.convertido) : copiaVazia(linha, *e)) : nullptr;
    // Marks the project device failed on the main thread, where it is shown.
    const auto falhou = [&] {
        naPrincipal([&] { e->lastOperationOk = false; });
        return false;
    };
    if (!novo) return falhou();
    // The device decides the size of a "vxconfigs" block.
    if (novo->modo_template == QLatin1String("vxconfigs")) novo->tam_bloco = v.tam_bloco;
    const uint32_t tamanho = novo->tam_bloco;
    // The size is bounded before VxBuffer allocates it.
    if (tamanho > MaxBloco) {
        falha(linha, MsgTamanhoInvalido);
        return falhou();
    }
    VxBuffer buffer(tamanho);
    if (tamanho > 0) {
        status(linha, QStringLiteral("Lendo dados..."));
        const uint32_t chunk = plugin([](CommHandle &c) { return c.getMaxBlockSize(); });
        if (chunk == 0) {
            falha(linha, MsgTamanhoInvalido);
            return falhou();
        }
        const uint32_t n = pecas(tamanho, chunk);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t offset = i * chunk;
            // The last piece takes the rest: 1000 bytes in pieces of 256 read at offsets 0, 256,
            // 512, 768, the last with count 232.
            const uint32_t count = i + 1 < n ? chunk : tamanho - offset;
            if (!plugin([&](CommHandle &c) {
                    return c.readBlock(e->end, offset, count, buffer.GetData() + offset);
                })) {
                falha(linha, MsgTimeoutLer + QString::number(tamanho));
                return falhou();
            }
            progresso(linha, percentual(i + 1, n));
        }
    }
    QString motivo;
    bool decodificado = false;
    // An exception and a false result both fail the row with the reason DecodeData or the
    // exception gave.
    if (!Guard::capture([&] { decodificado = novo->DecodeData(buffer, &motivo); }, &motivo) ||
        !decodificado) {
        falha(linha, motivo);
        return falhou();
    }
    EQUIPINFO info{};
    // A failed request here is ignored; the decoded value of local stays.
    if (plugin([&](CommHandle &c) { return c.getEquipInfo(e->end, info); }))
        novo->local = CommHandle::fieldText(info.local);
    novo->tam_bloco = tamanho;
    novo->modified = false;
    novo->lastOperationOk = true;
    // The read device takes the project device's place in one step on the main thread.
    Equipamento *antigo = e;
    Equipamento *lido = novo.release();
    bool trocado = false;
    // Replaced in the network's list and, when the run's list is a different one, in that one too;
    // m_substituicao lets the caller update its own references.
    naPrincipal([&] {
        m_rede.equips.Replace(antigo, lido);
        if (&m_lista != &m_rede.equips) m_lista.Replace(antigo, lido);
        trocado = true;
        if (m_substituicao) m_substituicao(antigo, lido);
        m_view.SetLocal(linha, lido->local);
    });
    // The lambda never ran, so lido was never inserted anywhere and is still owned here.
    if (!trocado) {
        delete lido;
        return falha(linha, MsgConverter);
    }
    // The old project device is kept for copiaVazia to reuse; resetting m_reserva frees the
    // previous one.
    m_reserva.reset(antigo);
    return true;
}

bool OperacoesThread::escrever(int linha, bool *convertido)
{
    Equipamento *e = m_lista.At(uint32_t(linha));
    const auto falhou = [&] {
        naPrincipal([&] { e->lastOperationOk = false; });
        return false;
    };
    // A damaged device is refused before any request reaches it.
    const QString bloqueio = BloqueioEscrita(*e);
    if (!bloqueio.isEmpty()) {
        falha(linha, bloqueio);
        return falhou();
    }
    Verificacao v = Verificar(linha, *e);
    if (!v.ok) return falhou();
    // Converted data is written for this run only; the project keeps its device.
    Equipamento *alvo = v.convertido ? v.convertido.get() : e;
    if (v.convertido) *convertido = true;
    std::unique_ptr<VxBuffer> buffer;
    QString erro;
    if (!Guard::capture([&] { buffer = alvo->EncodeData(); }, &erro)) {
        falha(linha, erro);
        return falhou();
    }
    // A null buffer counts as zero bytes: nothing is written or verified.
    const uint32_t tamanho = buffer ? buffer->GetSize() : 0;
    const bool guardar = m_historico;
    const bool conferir = m_verificar && tamanho > 0;
    // The history read allocates the device's reported block size, so that size is bounded too.
    if (guardar && v.tam_bloco > MaxBloco) {
        falha(linha, MsgTamanhoInvalido);
        return falhou();
    }
    uint32_t chunk = 0;
    // The piece size is asked only when something will actually be transferred.
    if (tamanho > 0 || (guardar && v.tam_bloco > 0)) {
        chunk = plugin([](CommHandle &c) { return c.getMaxBlockSize(); });
        if (chunk == 0) {
            falha(linha, MsgTamanhoInvalido);
            return falhou();
        }
    }
    // One progress over the three steps.
    const uint32_t nAntes = guardar && v.tam_bloco > 0 ? pecas(v.tam_bloco, chunk) : 0;
    const uint32_t nEscrita = tamanho > 0 ? pecas(tamanho, chunk) : 0;
    // With history of a 512-byte block, 512 bytes to write, pieces of 256 and verification: 2 + 2
    // + 2 = 6 pieces, each moving the bar about 16 points.
    const uint32_t total = nAntes + nEscrita + (conferir ? nEscrita : 0);
    uint32_t feitas = 0;

    Historico::Entrada entrada;
    entrada.modelo = e->nome_equip;
    entrada.id_equip = e->id_equip;
    entrada.rede = m_rede.nome;
    entrada.equipamento = v.nome;
    entrada.end = e->end;
    if (guardar) {
        // What the device held, kept before anything is written: bytes as read, decodable or not.
        status(linha, QStringLiteral("Lendo dados atuais..."));
        QByteArray atual(qsizetype(v.tam_bloco), '\0');
        // A failed read aborts before anything is written, leaving the device untouched.
        if (v.tam_bloco > 0 && !lerBloco(linha, e->end, reinterpret_cast<uint8_t *>(atual.data()),
                                         v.tam_bloco, chunk, &feitas, total))
            return falhou();
        entrada.evento = Historico::EventoAntes;
        entrada.v_dados = v.v_dados;
        entrada.dados = atual;
        entrada.hora = QDateTime::currentDateTime();
        // A failed history save also aborts before writing.
        if (!Historico::Gravar(m_pastaHistorico, entrada, &erro)) {
            falha(linha, erro);
            return falhou();
        }
    }

    status(linha, QStringLiteral("Escrevendo dados..."));
    for (uint32_t i = 0; i < nEscrita; ++i) {
        const uint32_t offset = i * chunk;
        const uint32_t count = i + 1 < nEscrita ? chunk : tamanho - offset;
        if (!plugin([&](CommHandle &c) {
                return c.writeBlock(e->end, offset, buffer->GetData() + offset, count);
            })) {
            falha(linha, MsgTimeoutEscrever);
            return falhou();
        }
        progresso(linha, percentual(++feitas, total));
    }

    // Compares byte by byte and reports the first index that differs.
    if (conferir) {
        status(linha, QStringLiteral("Conferindo dados gravados..."));
        QByteArray gravado(qsizetype(tamanho), '\0');
        if (!lerBloco(linha, e->end, reinterpret_cast<uint8_t *>(gravado.data()), tamanho, chunk, &feitas,
                      total))
            return falhou();
        const uint8_t *esperado = buffer->GetData();
        for (uint32_t i = 0; i < tamanho; ++i) {
            if (uint8_t(gravado[qsizetype(i)]) != esperado[i]) {
                falha(linha, MsgVerificacao.arg(i));
                return falhou();
            }
        }
    }

    if (guardar) {
        entrada.evento = Historico::EventoDepois;
        // The before entry holds the device's version, the after entry the version actually
        // written, which differs after a conversion.
        entrada.v_dados = alvo->v_dados;
        entrada.dados = QByteArray(reinterpret_cast<const char *>(buffer->GetData()), qsizetype(tamanho));
        entrada.hora = QDateTime::currentDateTime();
        if (!Historico::Gravar(m_pastaHistorico, entrada, &erro)) {
            falha(linha, erro);
            return falhou();
        }
    }
    return true;
}

bool OperacoesThread::lerBloco(int linha, int32_t end, uint8_t *destino, uint32_t tamanho, uint32_t chunk,
                               uint32_t *feitas, uint32_t total)
{
    // feitas and total belong to the caller, so several reads and writes share one progress bar.
    const uint32_t n = pecas(tamanho, chunk);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = i * chunk;
        const uint32_t count = i + 1 < n ? chunk : tamanho - offset;
        if (!plugin([&](CommHandle &c) { return c.readBlock(end, offset, count, destino + offset); }))
            return falha(linha, MsgTimeoutLer + QString::number(tamanho));
        progresso(linha, percentual(++*feitas, total));
    }
    return true;
}

bool OperacoesThread::comparar(int linha)
{
    const Equipamento *e = m_lista.At(uint32_t(linha));
    status(linha, QStringLiteral("Verificando..."));
    // An empty copy of the project's model that will hold the device's data in the project's
    // version.
    std::unique_ptr<Equipamento> lido = copiaVazia(linha, *e);
    if (!lido) return false;
    // The device's own data version when it differs from the project's.
    EQUIPINFO info{};
    if (!plugin([&](CommHandle &c) { return c.getEquipInfo(e->end, info); })) return falha(linha, MsgSemInfo);
    if (info.id_equip != e->id_equip) return falha(linha, MsgIdDiferente);
    std::unique_ptr<Equipamento> doEquip;
    // The device runs another data version: its data is decoded with its own template and then
    // converted into lido.
    if (info.v_dados != e->v_dados) {
        std::optional<ListaTemplatesGlobal::Template> modelo;
        naPrincipal([&] {
            if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
                modelo = catalogo->Find(info.id_equip, info.v_dados);
        });
        doEquip = std::make_unique<Equipamento>();
        if (!modelo || !doEquip->LoadTemplate(modelo->caminho, false)) return falha(linha, MsgConverter);
        doEquip->end = e->end;
    }
    Equipamento &destino = doEquip ? *doEquip : *lido;
    // As in ler, the device decides the size of a "vxconfigs" block.
    if (destino.modo_template == QLatin1String("vxconfigs")) destino.tam_bloco = info.tam_bloco;
    const uint32_t tamanho = destino.tam_bloco;
    if (tamanho > MaxBloco) return falha(linha, MsgTamanhoInvalido);
    VxBuffer buffer(tamanho);
    if (tamanho > 0) {
        status(linha, QStringLiteral("Lendo dados..."));
        const uint32_t chunk = plugin([](CommHandle &c) { return c.getMaxBlockSize(); });
        if (chunk == 0) return falha(linha, MsgTamanhoInvalido);
        uint32_t feitas = 0;
        // total is just this read's piece count, so the bar covers this read alone.
        if (!lerBloco(linha, e->end, buffer.GetData(), tamanho, chunk, &feitas, pecas(tamanho, chunk)))
            return false;
    }
    QString motivo;
    bool decodificado = false;
    if (!Guard::capture([&] { decodificado = destino.DecodeData(buffer, &motivo); }, &motivo) ||
        !decodificado)
        return falha(linha, motivo);
    // After conversion the version and id are set to the project's, so the result compares as the
    // same model even where values kept their defaults.
    if (doEquip) {
        status(linha, QStringLiteral("Convertendo dados..."));
        // Defaults first, so whatever the conversion cannot carry holds the template's default.
        lido->LoadDefaults();
        LogConversao log;
        const bool convertido = lido->ConvertFrom(*doEquip, &log);
        naPrincipal([&] { m_view.SetConversao(linha, log); });
        // What could not be carried keeps its default and shows in the log; the rest compares.
        Q_UNUSED(convertido)
        lido->v_dados = e->v_dados;
        lido->id_equip = e->id_equip;
    }
    // Without a result list the read data is discarded, though the row still counts as successful.
    if (m_lidos) (*m_lidos)[size_t(linha)] = std::move(lido);
    return true;
}

bool OperacoesThread::resetar(int linha)
{
    const Equipamento *e = m_lista.At(uint32_t(linha));
    status(linha, QStringLiteral("Resetando..."));
    if (!plugin([&](CommHandle &c) { return c.resetEquip(e->end); })) return falha(linha, MsgReset);
    return true;
}

bool OperacoesThread::ajustarRelogio(int linha)
{
    const Equipamento *e = m_lista.At(uint32_t(linha));
    status(linha, QStringLiteral("Ajustando relógio..."));
    // The computer's current time, converted by PlatformDateTime into the double passed to
    // setDateTime.
    const double agora = PlatformDateTime::fromDateTime(QDateTime::currentDateTime());
    if (!plugin([&](CommHandle &c) { return c.setDateTime(e->end, agora); })) return falha(linha, MsgRelogio);
    return true;
}
