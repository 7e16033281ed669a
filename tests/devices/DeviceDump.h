#pragma once
// Decoded values as the text dump compared with golden files: group, description and
// value text, tab-separated, one line per value.
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"

#include <QFile>
#include <QRegularExpression>

namespace DeviceDump
{
inline QString dump(const Equipamento &e)
{
    QString out;
    for (const auto &l : DeviceText::linhas(e))
        out += DeviceText::escape(l.grupo) + '\t' + DeviceText::escape(l.descricao) + '\t' +
               DeviceText::escape(DeviceText::valueText(*l.var)) + '\n';
    return out;
}

// The conversion log as tavix-cli prints it.
inline QString logText(const LogConversao &log)
{
    QString out;
    for (const auto &r : log) {
        QString resultado = RegistroConversao::nomeResultado(r.resultado);
        if (!r.mensagem.isEmpty()) resultado += QStringLiteral(": ") + r.mensagem;
        out += QStringList{DeviceText::escape(r.grupo), DeviceText::escape(r.descricao),
                           DeviceText::escape(r.textoAntigo), DeviceText::escape(r.textoNovo),
                           DeviceText::escape(resultado)}
                   .join('\t') +
               '\n';
    }
    return out;
}

inline QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Hex text of a fixture with its whitespace removed.
inline QString readHex(const QString &path)
{
    QString text = readText(path);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
} // namespace DeviceDump
