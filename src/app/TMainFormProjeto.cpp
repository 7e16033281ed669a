// Opening and saving the project file.
#include "PainelCabecalho.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "comm/CommHandle.h"
#include "comm/PluginRegistry.h"
#include "common/Configuracoes.h"
#include "common/Guard.h"
#include "devices/Historico.h"
#include "dialogs/Mensagens.h"
#include "project/ProjectFile.h"

// Commits a pending edit first, so a value still being typed counts as a change. It then asks two
// questions in order, first about unwritten device data and then about the unsaved project. A No
// to either keeps the current project.
bool TMainForm::podeTrocarProjeto()
{
    commitFocused();
    if (HaEquipsModificados() &&
        !Mensagens::pergunta(
            QStringLiteral("Há um ou mais equipamentos com dados modificados e não escritos. "
                           "Tem certeza que deseja carregar outro projeto?"),
            true, this))
        return false;
    if (m_projetoModificado &&
        !Mensagens::pergunta(
            QStringLiteral("O projeto atual não foi salvo. Tem certeza que deseja carregar outro?"), true,
            this))
        return false;
    return true;
}

void TMainForm::btAbrirClick()
{
    if (!podeTrocarProjeto()) return;
    const QString arquivo = Mensagens::abrirProjeto(m_arquivoProjeto, this);
    // An empty name means the file dialog was cancelled.
    if (arquivo.isEmpty()) return;
    AbrirProjeto(arquivo);
}

void TMainForm::AbrirProjeto(const QString &arquivo)
{
    std::unique_ptr<Projeto> novo;
    // The loader creates each network's interface through the plug-in registry, keyed by the
    // network's dll name.
    const InterfaceFactory fabrica = [this](const QString &dll) {
        return m_registry->CreateInterfaceFor(dll);
    };
    try {
        novo = ProjectFile::Load(arquivo, fabrica);
    } catch (const ProjectLoadError &e) {
        // A file that is not a project leaves the current one as it was, name included.
        if (e.kind() != ProjectLoadError::InvalidFile) {
            trocarProjeto(std::make_unique<Projeto>());
            m_arquivoProjeto.clear();
            atualizarTitulo();
        }
        Mensagens::erro(e.message(), this);
        return;
    } catch (...) {
        const QString motivo = Guard::currentExceptionText();
        trocarProjeto(std::make_unique<Projeto>());
        m_arquivoProjeto.clear();
        atualizarTitulo();
        Mensagens::erro(QStringLiteral("Não foi possível carregar o projeto.\n") + motivo, this);
        return;
    }
    // On success the tree is filled before the project is marked unmodified, recorded as recent
    // and titled.
    trocarProjeto(std::move(novo));
    m_arquivoProjeto = arquivo;
    m_vtRedes->expandAll();
    // The keyboard starts on the first network, ready for its menu or F5.
    if (m_modelo->rowCount() > 0) m_vtRedes->setCurrentIndex(m_modelo->index(0, 0));
    m_vtRedes->setFocus(Qt::OtherFocusReason);
    SetProjetoModificado(false);
    Configuracoes::adicionarRecente(arquivo);
    atualizarTitulo();
    // Damaged devices are only warned about after the project is fully shown; loading is not
    // undone.
    const QString danificados = ProjectFile::AvisoDanificados(*m_projeto);
    if (!danificados.isEmpty()) Mensagens::aviso(danificados, this);
}

// Pages are discarded and the history cleared before the model switches to the new project. After
// the swap, novo holds the old project, and its reset frees it. The focus handler then runs for
// the new tree's focus.
void TMainForm::trocarProjeto(std::unique_ptr<Projeto> novo)
{
    descartarPaginas();
    LimparHistorico();
    m_modelo->setProjeto(novo.get());
    // The old project (its networks disconnected and freed) goes after the tree let go of it.
    std::swap(m_projeto, novo);
    novo.reset();
    atualizarBoasVindas();
    vtRedesFocusChanged(focado());
}

void TMainForm::btSalvarClick()
{
    // A project that has never had a file name is saved through Save As.
    if (m_arquivoProjeto.isEmpty()) {
        btSalvarComoClick();
        return;
    }
    commitFocused();
    // A project without networks is refused, as it is in Save As.
    if (m_projeto->Count() == 0) {
        Mensagens::erro(QStringLiteral("Não há nenhuma rede no projeto. Impossível salvar."), this);
        return;
    }
    SalvarProjeto();
}

void TMainForm::btSalvarComoClick()
{
    commitFocused();
    if (m_projeto->Count() == 0) {
        Mensagens::erro(QStringLiteral("Não há nenhuma rede no projeto. Impossível salvar."), this);
        return;
    }
    const QString arquivo = Mensagens::salvarProjeto(m_arquivoProjeto, this);
    if (arquivo.isEmpty()) return;
    const QString anterior = m_arquivoProjeto;
    m_arquivoProjeto = arquivo;
    // A project that had no previous name has no history folder to carry over.
    if (!SalvarProjeto() || anterior.isEmpty()) return;
    // The blocks written so far belong to the new name too; the old project keeps its own.
    const QString origem = Historico::Pasta(anterior);
    const QString destino = Historico::Pasta(arquivo);
    QString erro;
    // When both names map to the same folder nothing is copied. A failed copy is only a warning,
    // since the project itself is already saved.
    if (origem != destino && !Historico::Copiar(origem, destino, &erro)) Mensagens::aviso(erro, this);
}

bool TMainForm::SalvarProjeto()
{
    const QString falha = QStringLiteral("Erro ao salvar projeto!");
    QString motivo;
    // Guard::capture runs the save and returns false with the exception text in motivo when it
    // throws.
    if (!Guard::capture([this] { ProjectFile::Save(m_arquivoProjeto, *m_projeto); }, &motivo)) {
        // The previous file is intact: the new one replaces it only once complete.
        Mensagens::erro(motivo.startsWith(falha) ? motivo : falha + QStringLiteral("\n") + motivo, this);
        return false;
    }
    SetProjetoModificado(false);
    Configuracoes::adicionarRecente(m_arquivoProjeto);
    atualizarTitulo();
    Mensagens::informa(QStringLiteral("Projeto salvo com sucesso."), this);
    return true;
}
