#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

// The blocks written to devices, kept one file per event in a folder beside the project, so a
// block a device held before a write can be found and restored. Files are written atomically
// and never overwritten; each holds the block as hexadecimal text with what identifies it.
namespace Historico
{

extern const QString EventoAntes;  // "Antes da escrita"
extern const QString EventoDepois; // "Escrito"

struct Entrada {
    QString caminho;
    QDateTime hora;
    QString evento;
    QString modelo; // model name
    uint32_t id_equip = 0;
    uint32_t v_dados = 0;
    QString rede;
    QString equipamento; // the device's name in the project
    int32_t end = -1;
    QByteArray dados;
};

// "<project without suffix>.historico" beside the project; the data folder's "historico"
// for a project never saved.
QString Pasta(const QString &arquivoProjeto);

// The name part of a file: only A-Z a-z 0-9 _ - survive, anything else becomes '_'.
QString NomeSeguro(const QString &texto);

// Writes one event; false with *erro (Portuguese) when the folder or file cannot be written.
bool Gravar(const QString &pasta, const Entrada &entrada, QString *erro);

// The events of one device (network and address), oldest first; unreadable files are skipped.
QList<Entrada> Listar(const QString &pasta, const QString &rede, int32_t end);
// Reads one event file; false when it is not one.
bool Ler(const QString &caminho, Entrada *entrada);

// Copies every event of a folder into another (existing names are kept); false with *erro.
bool Copiar(const QString &origem, const QString &destino, QString *erro);

} // namespace Historico
