#pragma once
#include <QString>

// The program's own settings, in tavix.ini in the data folder. A missing or unreadable file
// gives the defaults; every setter rewrites the file atomically and reports a failure.
class Configuracoes
{
public:
    static QString Caminho(); // dataDir/tavix.ini

    // Read back every block after writing it (default on).
    static bool VerificarEscrita();
    static bool SetVerificarEscrita(bool ligado, QString *erro = nullptr);
    // Keep the blocks before and after every write (default on).
    static bool Historico();
    static bool SetHistorico(bool ligado, QString *erro = nullptr);

private:
    static bool lerBool(const QString &chave, bool padrao);
    static bool gravar(const QString &chave, const QString &valor, QString *erro);
};
