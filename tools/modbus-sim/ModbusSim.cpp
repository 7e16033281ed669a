/*
 * Emulates Modbus slave devices described by a simulation file. load parses the file and keeps its
 * raw bytes. listenTcp or openRtu sets up a transport whose readable handler cuts complete
 * requests out of a byte buffer (by MBAP header for TCP, by function code and CRC for RTU) and
 * passes each PDU to handle. handle reads or changes one device's identification, clock, command
 * or data registers and returns the reply, the damage to apply and a delay. sendLater then sends
 * the framed reply. Writes set m_modified, and save writes the devices back only when the file on
 * disk is unchanged since load.
 */
#include "ModbusSim.h"

#include "ModbusProfile.h"
#include "common/SafeFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <functional>

#include <modbus.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
using namespace ModbusProfile;

// Modbus exception codes, sent in the byte after the function code with its high bit set.
enum Exception : uint8_t {
    illegalFunction = 0x01,
    illegalAddress = 0x02,
    illegalValue = 0x03,
    deviceFailure = 0x04,
};

// Reads a big-endian 16-bit value from bytes at and at + 1. The caller checks that both bytes
// exist.
uint16_t be16(const QByteArray &bytes, qsizetype at)
{
    return uint16_t(uint8_t(bytes.at(at)) << 8 | uint8_t(bytes.at(at + 1)));
}

void put16(QByteArray &bytes, uint16_t value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// Modbus RTU CRC-16: starts at 0xFFFF and uses the reflected polynomial 0xA001. Frames carry the
// low byte first.
uint16_t crc16(const char *data, qsizetype size)
{
    uint16_t crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uint8_t(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

QByteArray exceptionPdu(uint8_t function, uint8_t code)
{
    QByteArray pdu;
    pdu.append(char(function | 0x80));
    pdu.append(char(code));
    return pdu;
}

// Byte count is two per register. Read lengths are capped at MODBUS_MAX_READ_REGISTERS before this
// is called, so the count fits in one byte.
QByteArray registersPdu(uint8_t function, const QList<uint16_t> &regs)
{
    QByteArray pdu;
    pdu.append(char(function));
    pdu.append(char(regs.size() * 2));
    for (uint16_t r : regs)
        put16(pdu, r);
    return pdu;
}

bool within(uint32_t address, uint32_t count, uint32_t base, uint32_t size)
{
    // Widens to 64 bits so that address + count cannot wrap. For example, address 0x1002 with
    // count 3 lies within base 0x1000 size 5, because 0x1005 <= 0x1005.
    return address >= base && uint64_t(address) + count <= uint64_t(base) + size;
}

// Length of an RTU request whose first bytes are in `frame`; 0 when more bytes are needed to know,
// -1 for a function this device does not know the framing of.
qsizetype rtuRequestLength(const QByteArray &frame)
{
    // Bytes are unit, function, then fields. Reads and single writes are 8 bytes: unit, function,
    // 4 bytes of fields and 2 of CRC. For 0x0F and 0x10, the byte count at index 6 gives 7 + n + 2
    // bytes. For 0x17, the count at index 10 gives 11 + n + 2 bytes.
    if (frame.size() < 2) return 0;
    switch (uint8_t(frame.at(1))) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
        return frame.size() < 7 ? 0 : 9 + uint8_t(frame.at(6));
    case 0x17:
        return frame.size() < 11 ? 0 : 13 + uint8_t(frame.at(10));
    default:
        return -1;
    }
}

QString hex4(uint32_t value)
{
    // toUpper also turns the prefix into "0X", so replace puts back "0x". For example, 0xf10
    // becomes "0x0F10".
    return QStringLiteral("0x%1")
        .arg(value, 4, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}
} // namespace

ModbusSim::ModbusSim(QString path, Options options) : m_path(std::move(path)), m_options(std::move(options))
{
}

ModbusSim::~ModbusSim()
{
    // The serial context exists only after openRtu. The notifier and sockets are children of this
    // object and are freed with it.
    if (m_rtu) {
        modbus_close(m_rtu);
        modbus_free(m_rtu);
    }
}

void ModbusSim::log(const QString &line)
{
    // Lines go out only with -v. Each one is flushed, so a program reading through a pipe sees it
    // at once.
    if (!m_options.verbose) return;
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool ModbusSim::load(QString *error)
{
    QFile file(m_path);
    // Keeps the raw bytes as they were at load. save compares them with the disk to detect edits
    // made by others. A file that cannot be opened here leaves m_original empty.
    if (file.open(QIODevice::ReadOnly)) m_original = file.read(SimFile::maxFileSize + 1);
    if (!m_file.load(m_path, error)) return false;
    for (const SimDevice &d : m_file.devices) {
        // The data block is mapped from baseDados up to the end of the 16-bit register space. A
        // larger block could not be addressed, so loading fails.
        const uint32_t room = maxBlockBytes(m_options.baseDados);
        if (uint32_t(d.dados.size()) > room) {
            *error =
                QStringLiteral("O equipamento %1 tem um bloco de %2 bytes, mas a partir do registrador %3 só "
                               "cabem %4 bytes.")
                    .arg(QString::number(d.end), QString::number(d.dados.size()), hex4(m_options.baseDados),
                         QString::number(room));
            return false;
        }
        // Out-of-range units only produce a warning. A request can never name them, so loading
        // goes on.
        if (d.end < minUnit || d.end > maxUnit)
            std::fprintf(stderr, "%s\n",
                         QStringLiteral(
                             "Aviso: o equipamento de endereço %1 fica fora das unidades Modbus (1 a 247) e "
                             "não será servido.")
                             .arg(d.end)
                             .toLocal8Bit()
                             .constData());
    }
    return true;
}

SimDevice *ModbusSim::device(int unit)
{
    // Linear search. When two devices share an address, the first one answers.
    for (SimDevice &d : m_file.devices) {
        if (d.end == unit) return &d;
    }
    return nullptr;
}

QByteArray ModbusSim::handle(uint8_t unit, const QByteArray &pdu, Damage *damage, int *delayMs)
{
    *damage = Damage::None;
    *delayMs = m_options.atrasoMs;
    // Order matters: a mute device or mute fault suppresses everything. After that, a forced
    // exception replaces any real answer. Damage only marks the reply, which is still computed,
    // and the delay applies to exceptions too.
    if (pdu.isEmpty()) return {};
    const uint8_t function = uint8_t(pdu.at(0));
    // A unit with no fault entry gets a default Fault, whose atrasoMs of -1 keeps the global
    // delay.
    const Fault fault = m_options.faults.value(unit);
    if (fault.atrasoMs >= 0) *delayMs = fault.atrasoMs;
    SimDevice *d = device(unit);
    // Address and quantity are read here for logging and for every function. For 0x06, quantity is
    // really the value being written.
    const uint32_t address = pdu.size() >= 3 ? be16(pdu, 1) : 0;
    const uint32_t quantity = pdu.size() >= 5 ? be16(pdu, 3) : 0;
    QString what =
        QStringLiteral("unidade %1: função %2, registrador %3, quantidade %4: ")
            .arg(QString::number(unit), QString::number(function, 16).rightJustified(2, QLatin1Char('0')),
                 hex4(address), QString::number(quantity));
    if (!d || d->mudo || fault.mudo) {
        log(what + QStringLiteral("sem resposta"));
        return {};
    }
    auto fail = [&](uint8_t code) {
        log(what + QStringLiteral("exceção %1").arg(code));
        return exceptionPdu(function, code);
    };
    if (fault.excecao > 0) return fail(uint8_t(fault.excecao));
    if (fault.corromper) {
        *damage = Damage::Corrupt;
        what += QStringLiteral("(quadro corrompido) ");
    } else if (fault.curto) {
        *damage = Damage::Cut;
        what += QStringLiteral("(quadro incompleto) ");
    }

    // Registers cover the block two bytes each, rounded up. For example, a 5-byte block gives 3
    // registers.
    const uint32_t dataRegs = uint32_t((d->dados.size() + 1) / 2);
    auto clockNow = [&] { return QDateTime::currentDateTime().addSecs(d->relogio); };

    switch (function) {
    case 0x04: { // identification
        // An identification read is exactly function, address and quantity: 5 bytes.
        if (pdu.size() != 5) return fail(illegalValue);
        if (quantity < 1 || quantity > MODBUS_MAX_READ_REGISTERS) return fail(illegalValue);
        if (!within(address, quantity, m_options.baseInfo, infoRegisters)) return fail(illegalAddress);
        if (d->sem_info) return fail(deviceFailure);
        uint16_t regs[infoRegisters] = {};
        // 32-bit values are split high word first into two consecutive registers.
        regs[regIdEquip] = uint16_t(d->id_equip >> 16);
        regs[regIdEquip + 1] = uint16_t(d->id_equip & 0xFFFF);
        regs[regVDados] = d->v_dados;
        putText(regs + regFirmware, firmwareBytes, d->firmware.constData(), size_t(d->firmware.size()));
        putText(regs + regNome, nomeBytes, d->nome.constData(), size_t(d->nome.size()));
        putText(regs + regLocal, localBytes, d->local.constData(), size_t(d->local.size()));
        const auto size = uint32_t(d->dados.size());
        regs[regTamBloco] = uint16_t(size >> 16);
        regs[regTamBloco + 1] = uint16_t(size & 0xFFFF);
        QList<uint16_t> out;
        for (uint32_t i = 0; i < quantity; ++i)
            out.append(regs[address - m_options.baseInfo + i]);
        log(what + QStringLiteral("identificação"));
        return registersPdu(function, out);
    }
    case 0x03: {
        if (pdu.size() != 5) return fail(illegalValue);
        if (quantity < 1 || quantity > MODBUS_MAX_READ_REGISTERS) return fail(illegalValue);
        QList<uint16_t> out;
        // The command register reads as 0, and only as a single register at exactly baseComando.
        if (within(address, quantity, m_options.baseComando, 1)) {
            out.append(0);
        } else if (within(address, quantity, m_options.baseRelogio, clockRegisters)) {
            if (d->falha_relogio) return fail(deviceFailure);
            // The clock is the host's current time shifted by the device's stored offset, in
            // seconds.
            const QDateTime now = clockNow();
            const uint16_t regs[clockRegisters] = {
                uint16_t(now.date().year()), uint16_t(now.date().month()),  uint16_t(now.date().day()),
                uint16_t(now.time().hour()), uint16_t(now.time().minute()), uint16_t(now.time().second())};
            for (uint32_t i = 0; i < quantity; ++i)
                out.append(regs[address - m_options.baseRelogio + i]);
        } else if (within(address, quantity, m_options.baseDados, dataRegs)) {
            // first is a byte offset into the block. falha_leitura fails the read when its byte
            // lies in [first, first + 2 × quantity).
            const uint32_t first = (address - m_options.baseDados) * 2;
            if (d->falha_leitura && *d->falha_leitura >= first && *d->falha_leitura < first + quantity * 2)
                return fail(deviceFailure);
            for (uint32_t i = 0; i < quantity; ++i) {
                const uint32_t at = first + i * 2;
                const auto high = uint8_t(d->dados.at(at));
                // The last register of an odd-sized block has its low byte padded with 0.
                const auto low =
                    at + 1 < uint32_t(d->dados.size()) ? uint8_t(d->dados.at(at + 1)) : uint8_t(0);
                out.append(uint16_t(high << 8 | low));
            }
        } else {
            return fail(illegalAddress);
        }
        log(what + QStringLiteral("leitura"));
        return registersPdu(function, out);
    }
    case 0x06:
    case 0x10: {
        QList<uint16_t> values;
        uint32_t count = 1;
        if (function == 0x06) {
            if (pdu.size() != 5) return fail(illegalValue);
            values.append(uint16_t(quantity));
        } else {
            count = quantity;
            // For 0x10, the byte count at pdu[5] must equal 2 × count, and the PDU must be exactly
            // 6 + 2 × count bytes long.
            if (pdu.size() < 6 || count < 1 || count > MODBUS_MAX_WRITE_REGISTERS ||
                uint8_t(pdu.at(5)) != count * 2 || pdu.size() != qsizetype(6 + count * 2))
                return fail(illegalValue);
            for (uint32_t i = 0; i < count; ++i)
                values.append(be16(pdu, 6 + qsizetype(i) * 2));
        }
        if (within(address, count, m_options.baseComando, 1)) {
            // Only the reset code is accepted at the command register. Nothing is stored, only
            // logged.
            if (values.first() != comandoReset) return fail(illegalValue);
            if (d->falha_reset) return fail(deviceFailure);
            log(what + QStringLiteral("reset"));
        } else if (within(address, count, m_options.baseRelogio, clockRegisters)) {
            // The clock is set as a whole, in one request.
            if (address != m_options.baseRelogio || count != clockRegisters) return fail(illegalAddress);
            if (d->falha_relogio) return fail(deviceFailure);
            // values[0..5] are year, month, day, hour, minute and second. An impossible date gives
            // an invalid QDateTime and an illegal-value exception.
            const QDateTime when(QDate(values[0], values[1], values[2]),
                                 QTime(values[3], values[4], values[5]));
            if (!when.isValid()) return fail(illegalValue);
            const qint64 offset = QDateTime::currentDateTime().secsTo(when);
            if (offset > SimFile::maxClockOffset || offset < -SimFile::maxClockOffset)
                return fail(illegalValue);
            // Only the difference from the host clock is kept, so the device's clock keeps
            // running. The offset is written back by save.
            d->relogio = offset;
            m_modified = true;
            log(what + QStringLiteral("relógio acertado"));
        } else if (within(address, count, m_options.baseDados, dataRegs)) {
            const uint32_t first = (address - m_options.baseDados) * 2;
            if (d->falha_escrita && *d->falha_escrita >= first && *d->falha_escrita < first + count * 2)
                return fail(deviceFailure);
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t at = first + i * 2;
                d->dados[at] = char(values[i] >> 8);
                // A write to the last register of an odd-sized block stores only its high byte, so
                // the block never grows.
                if (at + 1 < uint32_t(d->dados.size())) d->dados[at + 1] = char(values[i] & 0xFF);
            }
            m_modified = true;
            log(what + QStringLiteral("escrita"));
        } else {
            return fail(illegalAddress);
        }
        // A single-register write echoes the request. A multiple write answers with address and
        // count.
        if (function == 0x06) return pdu;
        QByteArray reply;
        reply.append(char(function));
        put16(reply, uint16_t(address));
        put16(reply, uint16_t(count));
        return reply;
    }
    default:
        return fail(illegalFunction);
    }
}

void ModbusSim::sendLater(int delayMs, const std::function<void()> &send)
{
    // The timer has this object as context, so pending replies are dropped if the simulator is
    // destroyed first.
    if (delayMs <= 0)
        send();
    else
        QTimer::singleShot(delayMs, this, send);
}

bool ModbusSim::listenTcp(const QString &address, uint16_t port, uint16_t *portOut, QString *error)
{
    // "localhost" is mapped by hand because QHostAddress accepts only literal addresses. Any other
    // name gives a null address and is rejected.
    const QHostAddress host =
        address == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(address);
    if (host.isNull()) {
        *error = QStringLiteral("Endereço inválido: '%1' (use um endereço IP, como 127.0.0.1).").arg(address);
        return false;
    }
    m_server = new QTcpServer(this);
    if (!m_server->listen(host, port)) {
        *error = QStringLiteral("Não foi possível escutar em %1:%2: %3")
                     .arg(address, QString::number(port), m_server->errorString());
        return false;
    }
    *portOut = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Each socket gets its own buffer, since requests can arrive split across reads. The
        // buffer and socket are released when the client disconnects.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { tcpReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
    return true;
}

void ModbusSim::tcpReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // The MBAP header is transaction (2), protocol (2, must be 0), length (2, unit plus PDU) and
    // unit (1). A bad header leaves no way to find the next frame, so the connection is dropped.
    while (buffer.size() >= 7) {
        const uint16_t length = be16(buffer, 4);
        if (be16(buffer, 2) != 0 || length < 2 || length > MODBUS_TCP_MAX_ADU_LENGTH - 6) {
            log(QStringLiteral("quadro TCP inválido: conexão fechada"));
            buffer.clear();
            socket->abort();
            return;
        }
        // Waits for the rest of the frame. Any frames already complete in the buffer are handled
        // in this loop.
        if (buffer.size() < 6 + length) return;
        const QByteArray frame = buffer.left(6 + length);
        buffer.remove(0, 6 + length);
        Damage damage = Damage::None;
        int delayMs = 0;
        const QByteArray pdu = handle(uint8_t(frame.at(6)), frame.mid(7), &damage, &delayMs);
        if (pdu.isEmpty()) continue;
        // The reply copies the request's transaction and protocol ids, with a new length of PDU
        // plus unit.
        QByteArray reply = frame.left(4);
        put16(reply, uint16_t(pdu.size() + 1));
        reply.append(frame.at(6));
        reply.append(pdu);
        // A broken frame: the function code does not match the request.
        if (damage == Damage::Corrupt) reply[7] = char(reply.at(7) ^ 0x40);
        // Dropping two bytes leaves the MBAP length promising more than is sent.
        if (damage == Damage::Cut) reply.chop(2);
        // The socket may disconnect before a delayed reply goes out. The QPointer then becomes
        // null and the write is skipped.
        QPointer<QTcpSocket> target(socket);
        sendLater(delayMs, [target, reply] {
            if (target) target->write(reply);
        });
    }
}

bool ModbusSim::openRtu(const QString &device, int baud, char parity, int dataBits, int stopBits,
                        QString *error)
{
    m_rtu = modbus_new_rtu(device.toLocal8Bit().constData(), baud, parity, dataBits, stopBits);
    if (!m_rtu || modbus_connect(m_rtu) == -1) {
        *error = QStringLiteral("Não foi possível abrir a porta serial '%1': %2")
                     .arg(device, QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    m_rtuFd = modbus_get_socket(m_rtu);
    m_rtuBaud = baud;
    // The serial descriptor is read directly when it becomes readable. libmodbus is used only to
    // open and configure the port.
    m_rtuNotifier = new QSocketNotifier(qintptr(m_rtuFd), QSocketNotifier::Read, this);
    connect(m_rtuNotifier, &QSocketNotifier::activated, this, [this] { rtuReadable(); });
    return true;
}

void ModbusSim::rtuReadable()
{
    // Static, so it is shared by every instance. It only measures gaps between reads, so any
    // monotonic origin works.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    char chunk[512];
    const ssize_t n = ::read(m_rtuFd, chunk, sizeof chunk);
    if (n <= 0) return;
    // A silence longer than a few characters ends whatever came before: start a new frame.
    const qint64 now = clock.elapsed();
    // Four characters of 11 bits, but never less than 10 ms. At 19200 baud, 44000 / 19200 + 1 = 3,
    // so 10 ms is used. At 300 baud the gap is 147 ms.
    const qint64 gap = std::max<qint64>(10, qint64(4 * 11 * 1000 / m_rtuBaud) + 1);
    if (!m_rtuBuffer.isEmpty() && now - m_rtuLastByte > gap) m_rtuBuffer.clear();
    m_rtuLastByte = now;
    m_rtuBuffer.append(chunk, n);
    while (!m_rtuBuffer.isEmpty()) {
        const qsizetype length = rtuRequestLength(m_rtuBuffer);
        // An unknown function or an oversized length means the frame boundaries are lost, so the
        // whole buffer is discarded.
        if (length < 0 || length > MODBUS_RTU_MAX_ADU_LENGTH) {
            log(QStringLiteral("quadro RTU de função desconhecida descartado"));
            m_rtuBuffer.clear();
            return;
        }
        if (length == 0 || m_rtuBuffer.size() < length) return;
        const QByteArray frame = m_rtuBuffer.left(length);
        m_rtuBuffer.remove(0, length);
        // The CRC is compared against the last two bytes, low byte first.
        if (crc16(frame.constData(), length - 2) !=
            uint16_t(uint8_t(frame.at(length - 2)) | uint8_t(frame.at(length - 1)) << 8)) {
            log(QStringLiteral("quadro RTU com CRC errado descartado"));
            m_rtuBuffer.clear();
            return;
        }
        const auto unit = uint8_t(frame.at(0));
        // A broadcast frame is consumed without a reply, so the loop goes on to the next request.
        if (unit == 0) continue; // broadcasts are not served
        Damage damage = Damage::None;
        int delayMs = 0;
        const QByteArray pdu = handle(unit, frame.mid(1, length - 3), &damage, &delayMs);
        if (pdu.isEmpty()) continue;
        QByteArray reply;
        reply.append(char(unit));
        reply.append(pdu);
        const uint16_t crc = crc16(reply.constData(), reply.size());
        reply.append(char(crc & 0xFF));
        reply.append(char(crc >> 8));
        // Flipping bits of the CRC high byte makes the frame fail the master's check.
        if (damage == Damage::Corrupt) reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x5A);
        // Drops the CRC and the last PDU byte.
        if (damage == Damage::Cut) reply.chop(3);
        const int fd = m_rtuFd;
        sendLater(delayMs, [fd, reply] {
            // Writes until the whole reply has gone out. EAGAIN or EINTR waits up to 100 ms for
            // the port to accept more, and any other error abandons the reply.
            qsizetype done = 0;
            while (done < reply.size()) {
                const ssize_t w = ::write(fd, reply.constData() + done, size_t(reply.size() - done));
                if (w > 0) {
                    done += w;
                } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                    pollfd p{fd, POLLOUT, 0};
                    ::poll(&p, 1, 100);
                } else {
                    return;
                }
            }
        });
    }
}

bool ModbusSim::save(QString *error)
{
    // Without a write from any master, the file is left untouched.
    if (!m_modified) return true;
    QFile current(m_path);
    QByteArray now;
    if (current.open(QIODevice::ReadOnly)) now = current.read(SimFile::maxFileSize + 1);
    current.close();
    QString target = m_path;
    // If the file was changed by someone else after load, it is kept. The devices go to the same
    // path with ".novo" appended, and save reports failure.
    const bool changed = now != m_original;
    if (changed) target = m_path + QStringLiteral(".novo");
    const QByteArray bytes = m_file.serialize();
    QString reason;
    if (!SafeFile::write(target, bytes, &reason)) {
        *error = QStringLiteral("Erro ao gravar o arquivo de simulação '%1' (%2): as alterações se perderam.")
                     .arg(target, reason);
        return false;
    }
    if (changed) {
        *error =
            QStringLiteral("O arquivo '%1' mudou desde que foi lido; as alterações foram gravadas em '%2'.")
                .arg(m_path, target);
        return false;
    }
    // The bytes just written become the new reference, so a second save after more writes compares
    // against them.
    m_original = bytes;
    m_modified = false;
    return true;
}
