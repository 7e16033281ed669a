#include "ComandoProjeto.h"

#include "Terminal.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"
#include "project/Rede.h"

#include <QFileInfo>

using DeviceText::escape;

namespace Comandos
{

int projeto(const QStringList &args)
{
    if (args.size() != 1) return Terminal::Uso;
    std::unique_ptr<Projeto> projeto;
    try {
        // No interface is made: the file is only read.
        projeto = ProjectFile::Load(QFileInfo(args[0]).absoluteFilePath(), nullptr);
    } catch (const ProjectLoadError &e) {
        Terminal::err(e.message());
        if (!e.detail().isEmpty()) Terminal::err(e.detail());
        return Terminal::Falha;
    }
    const QChar tab = QLatin1Char('\t');
    bool damaged = false;
    for (int r = 0; r < projeto->Count(); ++r) {
        const Rede &rede = *projeto->At(r);
        Terminal::out(QStringLiteral("rede: ") + escape(rede.nome) + tab + escape(rede.desc) + tab +
                      escape(rede.dll));
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            const Equipamento &device = *rede.equips.At(i);
            const QString endereco = device.hasAddress ? device.end_string : QStringLiteral("Sem endereço");
            Terminal::out(QStringLiteral("  equipamento: ") + escape(device.nome_equip) + tab +
                          escape(endereco) + tab + escape(device.local));
            // Its template's defaults are not its values.
            if (device.Danificado()) {
                damaged = true;
                Terminal::out(QStringLiteral("    Dados danificados: ") + escape(device.MotivoDanificado()));
                continue;
            }
            for (const auto &l : DeviceText::linhas(device))
                Terminal::out(QStringLiteral("    ") + escape(l.grupo) + tab + escape(l.descricao) + tab +
                              escape(DeviceText::valueText(*l.var)));
        }
    }
    return damaged ? Terminal::Falha : Terminal::Ok;
}

} // namespace Comandos
