/*
 * Reads and writes the program's settings file. Each getter loads it afresh through ler(), which
 * gives the defaults when the file cannot be read. Each setter goes through alterar(), which loads
 * the file, applies one change and saves it, stopping before the save when the load fails. Flags
 * live in section Dispositivos, window habits in Janela, and recent projects in Recentes under the
 * keys Projeto1 to Projeto5.
 */
#include "Configuracoes.h"

#include "Folders.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace
{
const QString Secao = QStringLiteral("Dispositivos");
const QString ChaveVerificar = QStringLiteral("VerificarEscrita");
const QString ChaveHistorico = QStringLiteral("Historico");
const QString Janela = QStringLiteral("Janela");
const QString Recentes = QStringLiteral("Recentes");

IniFile ler()
{
    IniFile ini;
    if (!ini.load(Configuracoes::Caminho())) ini = IniFile(); // unreadable: the defaults
    return ini;
}

// Loads, changes and saves the file; an unreadable file is left as it is.
bool alterar(const std::function<void(IniFile &)> &mudanca, QString *erro)
{
    IniFile ini;
    if (!ini.load(Configuracoes::Caminho(), erro)) return false;
    mudanca(ini);
    return ini.save(Configuracoes::Caminho(), erro);
}

// Strips line breaks because IniFile::setValue throws on a value holding one, and the callers here
// pass no error text.
QString semQuebras(QString texto)
{
    return texto.remove(u'\r').remove(u'\n');
}

void gravarRecentes(const QStringList &lista)
{
    alterar(
        [&lista](IniFile &ini) {
            // Every slot is written, unused ones as empty text, so a shortened list leaves no
            // stale entry; a list of 3 clears Projeto4 and Projeto5.
            for (int i = 1; i <= Configuracoes::MaxRecentes; ++i)
                ini.setValue(Recentes, QStringLiteral("Projeto%1").arg(i),
                             i <= lista.size() ? lista[i - 1] : QString());
        },
        nullptr);
}
} // namespace

QString Configuracoes::Caminho()
{
    return QDir(Folders::dataDir()).filePath(QStringLiteral("tavix.ini"));
}

bool Configuracoes::lerBool(const QString &chave, bool padrao)
{
    IniFile ini;
    if (!ini.load(Caminho())) return padrao;
    const auto v = ini.value(Secao, chave);
    if (!v) return padrao;
    // Lowercased first, so "TRUE", "Sim" and "NÃO" count too; any other text, such as "yes", gives
    // padrao.
    const QString t = v->trimmed().toLower();
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("nao") ||
        t == QLatin1String("não"))
        return false;
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("sim")) return true;
    return padrao;
}

bool Configuracoes::gravar(const QString &chave, const QString &valor, QString *erro)
{
    return alterar([&](IniFile &ini) { ini.setValue(Secao, chave, valor); }, erro);
}

bool Configuracoes::VerificarEscrita()
{
    return lerBool(ChaveVerificar, true);
}

bool Configuracoes::SetVerificarEscrita(bool ligado, QString *erro)
{
    return gravar(ChaveVerificar, ligado ? QStringLiteral("1") : QStringLiteral("0"), erro);
}

bool Configuracoes::Historico()
{
    return lerBool(ChaveHistorico, true);
}

bool Configuracoes::SetHistorico(bool ligado, QString *erro)
{
    return gravar(ChaveHistorico, ligado ? QStringLiteral("1") : QStringLiteral("0"), erro);
}

QString Configuracoes::ultimaPasta()
{
    return ler().value(Janela, QStringLiteral("UltimaPasta"), QString());
}

void Configuracoes::setUltimaPasta(const QString &pasta)
{
    alterar([&](IniFile &ini) { ini.setValue(Janela, QStringLiteral("UltimaPasta"), semQuebras(pasta)); },
            nullptr);
}

QStringList Configuracoes::projetosRecentes()
{
    const IniFile ini = ler();
    QStringList lista;
    for (int i = 1; i <= MaxRecentes; ++i) {
        const QString arquivo = ini.value(Recentes, QStringLiteral("Projeto%1").arg(i), QString());
        // Empty slots and repeats are skipped, so fewer than MaxRecentes entries may come back.
        if (!arquivo.isEmpty() && !lista.contains(arquivo)) lista << arquivo;
    }
    return lista;
}

void Configuracoes::adicionarRecente(const QString &arquivo)
{
    // Stored as an absolute path, so one project reached by different relative paths stays one
    // entry. With A..E stored, adding C gives C,A,B,D,E, and adding a new F gives F,A,B,C,D.
    const QString caminhoAbs = semQuebras(QFileInfo(arquivo).absoluteFilePath());
    QStringList lista = projetosRecentes();
    lista.removeAll(caminhoAbs);
    lista.prepend(caminhoAbs);
    while (lista.size() > MaxRecentes)
        lista.removeLast();
    gravarRecentes(lista);
}

void Configuracoes::removerRecente(const QString &arquivo)
{
    QStringList lista = projetosRecentes();
    // Matches the stored text exactly, and the file is rewritten only when something was removed.
    if (lista.removeAll(arquivo) > 0) gravarRecentes(lista);
}

int Configuracoes::larguraColuna(int coluna, int fallback)
{
    bool ok = false;
    const int valor = ler().value(Janela, QStringLiteral("Coluna%1").arg(coluna), QString()).toInt(&ok);
    // Text that is not a number, or a width outside 20..2000 such as 5, gives fallback.
    return ok && valor >= 20 && valor <= 2000 ? valor : fallback;
}

void Configuracoes::setLarguraColuna(int coluna, int largura)
{
    alterar(
        [&](IniFile &ini) {
            ini.setValue(Janela, QStringLiteral("Coluna%1").arg(coluna), QString::number(largura));
        },
        nullptr);
}
