// Exporting a device's configuration and printing the project report.
#include "RedesModel.h"
#include "RelatorioProjeto.h"
#include "TMainForm.h"
#include "common/SafeFile.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "dialogs/Mensagens.h"
#include "project/ExportaConfig.h"
#include "project/Projeto.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// A proposed file name: the device's model and address, without characters file systems refuse.
QString nomeProposto(const QString &base, const QString &sufixo)
{
    QString nome = base;
    nome.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    return nome.trimmed() + QLatin1Char('.') + sufixo;
}

void gravar(const QString &arquivo, const QByteArray &bytes)
{
    QString motivo;
    // Thrown, not returned: callers do not catch it, so the success message after gravar is
    // skipped on failure.
    if (!SafeFile::write(arquivo, bytes, &motivo))
        throw UserError(QStringLiteral("Não foi possível gravar o arquivo '%1'.\n%2").arg(arquivo, motivo));
}

// The folder the project lives in, for the dialogs' proposals.
QString pastaDe(const QString &arquivoProjeto)
{
    // Empty for an unsaved project; the proposal then carries no folder.
    return arquivoProjeto.isEmpty() ? QString() : QFileInfo(arquivoProjeto).absolutePath();
}
} // namespace

void TMainForm::miExportarEquipClick()
{
    const QModelIndex node = focado();
    Equipamento *equip = m_modelo->equipDe(node);
    // The network is the focused row's parent, so a network row gives no device and the message
    // below.
    Rede *rede = m_modelo->GetRede(node.parent());
    if (!equip || !rede) {
        Mensagens::erro(QStringLiteral("Selecione um equipamento para exportar."), this);
        return;
    }
    // Its values are its template's defaults, not the device's.
    if (equip->Danificado()) {
        Mensagens::erro(Equipamento::MsgDanificado, this);
        return;
    }
    QString proposto = nomeProposto(equip->nome_equip + QLatin1Char(' ') + ExportaConfig::endereco(*equip),
                                    QStringLiteral("csv"));
    if (const QString pasta = pastaDe(m_arquivoProjeto); !pasta.isEmpty())
        proposto = QDir(pasta).filePath(proposto);
    const QString arquivo = Mensagens::salvarArquivo(
        QStringLiteral("Exportar configuração"),
        {QStringLiteral("Planilha CSV (*.csv)"), QStringLiteral("Todos os arquivos (*)")},
        QStringLiteral("csv"), proposto, this);
    if (arquivo.isEmpty()) return;
    // Written only after the user picked a file; a throw here skips the message.
    gravar(arquivo, ExportaConfig::csvEquip(*rede, *equip));
    Mensagens::informa(
        QStringLiteral("Configuração exportada para '%1'.").arg(QDir::toNativeSeparators(arquivo)), this);
}

void TMainForm::miRelatorioClick()
{
    // An empty project gets no dialog at all.
    if (m_projeto->Count() == 0) {
        Mensagens::erro(QStringLiteral("Não há nenhuma rede no projeto."), this);
        return;
    }
    const QString base = m_arquivoProjeto.isEmpty() ? QStringLiteral("Relatório")
                                                    : QFileInfo(m_arquivoProjeto).completeBaseName();
    QString proposto = nomeProposto(base, QStringLiteral("pdf"));
    if (const QString pasta = pastaDe(m_arquivoProjeto); !pasta.isEmpty())
        proposto = QDir(pasta).filePath(proposto);
    const QString arquivo = Mensagens::salvarArquivo(
        QStringLiteral("Relatório do projeto"),
        {QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("Todos os arquivos (*)")},
        QStringLiteral("pdf"), proposto, this);
    if (arquivo.isEmpty()) return;
    QByteArray bytes;
    {
        // Hundreds of devices take a moment.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor when the block ends, even if pdf() throws, balancing
        // setOverrideCursor.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        bytes = RelatorioProjeto::pdf(*m_projeto, m_arquivoProjeto, QDateTime::currentDateTime());
    }
    // Written after the block, so the wait cursor is gone before any save error is shown.
    gravar(arquivo, bytes);
    Mensagens::informa(QStringLiteral("Relatório gravado em '%1'.").arg(QDir::toNativeSeparators(arquivo)),
                       this);
}
