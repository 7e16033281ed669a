#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

// The simulator's settings as they travel in a network's configuration bytes:
// UTF-8 lines "chave=valor\n" in the order arquivo, bloco, latencia_ms, timeout_ms, busca_ms.
struct SimConfig {
    QString arquivo = QStringLiteral("simulador.xml"); // simulation file
    uint32_t bloco = 256;                              // largest piece of a block call, >= 1
    uint32_t latencia_ms = 0;                          // delay of every answered device call
    uint32_t timeout_ms = 200;                         // how long an unanswered call takes to fail
    uint32_t busca_ms = 20;                            // pause before each report of a search

    static constexpr uint32_t maxBloco = 16u * 1024 * 1024;
    static constexpr uint32_t maxMillis = 60000;

    // Unknown keys are ignored; a missing, bad or out-of-range value keeps its default.
    static SimConfig fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
};
