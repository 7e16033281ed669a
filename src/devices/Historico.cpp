/*
 * Writes, reads, lists and copies history event files, one file per event, each a set of
 * "key=value" lines in a folder derived from the project path. Gravar builds a unique file name
 * from the time, a process-wide counter, the address and id_equip, then writes the text through
 * SafeFile. Ler parses a file back and accepts it only with a valid time and well-formed
 * hexadecimal "dados". Listar runs Ler over a folder and keeps one device's events. Copiar
 * duplicates event files from one folder into another without replacing any.
 */
#include "Historico.h"

#include "common/Folders.h"
#include "common/SafeFile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace Historico
{
const QString EventoAntes = QStringLiteral("Antes da escrita");
const QString EventoDepois = QStringLiteral("Escrito");

namespace
{
const QString Sufixo = QStringLiteral(".hist");
// Files larger than this, 64 MiB, are neither parsed by Ler nor copied by Copiar.
constexpr qint64 MaxArquivo = 64 * 1024 * 1024;
// Atomic, so concurrent Gravar calls each take a different number; it goes into the name so that
// two events in the same millisecond still get different files.
QAtomicInteger<quint32> contador;

// One line per field: a value never spans lines.
QString umaLinha(QString t)
{
    // Ler splits on '\n', so a value holding "A\nB" would cut its line; it is stored as "A B"
    // instead.
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}
} // namespace

QString Pasta(const QString &arquivoProjeto)
{
    // From "C:/p/rede.prj" this gives "C:/p/rede.historico"; completeBaseName drops only the last
    // suffix, so "a.b.prj" gives "a.b.historico".
    if (arquivoProjeto.isEmpty()) return QDir(Folders::dataDir()).filePath(QStringLiteral("historico"));
    const QFileInfo fi(arquivoProjeto);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".historico"));
}

QString NomeSeguro(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // ASCII only: accented letters and spaces also become '_', so "Ção 1" gives "___o_1".
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-';
        r.append(ok ? c : QLatin1Char('_'));
    }
    return r;
}

bool Gravar(const QString &pasta, const Entrada &e, QString *erro)
{
    if (!QDir().mkpath(pasta)) {
        if (erro) *erro = QStringLiteral("Impossível criar a pasta do histórico '%1'").arg(pasta);
        return false;
    }
    // A null or invalid time in the entry means the moment of writing.
    const QDateTime hora = e.hora.isValid() ? e.hora : QDateTime::currentDateTime();
    QString caminho;
    // Each pass takes a new counter value, so a name already on disk is never written to and the
    // next try differs.
    for (;;) {
        const QString nome = NomeSeguro(QStringLiteral("%1_%2_%3_%4")
                                            .arg(hora.toString(QStringLiteral("yyyyMMdd-HHmmsszzz")),
                                                 QString::number(contador.fetchAndAddRelaxed(1) + 1),
                                                 QString::number(e.end), QString::number(e.id_equip))) +
                             Sufixo;
        caminho = QDir(pasta).filePath(nome);
        if (!QFileInfo::exists(caminho)) break;
    }
    QString t;
    // Written with milliseconds in the same format Ler parses; a time that fails to parse makes
    // Ler refuse the whole file.
    t += QStringLiteral("hora=") + hora.toString(Qt::ISODateWithMs) + QLatin1Char('\n');
    t += QStringLiteral("evento=") + umaLinha(e.evento) + QLatin1Char('\n');
    t += QStringLiteral("modelo=") + umaLinha(e.modelo) + QLatin1Char('\n');
    t += QStringLiteral("id_equip=") + QString::number(e.id_equip) + QLatin1Char('\n');
    t += QStringLiteral("v_dados=") + QString::number(e.v_dados) + QLatin1Char('\n');
    t += QStringLiteral("rede=") + umaLinha(e.rede) + QLatin1Char('\n');
    t += QStringLiteral("equipamento=") + umaLinha(e.equipamento) + QLatin1Char('\n');
    t += QStringLiteral("end=") + QString::number(e.end) + QLatin1Char('\n');
    // Upper-case hexadecimal, two digits per byte, which is what Ler checks for.
    t += QStringLiteral("dados=") + QString::fromLatin1(e.dados.toHex().toUpper()) + QLatin1Char('\n');
    QString motivo;
    if (!SafeFile::write(caminho, t.toUtf8(), &motivo)) {
        if (erro) *erro = QStringLiteral("Impossível gravar o histórico '%1': %2").arg(caminho, motivo);
        return false;
    }
    return true;
}

bool Ler(const QString &caminho, Entrada *e)
{
    QFile f(caminho);
    // The size is checked before opening, and the read is capped at the same limit.
    if (f.size() > MaxArquivo || !f.open(QIODevice::ReadOnly)) return false;
    const QString texto = QString::fromUtf8(f.read(MaxArquivo));
    Entrada r;
    r.caminho = caminho;
    bool temDados = false;
    for (const QString &linha : texto.split(QLatin1Char('\n'))) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Lines without '=' and unknown keys are ignored; a key given twice keeps its last value.
        if (igual < 0) continue;
        const QString chave = linha.left(igual);
        // Trimming also drops a trailing '\r' from a file with CRLF line ends.
        const QString valor = linha.mid(igual + 1).trimmed();
        if (chave == QLatin1String("hora")) {
            r.hora = QDateTime::fromString(valor, Qt::ISODateWithMs);
        } else if (chave == QLatin1String("evento")) {
            r.evento = valor;
        } else if (chave == QLatin1String("modelo")) {
            r.modelo = valor;
        } else if (chave == QLatin1String("id_equip")) {
            r.id_equip = valor.toUInt();
        } else if (chave == QLatin1String("v_dados")) {
            r.v_dados = valor.toUInt();
        } else if (chave == QLatin1String("rede")) {
            r.rede = valor;
        } else if (chave == QLatin1String("equipamento")) {
            r.equipamento = valor;
        } else if (chave == QLatin1String("end")) {
            r.end = valor.toInt();
        } else if (chave == QLatin1String("dados")) {
            // An odd length or any non-hex character refuses the whole file, not only the field.
            if (valor.size() % 2 != 0) return false;
            const QByteArray hex = valor.toLatin1();
            for (const char c : hex)
                if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
            r.dados = QByteArray::fromHex(hex);
            temDados = true;
        }
    }
    // Only "dados" and "hora" are required; any other missing field keeps its default (id_equip 0,
    // end -1).
    if (!temDados || !r.hora.isValid()) return false;
    *e = r;
    return true;
}

QList<Entrada> Listar(const QString &pasta, const QString &rede, int32_t end)
{
    QList<Entrada> r;
    const QDir dir(pasta);
    // Names start with the time, so name order is time order.
    for (const QString &nome : dir.entryList({QStringLiteral("*") + Sufixo}, QDir::Files, QDir::Name)) {
        Entrada e;
        // The network name is flattened as Gravar stored it, so "A\nB" matches a file holding "A
        // B".
        if (Ler(dir.filePath(nome), &e) && e.rede == umaLinha(rede) && e.end == end) r.append(e);
    }
    return r;
}

bool Copiar(const QString &origem, const QString &destino, QString *erro)
{
    const QDir de(origem);
    // A missing source folder counts as success with nothing copied.
    if (!de.exists()) return true;
    if (!QDir().mkpath(destino)) {
        if (erro) *erro = QStringLiteral("Impossível criar a pasta do histórico '%1'").arg(destino);
        return false;
    }
    for (const QString &nome : de.entryList({QStringLiteral("*") + Sufixo}, QDir::Files)) {
        const QString alvo = QDir(destino).filePath(nome);
        // An existing target is kept, and an unreadable or oversized source is skipped silently;
        // the first failed write stops the copy, leaving the files already copied.
        if (QFileInfo::exists(alvo)) continue;
        QFile f(de.filePath(nome));
        if (f.size() > MaxArquivo || !f.open(QIODevice::ReadOnly)) continue;
        QString motivo;
        if (!SafeFile::write(alvo, f.readAll(), &motivo)) {
            if (erro)
                *erro = QStringLiteral("Impossível copiar o histórico para '%1': %2").arg(destino, motivo);
            return false;
        }
    }
    return true;
}

} // namespace Historico
