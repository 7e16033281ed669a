/*
 * Implements two command-line commands that load a project file. The first lists each network, its
 * devices and their values as tab-separated lines. The second writes every device value as CSV,
 * either into a file or to standard output. Both commands load through a local helper that turns a
 * load error into messages on standard error and a null pointer. Each returns the usage status on
 * a wrong argument count, and failure when loading fails or any device's data is damaged.
 */
#include "ComandoProjeto.h"

#include "Terminal.h"
#include "common/SafeFile.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "project/ExportaConfig.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"
#include "project/Rede.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

using DeviceText::escape;

namespace
{
// No interface is made: the file is only read. Null after the message.
std::unique_ptr<Projeto> carregar(const QString &arquivo)
{
    try {
        // The path is made absolute before loading, so a relative argument resolves against the
        // current directory.
        return ProjectFile::Load(QFileInfo(arquivo).absoluteFilePath(), nullptr);
    } catch (const ProjectLoadError &e) {
        Terminal::err(e.message());
        // The detail line is printed only when there is one, after the main message.
        if (!e.detail().isEmpty()) Terminal::err(e.detail());
        return nullptr;
    }
}
} // namespace

namespace Comandos
{

int projeto(const QStringList &args)
{
    // Exactly one argument, the project file, is accepted; any other count returns before anything
    // is loaded.
    if (args.size() != 1) return Terminal::Uso;
    const std::unique_ptr<Projeto> projeto = carregar(args[0]);
    if (!projeto) return Terminal::Falha;
    const QChar tab = QLatin1Char('\t');
    // Set by any damaged device, but the listing goes on, so every device is shown before the run
    // fails.
    bool damaged = false;
    for (int r = 0; r < projeto->Count(); ++r) {
        const Rede &rede = *projeto->At(r);
        Terminal::out(QStringLiteral("rede: ") + escape(rede.nome) + tab + escape(rede.desc) + tab +
                      escape(rede.dll));
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            const Equipamento &device = *rede.equips.At(i);
            // A device without an address still prints a text in that column, so each device line
            // keeps its three tab-separated fields.
            const QString endereco = device.hasAddress ? device.end_string : QStringLiteral("Sem endereço");
            Terminal::out(QStringLiteral("  equipamento: ") + escape(device.nome_equip) + tab +
                          escape(endereco) + tab + escape(device.local));
            // Its template's defaults are not its values.
            if (device.Danificado()) {
                damaged = true;
                Terminal::out(QStringLiteral("    Dados danificados: ") + escape(device.MotivoDanificado()));
                // Value lines are skipped for a damaged device; only the reason is printed.
                continue;
            }
            for (const auto &l : DeviceText::linhas(device))
                Terminal::out(QStringLiteral("    ") + escape(l.grupo) + tab + escape(l.descricao) + tab +
                              escape(DeviceText::valueText(*l.var)));
        }
    }
    return damaged ? Terminal::Falha : Terminal::Ok;
}

int exportar(const QStringList &args)
{
    if (args.size() != 1 && args.size() != 2) return Terminal::Uso;
    const std::unique_ptr<Projeto> projeto = carregar(args[0]);
    if (!projeto) return Terminal::Falha;
    QStringList danificados;
    // csvProjeto fills danificados with the devices it left out of the bytes.
    const QByteArray bytes = ExportaConfig::csvProjeto(*projeto, &danificados);
    if (args.size() == 2) {
        QString motivo;
        if (!SafeFile::write(args[1], bytes, &motivo)) {
            Terminal::err(QStringLiteral("Não foi possível gravar '%1': %2").arg(args[1], motivo));
            return Terminal::Falha;
        }
    } else {
        QFile saida;
        // Standard output counts as written only when it opens, takes every byte and flushes.
        if (!saida.open(stdout, QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() ||
            !saida.flush()) {
            Terminal::err(QStringLiteral("Não foi possível escrever na saída padrão."));
            return Terminal::Falha;
        }
    }
    // Their stored values could not be read: they are left out, and the run fails.
    for (const QString &d : danificados)
        Terminal::err(QStringLiteral("Dados danificados, equipamento não exportado: %1").arg(d));
    // The CSV is written first, then the missing devices are named on standard error.
    return danificados.isEmpty() ? Terminal::Ok : Terminal::Falha;
}

} // namespace Comandos
