#include "Configuracoes.h"

#include "Folders.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString Janela = QStringLiteral("Janela");
const QString Recentes = QStringLiteral("Recentes");

IniFile ler()
{
    IniFile ini;
    if (!ini.load(Configuracoes::caminho())) ini = IniFile(); // unreadable: the defaults
    return ini;
}

void gravar(const IniFile &ini)
{
    // A setting that cannot be kept is not worth a message over the user's work.
    ini.save(Configuracoes::caminho());
}

QString semQuebras(QString texto)
{
    return texto.remove(u'\r').remove(u'\n');
}
} // namespace

QString Configuracoes::caminho()
{
    return QDir(Folders::dataDir()).filePath(QStringLiteral("tavix.ini"));
}

QString Configuracoes::ultimaPasta()
{
    return ler().value(Janela, QStringLiteral("UltimaPasta"), QString());
}

void Configuracoes::setUltimaPasta(const QString &pasta)
{
    IniFile ini = ler();
    ini.setValue(Janela, QStringLiteral("UltimaPasta"), semQuebras(pasta));
    gravar(ini);
}

QStringList Configuracoes::projetosRecentes()
{
    const IniFile ini = ler();
    QStringList lista;
    for (int i = 1; i <= MaxRecentes; ++i) {
        const QString arquivo = ini.value(Recentes, QStringLiteral("Projeto%1").arg(i), QString());
        if (!arquivo.isEmpty() && !lista.contains(arquivo)) lista << arquivo;
    }
    return lista;
}

static void gravarRecentes(const QStringList &lista)
{
    IniFile ini = ler();
    for (int i = 1; i <= Configuracoes::MaxRecentes; ++i)
        ini.setValue(Recentes, QStringLiteral("Projeto%1").arg(i),
                     i <= lista.size() ? lista[i - 1] : QString());
    gravar(ini);
}

void Configuracoes::adicionarRecente(const QString &arquivo)
{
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
    if (lista.removeAll(arquivo) > 0) gravarRecentes(lista);
}

int Configuracoes::larguraColuna(int coluna, int fallback)
{
    bool ok = false;
    const int valor = ler().value(Janela, QStringLiteral("Coluna%1").arg(coluna), QString()).toInt(&ok);
    return ok && valor >= 20 && valor <= 2000 ? valor : fallback;
}

void Configuracoes::setLarguraColuna(int coluna, int largura)
{
    IniFile ini = ler();
    ini.setValue(Janela, QStringLiteral("Coluna%1").arg(coluna), QString::number(largura));
    gravar(ini);
}
