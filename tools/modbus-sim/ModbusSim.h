#pragma once
#include "SimFile.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QSocketNotifier;

// Serves the devices of a simulation file over Modbus TCP or RTU, one unit id per device, laid out as
// the device profile says. Keeps what is written in memory; save() writes it back to the file.
class ModbusSim : public QObject
{
public:
    // Per-unit behaviour chosen on the command line.
    struct Fault {
        bool mudo = false;      // never answers
        int excecao = 0;        // answers every request with this exception code
        bool corromper = false; // answers with a broken frame
        bool curto = false;     // answers with a frame cut short
        int atrasoMs = -1;      // delay before answering; -1: the global one
    };
    struct Options {
        bool verbose = false;
        int atrasoMs = 0;
        QHash<int, Fault> faults;
        uint16_t baseInfo = 0x0000;
        uint16_t baseDados = 0x1000;
        uint16_t baseComando = 0x0F00;
        uint16_t baseRelogio = 0x0F10;
    };

    ModbusSim(QString path, Options options);
    ~ModbusSim() override;

    // Loads the file; false with *error (Portuguese) when it cannot be served.
    bool load(QString *error);
    // Listens on `address` (an IP address or "localhost"); port 0 picks a free one. The port is in *port.
    bool listenTcp(const QString &address, uint16_t port, uint16_t *port_out, QString *error);
    // Serves one serial line.
    bool openRtu(const QString &device, int baud, char parity, int dataBits, int stopBits, QString *error);
    // Writes the devices back when something changed, never over a file that changed since it was read.
    bool save(QString *error);

    // What to do to an answer's frame before it goes out.
    enum class Damage { None, Corrupt, Cut };
    // One request's answer: the reply PDU (empty: no answer) and what to do to its frame.
    QByteArray handle(uint8_t unit, const QByteArray &pdu, Damage *damage, int *delayMs);

private:
    void tcpReadable(QTcpSocket *socket);
    void rtuReadable();
    void sendLater(int delayMs, const std::function<void()> &send);
    void log(const QString &line);
    SimDevice *device(int unit);

    QString m_path;
    Options m_options;
    SimFile m_file;
    QByteArray m_original;
    bool m_modified = false;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;

    struct _modbus *m_rtu = nullptr;
    int m_rtuFd = -1;
    int m_rtuBaud = 19200;
    QSocketNotifier *m_rtuNotifier = nullptr;
    QByteArray m_rtuBuffer;
    qint64 m_rtuLastByte = 0;
};
