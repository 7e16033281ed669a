/*
 * Turns the errno of a failed connect into a Portuguese message that names the configured
 * endpoint. Known codes get a specific reason, and any other code falls back to the C library's
 * text.
 */
#include "ModbusErrors.h"

#include <cerrno>
#include <cstring>

QString ModbusErrors::connectText(int err, const ModbusConfig &config)
{
    const QString where = config.endpoint();
    switch (err) {
    // This message names only the host, not "host:porta", because the name itself failed to
    // resolve.
    case hostNotFound:
        return QStringLiteral("Endereço '%1' não encontrado.").arg(config.host);
    case ECONNREFUSED:
        return QStringLiteral("Conexão recusada por %1: nenhum servidor Modbus nessa porta.").arg(where);
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("Sem rota até %1: verifique o endereço e a rede.").arg(where);
    case ETIMEDOUT:
    // A connect still in progress when it gives up is reported the same way as a timeout.
    case EINPROGRESS:
        return QStringLiteral("Tempo esgotado ao conectar a %1: o equipamento não respondeu.").arg(where);
    // These codes come from opening a device path, so the message speaks of the serial port.
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return QStringLiteral("A porta serial %1 não existe.").arg(where);
    case EACCES:
    case EPERM:
        // The same errno is worded for either a serial port or a network connection, depending on
        // the mode.
        return config.rtu ? QStringLiteral("Sem permissão para abrir a porta serial %1.").arg(where)
                          : QStringLiteral("Sem permissão para conectar a %1.").arg(where);
    case EBUSY:
        return QStringLiteral("A porta serial %1 está em uso por outro programa.").arg(where);
    case EINVAL:
        return QStringLiteral("Configuração inválida para %1.").arg(where);
    default:
        // strerror's text is decoded from the local 8-bit encoding.
        return QStringLiteral("Erro ao conectar a %1: %2.")
            .arg(where, QString::fromLocal8Bit(std::strerror(err)));
    }
}
