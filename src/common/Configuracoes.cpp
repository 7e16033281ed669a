#include "Configuracoes.h"

#include "Folders.h"
#include "IniFile.h"

#include <QDir>

namespace
{
const QString Secao = QStringLiteral("Dispositivos");
const QString ChaveVerificar = QStringLiteral("VerificarEscrita");
const QString ChaveHistorico = QStringLiteral("Historico");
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
    const QString t = v->trimmed().toLower();
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("nao") ||
        t == QLatin1String("não"))
        return false;
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("sim")) return true;
    return padrao;
}

bool Configuracoes::gravar(const QString &chave, const QString &valor, QString *erro)
{
    IniFile ini;
    // An unreadable file is not rewritten: it may hold what the user wants to keep.
    if (!ini.load(Caminho(), erro)) return false;
    ini.setValue(Secao, chave, valor);
    return ini.save(Caminho(), erro);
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
