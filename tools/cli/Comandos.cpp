/*
 * Implements command-line commands for single device template files and hexadecimal data blocks.
 * They check a template, list the template catalogue, decode a block into tab-separated values,
 * encode value lines back into a block, convert a block between data versions, and compare two
 * blocks. Each command loads its template through a local helper and reads blocks with strict hex
 * parsing. Device calls that may throw run inside Guard::capture, so their errors become messages
 * on standard error. Results go to standard output and diagnostics to standard error, and each
 * command returns one of Terminal's status codes.
 */
#include "Comandos.h"

#include "Terminal.h"
#include "common/Folders.h"
#include "common/Guard.h"
#include "devices/Comparacao.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "model/VxBuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <memory>

using DeviceText::escape;

namespace Comandos
{

namespace
{
// A template file from any folder; the reason on standard error when it does not load.
std::unique_ptr<Equipamento> carregar(const QString &arquivo)
{
    // A new device on each call, so every loaded template holds its own decoded state.
    auto device = std::make_unique<Equipamento>();
    if (!device->LoadTemplate(QFileInfo(arquivo).absoluteFilePath(), true)) {
        Terminal::err(device->LoadError());
        return nullptr;
    }
    return device;
}

// Hexadecimal text with whitespace ignored; anything else refused with where it stands.
bool lerBloco(const QString &arg, VxBuffer *buf)
{
    QString text, error;
    if (!Terminal::readArgument(arg, true, &text, &error)) {
        Terminal::err(error);
        return false;
    }
    QString hex;
    hex.reserve(text.size());
    // i runs over the text as read, whitespace included, so the reported position is that text's
    // 1-based index: in "0A Z1" the Z is at position 4.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace()) continue;
        // Characters outside ASCII are tested as 'g', which isxdigit rejects, so toLatin1 cannot
        // turn one into a hex digit.
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g')) {
            Terminal::err(QStringLiteral("Bloco inválido: caractere '%1' na posição %2 não é hexadecimal")
                              .arg(escape(QString(c)), QString::number(i + 1)));
            return false;
        }
        hex += c;
    }
    // Whitespace is removed before this check: "AB C" has three digits and is refused.
    if (hex.size() % 2 != 0) {
        Terminal::err(
            QStringLiteral("Bloco inválido: número ímpar de dígitos hexadecimais (%1)").arg(hex.size()));
        return false;
    }
    return buf->FromHexStrict(hex);
}

// Decodes a block into the device; the rejection or error on standard error.
bool decodificarEm(Equipamento &device, const QString &blocoArg)
{
    VxBuffer buf;
    if (!lerBloco(blocoArg, &buf)) return false;
    QString rejected;
    bool accepted = false;
    QString error;
    // capture fails when DecodeData throws; a false return instead leaves its own reason in
    // rejected.
    if (!Guard::capture([&] { accepted = device.DecodeData(buf, &rejected); }, &error)) {
        Terminal::err(error);
        return false;
    }
    if (!accepted) {
        Terminal::err(rejected);
        return false;
    }
    return true;
}

// GetDataText may throw, so it runs under capture; the block is printed only when it succeeds.
bool blocoNaSaida(Equipamento &device)
{
    QString text, error;
    if (!Guard::capture([&] { text = device.GetDataText(); }, &error)) {
        Terminal::err(error);
        return false;
    }
    Terminal::out(text);
    return true;
}
} // namespace

int verificar(const QStringList &args)
{
    if (args.size() != 1) return Terminal::Uso;
    const auto device = carregar(args[0]);
    if (!device) return Terminal::Falha;
    Terminal::out(QStringLiteral("modelo: ") + escape(device->nome_equip));
    Terminal::out(QStringLiteral("id_equip: %1").arg(device->id_equip));
    Terminal::out(QStringLiteral("v_dados: %1").arg(device->v_dados));
    Terminal::out(QStringLiteral("modo: ") + escape(device->modo_template));
    Terminal::out(QStringLiteral("tam_bloco: %1").arg(device->tam_bloco));
    Terminal::out(QStringLiteral("grupos: %1").arg(device->GetGroupCount()));
    // Counts the lines DeviceText::linhas gives, one for each variable listed.
    Terminal::out(QStringLiteral("variáveis: %1").arg(DeviceText::linhas(*device).size()));
    return Terminal::Ok;
}

int modelos(const QStringList &args)
{
    // Takes zero or one argument; a given folder replaces the default template folders entirely.
    if (args.size() > 1) return Terminal::Uso;
    QStringList folders = Folders::templateDirs();
    if (!args.isEmpty()) {
        if (!QFileInfo(args[0]).isDir()) {
            Terminal::err(QStringLiteral("Pasta '%1' não encontrada").arg(args[0]));
            return Terminal::Falha;
        }
        folders = QStringList{args[0]};
    }
    ListaTemplatesGlobal catalogo(folders);
    catalogo.Scan();
    for (const auto &t : catalogo.Entries()) {
        Terminal::out(QStringList{escape(t.arquivo), QString::number(t.id_equip), QString::number(t.v_dados),
                                  escape(t.nome_equip), escape(t.firmware), escape(t.modo_template)}
                          .join(QLatin1Char('\t')));
    }
    const auto ignorados = catalogo.Ignorados();
    for (const auto &i : ignorados)
        Terminal::err(i.motivo);
    // The entries that loaded are still printed, but any ignored file makes the run fail.
    return ignorados.isEmpty() ? Terminal::Ok : Terminal::Falha;
}

int decodificar(const QStringList &args)
{
    if (args.size() != 2) return Terminal::Uso;
    const auto device = carregar(args[0]);
    if (!device || !decodificarEm(*device, args[1])) return Terminal::Falha;
    for (const auto &l : DeviceText::linhas(*device))
        Terminal::out(escape(l.grupo) + QLatin1Char('\t') + escape(l.descricao) + QLatin1Char('\t') +
                      escape(DeviceText::valueText(*l.var)));
    return Terminal::Ok;
}

int codificar(const QStringList &args)
{
    // With only the template, no lines are read and the block printed is the one the template
    // loads with.
    if (args.isEmpty() || args.size() > 2) return Terminal::Uso;
    const auto device = carregar(args[0]);
    if (!device) return Terminal::Falha;
    QStringList lines;
    if (args.size() == 2) {
        QString text, error;
        if (!Terminal::readArgument(args[1], false, &text, &error)) {
            Terminal::err(error);
            return Terminal::Falha;
        }
        lines = Terminal::splitLines(text);
    }
    // Lines are keyed by group and description; for a duplicate pair, the later insert replaces
    // the earlier one.
    QHash<QPair<QString, QString>, Var::Variavel *> byName;
    for (const auto &l : DeviceText::linhas(*device))
        byName.insert(qMakePair(l.grupo, l.descricao), l.var);

    bool ok = true;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        // A comment needs '#' in the first column; "  #x" is not skipped and fails as a
        // field-count error.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        auto fail = [&](const QString &message) {
            Terminal::err(QStringLiteral("linha %1: %2").arg(QString::number(n + 1), message));
            ok = false;
        };
        // The split on tab comes before unescape, so a tab inside a value has to be given escaped.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            fail(QStringLiteral("esperados 3 campos separados por tabulação (grupo, variável, valor), há %1")
                     .arg(fields.size()));
            continue;
        }
        const QString grupo = DeviceText::unescape(fields[0]);
        const QString descricao = DeviceText::unescape(fields[1]);
        Var::Variavel *var = byName.value(qMakePair(grupo, descricao));
        if (!var) {
            fail(QStringLiteral("nenhuma variável '%1' no grupo '%2'").arg(escape(descricao), escape(grupo)));
            continue;
        }
        QString error;
        // An invalid value throws from setValueText, and that error is reported with its line
        // number.
        if (!Guard::capture([&] { DeviceText::setValueText(*var, DeviceText::unescape(fields[2])); }, &error))
            fail(error);
    }
    // Every line is checked, so all errors are reported; no block is printed when any line failed.
    if (!ok) return Terminal::Falha;
    return blocoNaSaida(*device) ? Terminal::Ok : Terminal::Falha;
}

int converter(const QStringList &args)
{
    if (args.size() != 3) return Terminal::Uso;
    const auto origem = carregar(args[0]);
    // The source block is decoded before the target template is loaded, so a bad block stops the
    // command early.
    if (!origem || !decodificarEm(*origem, args[1])) return Terminal::Falha;
    const auto destino = carregar(args[2]);
    if (!destino) return Terminal::Falha;
    // The program converts only between data versions of one model; anything else would
    // give a block of defaults.
    if (destino->id_equip != origem->id_equip) {
        Terminal::err(QStringLiteral("Os modelos são diferentes (id_equip %1 e %2): só se convertem dados "
                                     "entre versões do mesmo modelo")
                          .arg(QString::number(origem->id_equip), QString::number(destino->id_equip)));
        return Terminal::Falha;
    }
    LogConversao log;
    const bool ok = destino->ConvertFrom(*origem, &log);
    // The log goes to standard error even when the conversion fails, one five-column line for each
    // entry.
    for (const auto &r : log) {
        QString resultado = RegistroConversao::nomeResultado(r.resultado);
        if (!r.mensagem.isEmpty()) resultado += QStringLiteral(": ") + r.mensagem;
        Terminal::err(QStringList{escape(r.grupo), escape(r.descricao), escape(r.textoAntigo),
                                  escape(r.textoNovo), escape(resultado)}
                          .join(QLatin1Char('\t')));
    }
    if (!ok) {
        Terminal::err(QStringLiteral("Impossível converter os dados!"));
        return Terminal::Falha;
    }
    return blocoNaSaida(*destino) ? Terminal::Ok : Terminal::Falha;
}

int comparar(const QStringList &args)
{
    if (args.size() != 3) return Terminal::Uso;
    const auto a = carregar(args[0]);
    if (!a) return Terminal::Falha;
    const auto b = carregar(args[0]);
    if (!b) return Terminal::Falha;
    // A block that does not decode returns Invalido, unlike the load failures above.
    if (!decodificarEm(*a, args[1]) || !decodificarEm(*b, args[2])) return Terminal::Invalido;
    const auto diferencas = Comparacao::Comparar(*a, *b);
    for (const auto &d : diferencas)
        Terminal::out(
            QStringList{escape(d.grupo), escape(d.descricao), escape(d.valorA), escape(d.valorB)}.join(
                QLatin1Char('\t')));
    // Each difference is printed as a line, and any difference makes the run fail, so the status
    // tells whether the blocks match.
    return diferencas.empty() ? Terminal::Ok : Terminal::Falha;
}

} // namespace Comandos
