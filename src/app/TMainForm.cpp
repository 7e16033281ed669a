// Start-up, closing and shutdown of the main window, and the project's modified state.
#include "TMainForm.h"

#include "EditorPaginas.h"
#include "Guardado.h"
#include "PainelCabecalho.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "SingleInstance.h"
#include "comm/PluginRegistry.h"
#include "common/Folders.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/Mensagens.h"
#include "project/Projeto.h"
#include "update/TemplatesThread.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <utility>

const QString TMainForm::Versao = QStringLiteral("Tavix 1.23");

TMainForm::TMainForm(Opcoes opcoes, QWidget *parent) : QWidget(parent), m_opcoes(opcoes)
{
    montarJanela();
    montarMenus();
    ligarArvore();
    m_paginas = std::make_unique<EditorPaginas>(m_tbEquip, m_pcEquip, this);
    // An edit changes the device and what the project file would hold.
    connect(m_paginas.get(), &EditorPaginas::deviceModified, this,
            [this](Equipamento *e) { Guard::run([&] { equipModificado(e); }); });
    Mensagens::setJanelaPrincipal(this);

    if (m_opcoes.instanciaUnica) {
        m_ui = std::make_unique<SingleInstance>();
        if (!m_ui->iniciar(Folders::programDir())) {
            m_outraInstancia = true;
            return;
        }
        connect(m_ui.get(), &SingleInstance::restaurar, this, guardado([this] { restaurar(); }));
    }

    m_registry = std::make_unique<PluginRegistry>();
    m_projeto = std::make_unique<Projeto>();
    m_modelo->setProjeto(m_projeto.get());
    try {
        m_registry->LoadPlugins();
        // Without its trailing line break: a caption shows no line breaks.
        setWindowTitle(Versao + QStringLiteral(" [") + lerPackageRelease() + u']');
        // The first scan's unreadable templates are named once, over the window.
        static bool primeiraVarredura = true;
        if (ListaTemplatesGlobal::Instance() && std::exchange(primeiraVarredura, false))
            QTimer::singleShot(0, this, guardado([this] { avisarIgnorados(); }));
        if (m_opcoes.atualizarTemplates) m_updater = std::make_unique<TemplatesThread>(this, this);
    } catch (...) {
        encerrar();
        throw;
    }

    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

TMainForm::~TMainForm()
{
    encerrar();
}

QString TMainForm::lerPackageRelease()
{
    QFile arquivo(QDir(Folders::programDir()).filePath(QStringLiteral("package.release")));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UserError(QStringLiteral("Arquivo 'package.release' não encontrado."));
    QString texto = QString::fromUtf8(arquivo.read(64 * 1024));
    while (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        texto.chop(1);
    // A line break inside would break the caption; the lines are shown side by side.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    return texto;
}

void TMainForm::encerrar()
{
    if (m_encerrando) return;
    m_encerrando = true;
    // Stop first, join last: a download in progress ends at its next check meanwhile.
    if (m_updater) m_updater->requestInterruption();
    // The pages go without committing: no question or message while the window goes down.
    m_paginas.reset();
    // The tree lets go of the project before the networks and devices are freed.
    m_modelo->setProjeto(nullptr);
    m_projeto.reset();
    if (m_registry) m_registry->UnloadAll();
    m_registry.reset();
    m_updater.reset();
    if (m_opcoes.destruirCatalogo) ListaTemplatesGlobal::Destroy();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A run's devices are in use until its dialog closes.
    if (m_executando) {
        event->ignore();
        return;
    }
    bool fechar = true;
    Guard::run([&] { fechar = FormClose(); });
    if (fechar)
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormClose()
{
    commitFocused();
    bool fechar = true;
    if (HaEquipsModificados() &&
        !Mensagens::pergunta(
            QStringLiteral("Há um ou mais equipamentos com dados modificados e não escritos. "
                           "Tem certeza que deseja sair?"),
            true, this))
        fechar = false;
    // Asked whenever it applies, also after a No to the first question.
    if (m_projetoModificado &&
        !Mensagens::pergunta(
            QStringLiteral("As modificações do projeto não foram salvas. Tem certeza que deseja sair?"), true,
            this))
        fechar = false;
    // The updater keeps running when the window stays; shutdown stops it.
    return fechar;
}

void TMainForm::restaurar()
{
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::SetProjetoModificado(bool valor)
{
    if (valor == m_projetoModificado) return;
    m_projetoModificado = valor;
    m_pfRedes->setTexto(valor ? QStringLiteral("Redes*") : QStringLiteral("Redes"));
}

bool TMainForm::HaEquipsModificados() const
{
    return m_projeto && m_projeto->HaEquipsModificados();
}

std::unique_ptr<ListaEquips> TMainForm::ListaEquipsModificados() const
{
    auto lista = std::make_unique<ListaEquips>();
    if (Rede *rede = m_modelo->GetRede(focado()))
        for (uint32_t i = 0; i < rede->equips.Count(); ++i)
            if (rede->equips.At(i)->modified) lista->Add(rede->equips.At(i));
    return lista;
}

Rede *TMainForm::GetRede(const QModelIndex &node) const
{
    return m_modelo->GetRede(node);
}

bool TMainForm::EnderecoExiste(const Rede &rede, int32_t address)
{
    return Projeto::EnderecoExiste(rede, address);
}

QModelIndex TMainForm::focado() const
{
    const QModelIndex atual = m_vtRedes->currentIndex();
    return atual.isValid() ? atual.siblingAtColumn(0) : QModelIndex();
}

void TMainForm::ShowPanelTemplates(bool visible)
{
    if (m_encerrando) return;
    m_PanelTemplates->setVisible(visible);
}

void TMainForm::SetProgressTemplates(int position)
{
    if (m_encerrando) return;
    m_ProgressBarTemplates->setValue(qBound(0, position, 100));
}

void TMainForm::ReloadTemplates()
{
    if (m_encerrando) return;
    Guard::run([this] {
        ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance();
        if (!catalogo) return;
        catalogo->Reload();
        avisarIgnorados();
    });
}

void TMainForm::avisarIgnorados()
{
    ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance();
    if (!catalogo || m_encerrando) return;
    const auto ignorados = catalogo->Ignorados();
    if (ignorados.isEmpty()) return;
    QStringList linhas;
    for (const auto &i : ignorados)
        linhas << (i.motivo.contains(i.arquivo) ? i.motivo : i.arquivo + QStringLiteral(": ") + i.motivo);
    Mensagens::aviso(QStringLiteral("Os seguintes templates não puderam ser lidos e foram ignorados:\n") +
                         linhas.join(u'\n'),
                     this);
}

void TMainForm::commitFocused()
{
    if (m_paginas) m_paginas->CommitFocused();
}

void TMainForm::descartarPaginas()
{
    if (m_paginas) m_paginas->Descartar();
}

void TMainForm::montarPaginas(Equipamento &equip)
{
    if (m_paginas) m_paginas->MontarPaginas(equip);
}

void TMainForm::reconstruirPaginas()
{
    if (!m_paginas || m_encerrando) return;
    const Equipamento *antes = m_paginas->equipamento();
    const int aba = m_tbEquip->currentIndex();
    vtRedesFocusChanged(focado());
    if (antes && m_paginas->equipamento() == antes && aba > 0 && aba < m_tbEquip->count())
        m_tbEquip->setCurrentIndex(aba);
}

std::function<void()> TMainForm::comando(void (TMainForm::*handler)(), bool reconstruir)
{
    return [this, handler, reconstruir] {
        Guard::run([&] {
            commitFocused();
            (this->*handler)();
        });
        // Also after a failure: the command may have got halfway.
        if (reconstruir) Guard::run([this] { reconstruirPaginas(); });
    };
}
