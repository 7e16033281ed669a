/*
 * Implements the host's communication interface on top of libmodbus, over either TCP or RTU. The
 * host holds a CommInterface pointer embedded in m_handle, and the static op functions in the ops
 * table map it back to the object with from(), catch every exception through guarded, and hold
 * m_mutex around each bus transaction. request selects the unit and retries a call, repairing the
 * link between tries; identify, readBytes and writeBytes map the host's byte-addressed block onto
 * 16-bit holding registers. A unit search runs on its own thread and takes the mutex one unit at a
 * time, so host calls can run between units. stopSearch joins that thread before disconnect frees
 * the context.
 */
#include "ModbusInterface.h"

#include "ModbusErrors.h"
#include "ModbusProfile.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

#include <modbus.h>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace ModbusProfile;

// n is capped at capacity - 1 to leave room for the NUL. While the byte at the cut is a UTF-8
// continuation byte (10xxxxxx), the cut moves back, so a split character is dropped entirely. For
// example, with capacity 4 and "abç" (61 62 C3 A7), the cut at 3 lands on A7, moves back to 2, and
// the result is "ab".
void copyText(char *dest, size_t capacity, const QByteArray &text)
{
    // Cut on a character boundary so the host never sees half a character.
    qsizetype n = std::min<qsizetype>(text.size(), qsizetype(capacity) - 1);
    while (n > 0 && n < text.size() && (static_cast<uint8_t>(text.at(n)) & 0xC0) == 0x80)
        --n;
    std::memcpy(dest, text.constData(), size_t(n));
    dest[n] = '\0';
}

// A text field of the identification: the bytes up to the first NUL.
void copyRegisterText(char *dest, size_t capacity, const uint16_t *regs, int bytes)
{
    // The buffer is sized to the field's byte length and filled from the registers by getBytes.
    QByteArray raw(bytes, '\0');
    getBytes(regs, 0, size_t(bytes), reinterpret_cast<uint8_t *>(raw.data()));
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0) raw.truncate(nul);
    copyText(dest, capacity, raw);
}

// The function is noexcept and returns onError for any exception, so op functions never throw into
// the host. R is deduced from onError, so the lambda must return that type; that is why the void
// ops return 0.
template <class F, class R> R guarded(R onError, F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return onError;
    }
}

bool isException(int err)
{
    // libmodbus reports a Modbus exception reply as MODBUS_ENOBASE plus the exception code, up to
    // EMBXGTAR. Such a reply means the unit did answer, so callers neither retry nor treat the
    // unit as absent.
    return err > MODBUS_ENOBASE && err <= EMBXGTAR;
}

bool isConnectionLost(int err)
{
    // These codes mean the TCP socket is no longer usable, as opposed to a slow or missing answer.
    return err == ECONNRESET || err == EPIPE || err == ENOTCONN || err == EBADF || err == ECONNABORTED;
}

// The host's date-time double counts days from 1899-12-30 and stores the time of day as a
// fraction.
const QDate epoch(1899, 12, 30);
} // namespace

// The initializer is positional, so the entries must stay in CommInterfaceOps' field order.
const CommInterfaceOps ModbusInterface::ops = {
    &ModbusInterface::opDestroy,     &ModbusInterface::opSetConfigs,      &ModbusInterface::opConnect,
    &ModbusInterface::opDisconnect,  &ModbusInterface::opGetEquipInfo,    &ModbusInterface::opReadBlock,
    &ModbusInterface::opWriteBlock,  &ModbusInterface::opResetEquip,      &ModbusInterface::opGetDateTime,
    &ModbusInterface::opSetDateTime, &ModbusInterface::opIsConnected,     &ModbusInterface::opStartSearch,
    &ModbusInterface::opStopSearch,  &ModbusInterface::opGetMaxBlockSize,
};

ModbusInterface::ModbusInterface()
{
    // Zeroing the handle leaves errorText as an empty string until setError writes to it.
    std::memset(&m_handle, 0, sizeof m_handle);
    m_handle.base.ops = &ops;
    m_handle.self = this;
}

ModbusInterface::~ModbusInterface()
{
    disconnect();
}

// The host only ever sees the embedded base. The object stays alive until opDestroy deletes it
// through from().
CommInterface *ModbusInterface::create()
{
    auto *object = new ModbusInterface;
    return &object->m_handle.base;
}

ModbusInterface *ModbusInterface::from(CommInterface *object)
{
    // The host never passes anything but the object it was given.
    return reinterpret_cast<Handle *>(object)->self;
}

void ModbusInterface::setError(const QString &text)
{
    // Messages longer than errorText are cut on a character boundary by copyText.
    copyText(m_handle.base.errorText, sizeof m_handle.base.errorText, text.toUtf8());
}

void ModbusInterface::applyTimeout(uint32_t ms)
{
    // The timeout is split into whole seconds and microseconds; for example, 452 ms becomes 0 s
    // and 452000 µs.
    const auto sec = uint32_t(ms / 1000);
    const auto usec = uint32_t((ms % 1000) * 1000);
    modbus_set_response_timeout(m_ctx, sec, usec);
    // A frame cut short fails after the same time, never after libmodbus's own half second.
    modbus_set_byte_timeout(m_ctx, sec, usec);
}

bool ModbusInterface::connect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An existing context is kept as is, so new settings apply only after a disconnect.
    if (m_ctx) return true;
    // The settings are copied while the mutex is held, so opSetConfigs cannot change them halfway
    // through.
    const ModbusConfig cfg = m_config;
    modbus_t *ctx = nullptr;
    if (cfg.rtu) {
        // The arguments are the device path, baud rate, parity character, data bits and stop bits.
        ctx = modbus_new_rtu(cfg.serial.toLocal8Bit().constData(), int(cfg.baud), cfg.paridade, cfg.bits,
                             cfg.parada);
    } else {
        // libmodbus reports a name that does not resolve as a refusal: tell them apart first.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const QByteArray host = cfg.host.toUtf8();
        // An empty host is reported as "not found" without attempting a lookup.
        if (host.isEmpty() || getaddrinfo(host.constData(), nullptr, &hints, &found) != 0) {
            setError(ModbusErrors::connectText(ModbusErrors::hostNotFound, cfg));
            return false;
        }
        freeaddrinfo(found);
        // The _pi variant takes the port as a service string, so the number is converted to text.
        ctx = modbus_new_tcp_pi(host.constData(), QByteArray::number(cfg.porta).constData());
    }
    if (!ctx) {
        // errno still holds the reason that modbus_new_* failed.
        setError(ModbusErrors::connectText(errno, cfg));
        return false;
    }
    m_ctx = ctx;
    // The response limit is the configured timeout plus the line time of a maximum RTU frame and 8
    // bytes; the extra is 0 over TCP. For example, 300 ms at 19200 bps adds 152 ms for 264 bytes,
    // giving 452 ms.
    applyTimeout(cfg.timeout_ms + cfg.frameMs(MODBUS_RTU_MAX_ADU_LENGTH + 8));
    if (modbus_connect(ctx) == -1) {
        // errno is saved before modbus_free can change it.
        const int err = errno;
        modbus_free(ctx);
        m_ctx = nullptr;
        setError(ModbusErrors::connectText(err, cfg));
        return false;
    }
    setError(QString());
    m_connected = true;
    return true;
}

void ModbusInterface::disconnect()
{
    // The search is stopped before the lock is taken. runSearch locks m_mutex for each unit, so
    // joining while holding the lock could block forever; stopping first also keeps the thread
    // from using m_ctx after it is freed.
    stopSearch();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = false;
    if (!m_ctx) return;
    modbus_close(m_ctx);
    modbus_free(m_ctx);
    m_ctx = nullptr;
}

void ModbusInterface::recover(int err)
{
    // This runs with m_mutex held by the caller. If the reconnect fails, the next attempt fails in
    // turn, and its errno drives this recovery again.
    if (!m_config.rtu && isConnectionLost(err)) {
        // The server dropped the connection: open a new one for the next try.
        modbus_close(m_ctx);
        modbus_connect(m_ctx);
        return;
    }
    if (m_config.rtu) {
        // No transaction id on a serial line: let a late or broken answer end before the next request.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<uint32_t>(m_config.timeout_ms, 100) + m_config.frameMs(260)));
    }
    // Any bytes still in the receive buffer are discarded, so they are not read as the next
    // answer.
    modbus_flush(m_ctx);
}

template <class F> bool ModbusInterface::request(int32_t unit, uint32_t retries, F &&f)
{
    // An out-of-range unit is rejected before any traffic.
    if (!m_ctx || unit < minUnit || unit > maxUnit) return false;
    if (modbus_set_slave(m_ctx, unit) == -1) return false;
    // f returns -1 on failure with errno set. The call is tried retries + 1 times, so tentativas 2
    // allows up to three tries.
    for (uint32_t attempt = 0; attempt <= retries; ++attempt) {
        if (f(m_ctx) != -1) return true;
        // errno is saved before recover can overwrite it.
        const int err = errno;
        // An exception reply ends the request at once, because the unit would give the same answer
        // again.
        if (isException(err)) return false;
        recover(err);
    }
    return false;
}

bool ModbusInterface::identify(int32_t unit, EQUIPINFO *info, uint32_t retries)
{
    uint16_t regs[infoRegisters] = {};
    const int base = m_config.base_info;
    if (!request(unit, retries, [&](modbus_t *ctx) {
            return modbus_read_input_registers(ctx, base, infoRegisters, regs) == infoRegisters ? 0 : -1;
        }))
        return false;
    // The two registers are combined high word first; for example, 0x0001 then 0x0000 gives 65536
    // bytes.
    const uint32_t tamBloco = uint32_t(regs[regTamBloco]) << 16 | regs[regTamBloco + 1];
    const uint32_t room = maxBlockBytes(m_config.base_dados);
    // A unit whose block would not fit in the holding registers from base_dados, as measured by
    // maxBlockBytes, is refused here, before any read or write can go past the address space.
    if (tamBloco > room) {
        qWarning("Modbus: a unidade %d informa um bloco de %u bytes, mas só cabem %u bytes a partir do "
                 "registrador 0x%04X",
                 int(unit), tamBloco, room, unsigned(m_config.base_dados));
        return false;
    }
    // With a null info pointer, only the presence and block-size checks are performed.
    if (info) {
        info->id_equip = uint32_t(regs[regIdEquip]) << 16 | regs[regIdEquip + 1];
        info->v_dados = regs[regVDados];
        copyRegisterText(info->firmware, sizeof info->firmware, regs + regFirmware, firmwareBytes);
        copyRegisterText(info->nome, sizeof info->nome, regs + regNome, nomeBytes);
        copyRegisterText(info->local, sizeof info->local, regs + regLocal, localBytes);
        info->tam_bloco = tamBloco;
    }
    return true;
}

bool ModbusInterface::readBytes(int32_t unit, uint32_t offset, uint32_t count, uint8_t *dest)
{
    // Zero bytes succeed without any traffic.
    if (count == 0) return true;
    const uint16_t base = m_config.base_dados;
    // The sum is computed in 64 bits so that offset + count cannot wrap.
    if (!dest || count > maxPieceBytes || uint64_t(offset) + count > maxBlockBytes(base)) return false;
    const uint32_t first = offset / 2;
    // The register span covers bytes that start or end halfway through a register. For example,
    // offset 3 with count 4 spans registers 1 to 3, and copying starts at byte 1 of the first
    // register.
    const int regCount = int((offset + count - 1) / 2 - first + 1); // at most 124, under the read limit
    // The buffer is sized to libmodbus's read limit, which is larger than the 124 registers a
    // piece can span.
    uint16_t regs[MODBUS_MAX_READ_REGISTERS];
    if (!request(unit, m_config.tentativas, [&](modbus_t *ctx) {
            return modbus_read_registers(ctx, int(base + first), regCount, regs) == regCount ? 0 : -1;
        }))
        return false;
    getBytes(regs, offset % 2, count, dest);
    return true;
}

bool ModbusInterface::writeBytes(int32_t unit, uint32_t offset, const uint8_t *src, uint32_t count)
{
    if (count == 0) return true;
    const uint16_t base = m_config.base_dados;
    if (!src || count > maxPieceBytes || uint64_t(offset) + count > maxBlockBytes(base)) return false;
    const uint32_t first = offset / 2;
    const uint32_t last = (offset + count - 1) / 2;
    // There is one zeroed entry for each register the piece touches.
    std::vector<uint16_t> regs(last - first + 1, 0);
    // A piece that starts or ends inside a register keeps the other byte of it as the device has it.
    auto fetch = [&](uint32_t reg) {
        return request(unit, m_config.tentativas, [&](modbus_t *ctx) {
            return modbus_read_registers(ctx, int(base + reg), 1, &regs[reg - first]) == 1 ? 0 : -1;
        });
    };
    // An odd start writes only the low byte of the first register, so the device's high byte is
    // read first.
    if (offset % 2 != 0 && !fetch(first)) return false;
    // An odd end writes only the high byte of the last register, so its low byte must be read. The
    // read is skipped when that register is the first one and was already fetched; for example,
    // offset 1 with count 1 needs a single read, while offset 0 with count 1 reads register 0
    // here.
    if ((offset + count) % 2 != 0 && (last != first || offset % 2 == 0) && !fetch(last)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = offset + i;
        uint16_t &r = regs[at / 2 - first];
        // An even byte goes to the high half of its register and an odd byte to the low half.
        r = at % 2 == 0 ? uint16_t((r & 0x00FF) | src[i] << 8) : uint16_t((r & 0xFF00) | src[i]);
    }
    // The writes go out in chunks of at most MODBUS_MAX_WRITE_REGISTERS. If a later chunk fails,
    // the earlier ones remain written on the device.
    for (size_t done = 0; done < regs.size();) {
        const int n = int(std::min<size_t>(regs.size() - done, MODBUS_MAX_WRITE_REGISTERS));
        const uint16_t *piece = regs.data() + done;
        const int address = int(base + first + done);
        if (!request(unit, m_config.tentativas, [&](modbus_t *ctx) {
                return modbus_write_registers(ctx, address, n, piece) == n ? 0 : -1;
            }))
            return false;
        done += size_t(n);
    }
    return true;
}

bool ModbusInterface::startSearch(SearchCallback callback, void *context)
{
    // A search already running is joined before a new one starts.
    stopSearch();
    if (!callback) return false;
    if (!m_connected) {
        setError(QStringLiteral("A rede não está conectada."));
        return false;
    }
    m_searchStop = false;
    // The thread uses this object; disconnect and the destructor join it through stopSearch before
    // the context is freed.
    m_searchThread = std::thread(&ModbusInterface::runSearch, this, callback, context);
    return true;
}

void ModbusInterface::runSearch(SearchCallback callback, void *context)
{
    for (int32_t unit = minUnit; unit <= maxUnit; ++unit) {
        // The stop flag is checked before each unit is asked.
        if (m_searchStop) return;
        bool answered = false;
        bool failed = false;
        uint32_t quietMs = 0;
        {
            // The lock is held for one unit only, so host calls can run between units.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_ctx) return;
            // Only the model id is asked: a short answer keeps a slow line quick to search and to stop;
            // the host asks each unit found for its whole identification afterwards.
            constexpr int asked = 2;
            // An RTU request for n registers is 8 bytes and the answer is 5 + 2n, so 17 bytes in
            // all for the 2 registers asked here.
            const uint32_t frame = 8 + 5 + 2 * uint32_t(asked);
            // Long enough for the request and the answer at the configured baud rate.
            applyTimeout(m_config.timeout_busca_ms + m_config.frameMs(frame));
            uint16_t regs[asked];
            modbus_set_slave(m_ctx, unit);
            if (modbus_read_input_registers(m_ctx, m_config.base_info + regIdEquip, asked, regs) == asked) {
                answered = true;
            } else {
                const int err = errno;
                // A unit that answers with an exception is there; the host identifies it afterwards.
                answered = isException(err);
                failed = !answered;
                // Over TCP the link is repaired at once. Over RTU the quiet wait below happens
                // outside the lock instead.
                if (failed && !m_config.rtu) recover(err);
                // The quiet time is the frame time plus 5 ms; for example, 10 + 5 = 15 ms at 19200
                // bps.
                quietMs = m_config.rtu ? m_config.frameMs(frame) + 5 : 0;
            }
            // The normal timeout set by connect is restored before other host calls can use the
            // context.
            applyTimeout(m_config.timeout_ms + m_config.frameMs(MODBUS_RTU_MAX_ADU_LENGTH + 8));
        }
        if (failed && quietMs > 0) {
            // A late answer ends before the next unit is asked; a stop request cuts the wait short.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs);
            // The wait runs in 5 ms steps without the lock, so host calls and stop requests are
            // not held up.
            while (!m_searchStop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ctx) modbus_flush(m_ctx);
        }
        // The callback runs without the lock, and units are reported in ascending order.
        if (answered && !m_searchStop) callback(context, unit);
    }
    // -1 marks a search that ran to the end; a stopped search does not report it.
    if (!m_searchStop) callback(context, -1);
}

void ModbusInterface::stopSearch()
{
    // The flag is set before the join, so the loop exits at its next check. The join waits for the
    // current unit's request and quiet wait to finish.
    m_searchStop = true;
    if (m_searchThread.joinable()) m_searchThread.join();
}

void ModbusInterface::opDestroy(CommInterface *object)
{
    guarded(0, [&] {
        delete from(object);
        return 0;
    });
}

void ModbusInterface::opSetConfigs(CommInterface *object, const TavixConfigs *configs)
{
    guarded(0, [&] {
        ModbusInterface *self = from(object);
        QByteArray bytes;
        if (configs && configs->data && configs->size > 0)
            bytes = QByteArray(reinterpret_cast<const char *>(configs->data), configs->size);
        // The record is parsed outside the lock, and only the swap happens under it. Mode and
        // endpoint changes take effect only on the next connect, because connect returns early
        // while a context exists.
        const ModbusConfig parsed = ModbusConfig::fromBytes(bytes);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_config = parsed;
        return 0;
    });
}

bool ModbusInterface::opConnect(CommInterface *object)
{
    return guarded(false, [&] { return from(object)->connect(); });
}

void ModbusInterface::opDisconnect(CommInterface *object)
{
    guarded(0, [&] {
        from(object)->disconnect();
        return 0;
    });
}

bool ModbusInterface::opGetEquipInfo(CommInterface *object, int32_t address, EQUIPINFO *info)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        if (!info) return false;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The identification uses the configured number of retries.
        return self->identify(address, info, self->m_config.tentativas);
    });
}

bool ModbusInterface::opReadBlock(CommInterface *object, int32_t address, uint32_t offset, uint32_t count,
                                  uint8_t *dest)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        return self->readBytes(address, offset, count, dest);
    });
}

bool ModbusInterface::opWriteBlock(CommInterface *object, int32_t address, uint32_t offset,
                                   const uint8_t *src, uint32_t count)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        return self->writeBytes(address, offset, src, count);
    });
}

bool ModbusInterface::opResetEquip(CommInterface *object, int32_t address)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The reset command is a single write of comandoReset to the command register.
        const int reg = self->m_config.base_comando;
        return self->request(address, self->m_config.tentativas, [&](modbus_t *ctx) {
            return modbus_write_register(ctx, reg, comandoReset) == 1 ? 0 : -1;
        });
    });
}

bool ModbusInterface::opGetDateTime(CommInterface *object, int32_t address, double *dateTime)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        if (!dateTime) return false;
        uint16_t regs[clockRegisters] = {};
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            const int reg = self->m_config.base_relogio;
            if (!self->request(address, self->m_config.tentativas, [&](modbus_t *ctx) {
                    return modbus_read_registers(ctx, reg, clockRegisters, regs) == clockRegisters ? 0 : -1;
                }))
                return false;
        }
        // The clock registers hold year, month, day, hour, minute and second, in that order.
        const QDate date(regs[0], regs[1], regs[2]);
        const QTime time(regs[3], regs[4], regs[5]);
        // Impossible fields, such as month 13, make the read fail.
        if (!date.isValid() || !time.isValid()) return false;
        *dateTime = double(epoch.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
        return true;
    });
}

bool ModbusInterface::opSetDateTime(CommInterface *object, int32_t address, double dateTime)
{
    return guarded(false, [&] {
        ModbusInterface *self = from(object);
        // The bound of 3e6 days keeps the value within the range that addDays and the year check
        // can handle.
        if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3.0e6) return false;
        double whole = std::floor(dateTime);
        // The fraction is rounded to whole seconds, and a result of 86400 carries into the next
        // day. A negative value still gives a positive time of day; for example, -0.25 becomes
        // 1899-12-29 at 18:00.
        auto seconds = qint64(std::llround((dateTime - whole) * 86400.0));
        if (seconds >= 86400) {
            whole += 1;
            seconds -= 86400;
        }
        const QDate date = epoch.addDays(qint64(whole));
        const QTime time = QTime(0, 0).addSecs(int(seconds));
        // The year must fit in one 16-bit register.
        if (!date.isValid() || date.year() < 1 || date.year() > 65535) return false;
        const uint16_t regs[clockRegisters] = {uint16_t(date.year()),   uint16_t(date.month()),
                                               uint16_t(date.day()),    uint16_t(time.hour()),
                                               uint16_t(time.minute()), uint16_t(time.second())};
        std::lock_guard<std::mutex> lock(self->m_mutex);
        const int reg = self->m_config.base_relogio;
        return self->request(address, self->m_config.tentativas, [&](modbus_t *ctx) {
            return modbus_write_registers(ctx, reg, clockRegisters, regs) == clockRegisters ? 0 : -1;
        });
    });
}

bool ModbusInterface::opIsConnected(CommInterface *object)
{
    // The connected flag is read atomically without taking m_mutex, so this call does not wait for
    // a request in progress.
    return guarded(false, [&] { return from(object)->m_connected.load(); });
}

bool ModbusInterface::opStartSearch(CommInterface *object, SearchCallback callback, void *context)
{
    return guarded(false, [&] { return from(object)->startSearch(callback, context); });
}

void ModbusInterface::opStopSearch(CommInterface *object)
{
    guarded(0, [&] {
        from(object)->stopSearch();
        return 0;
    });
}

uint32_t ModbusInterface::opGetMaxBlockSize(CommInterface *)
{
    // This is the largest piece readBytes and writeBytes accept in a single call.
    return maxPieceBytes;
}
