#pragma once
#include "ModbusProfile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The plug-in's settings as they travel in a network's configuration bytes: UTF-8 lines
// "chave=valor\n", the first being "modbus=<version>". A record of any other version, or none,
// reads as the defaults; a bad or out-of-range value keeps its default.
struct ModbusConfig {
    static constexpr int version = 1;

    bool rtu = false;
    QString host = QStringLiteral("127.0.0.1");
    uint16_t porta = 1502;
    QString serial = QStringLiteral("/dev/ttyUSB0");
    uint32_t baud = 19200;
    char paridade = 'E'; // 'N', 'E' or 'O'
    uint8_t bits = 8;    // 7 or 8
    uint8_t parada = 1;  // stop bits, 1 or 2
    uint32_t timeout_ms = 300;
    uint32_t tentativas = 2;        // retries after a failed request
    uint32_t timeout_busca_ms = 20; // per unit while searching
    uint16_t base_info = ModbusProfile::defaultBaseInfo;
    uint16_t base_dados = ModbusProfile::defaultBaseDados;
    uint16_t base_comando = ModbusProfile::defaultBaseComando;
    uint16_t base_relogio = ModbusProfile::defaultBaseRelogio;

    static constexpr uint32_t maxMillis = 60000;
    static constexpr uint32_t maxTentativas = 10;

    static ModbusConfig fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // The time one frame of `bytes` bytes takes on the line (11 bits a character), in ms; 0 over TCP.
    uint32_t frameMs(uint32_t bytes) const;
    // What the user sees of the endpoint: "host:porta" or the serial device.
    QString endpoint() const;
};
