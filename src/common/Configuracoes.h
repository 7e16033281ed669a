#pragma once
#include <QString>
#include <QStringList>

// The program's own settings, in tavix.ini in the data folder. A missing or unreadable file
// gives the defaults; a file that cannot be read is never rewritten, since it may hold what the
// user wants to keep.
class Configuracoes
{
public:
    static constexpr int MaxRecentes = 5;

    static QString Caminho(); // dataDir/tavix.ini

    // Read back every block after writing it (default on).
    static bool VerificarEscrita();
    static bool SetVerificarEscrita(bool ligado, QString *erro = nullptr);
    // Keep the blocks before and after every write (default on).
    static bool Historico();
    static bool SetHistorico(bool ligado, QString *erro = nullptr);

    // Window habits. A setting that cannot be kept is dropped silently: it is not worth a
    // message over the user's work.
    // The folder the last file dialog used; empty when none yet.
    static QString ultimaPasta();
    static void setUltimaPasta(const QString &pasta);
    // The last projects opened or saved, newest first, at most MaxRecentes.
    static QStringList projetosRecentes();
    static void adicionarRecente(const QString &arquivo);
    static void removerRecente(const QString &arquivo);
    // The width of a tree column as the user left it; fallback when never set.
    static int larguraColuna(int coluna, int fallback);
    static void setLarguraColuna(int coluna, int largura);

private:
    static bool lerBool(const QString &chave, bool padrao);
    static bool gravar(const QString &chave, const QString &valor, QString *erro);
};
