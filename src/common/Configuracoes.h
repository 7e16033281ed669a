#pragma once
#include <QString>
#include <QStringList>

// The program's own settings, kept in tavix.ini in the data folder. A missing or unreadable
// file gives the defaults; a file that cannot be written loses only the setting, never the work.
class Configuracoes
{
public:
    static constexpr int MaxRecentes = 5;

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

    static QString caminho(); // dataDir/tavix.ini
};
