/*
 * Implements a simulated communication interface behind a C-style table of operations. The host
 * holds a CommInterface that sits first in a Handle, and every static op gets its SimInterface
 * back through from() and runs inside guarded(), so an exception becomes that op's failure value.
 * connect() takes a shared SimNetwork for the configured file and disconnect() hands it back.
 * Device operations run through deviceCall, which finds the device under the model's lock, lets
 * the operation answer Done, Failed or NoAnswer, then sleeps as a device would. A search runs on
 * its own thread from a snapshot of addresses, and stopSearch can wake it early.
 */
#include "SimInterface.h"

#include "SimNetwork.h"

#include <QDate>
#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
// Local wall-clock time as days since 30/12/1899.
double nowDays()
{
    // The whole days come from the date and the fraction from milliseconds since midnight: at
    // 18:00 on 31/12/1899 this gives 1 + 64800000 / 86400000 = 1.75.
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// Copies at most capacity - 1 bytes and always ends with a terminator, so a 64-byte field holds 63
// bytes of text.
void copyText(char *dest, size_t capacity, const QByteArray &text)
{
    // Cut on a character boundary so the host never sees half a character.
    qsizetype n = std::min<qsizetype>(text.size(), qsizetype(capacity) - 1);
    // A byte whose top two bits are 10 continues a UTF-8 character; while the cut falls on one,
    // step back to its lead byte. For "ção" (C3 A7 C3 A3 6F) in 4 bytes, n starts at 3, the byte
    // there is A3, n drops to 2 and only "ç" is copied.
    while (n > 0 && n < text.size() && (static_cast<uint8_t>(text.at(n)) & 0xC0) == 0x80)
        --n;
    std::memcpy(dest, text.constData(), size_t(n));
    dest[n] = '\0';
}

// Returns the first device with the address, so of duplicate addresses only the first answers; the
// pointer is meant for use inside withFile, while the list cannot change.
SimDevice *findDevice(SimFile &file, int32_t address)
{
    for (SimDevice &device : file.devices) {
        if (device.end == address) return &device;
    }
    return nullptr;
}

// A piece [offset, offset + count) containing the fault offset fails.
bool hits(const std::optional<uint32_t> &fault, uint32_t offset, uint32_t count)
{
    // The sum is taken in 64 bits so offset + count cannot wrap. Fault 10 with offset 8 and count
    // 4 lies in 8..11 and hits; a count of 0 never hits.
    return fault && *fault >= offset && uint64_t(*fault) < uint64_t(offset) + count;
}

// The type of onError fixes the return type, so each caller passes a value of its op's type, such
// as 0u for the block size or false for the bools.
template <class F, class R> R guarded(R onError, F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return onError;
    }
}
} // namespace

// Positional initialisation: the order must follow the fields of CommInterfaceOps.
const CommInterfaceOps SimInterface::ops = {
    &SimInterface::opDestroy,     &SimInterface::opSetConfigs,      &SimInterface::opConnect,
    &SimInterface::opDisconnect,  &SimInterface::opGetEquipInfo,    &SimInterface::opReadBlock,
    &SimInterface::opWriteBlock,  &SimInterface::opResetEquip,      &SimInterface::opGetDateTime,
    &SimInterface::opSetDateTime, &SimInterface::opIsConnected,     &SimInterface::opStartSearch,
    &SimInterface::opStopSearch,  &SimInterface::opGetMaxBlockSize,
};

SimInterface::SimInterface()
{
    // Zeroing clears the error text and every other field of the handle before the table and the
    // back-pointer are filled in.
    std::memset(&m_handle, 0, sizeof m_handle);
    m_handle.base.ops = &ops;
    m_handle.self = this;
}

SimInterface::~SimInterface()
{
    disconnect();
}

CommInterface *SimInterface::create()
{
    // The host gets the address of the embedded base and gives it back to opDestroy, which deletes
    // the SimInterface.
    auto *sim = new SimInterface;
    return &sim->m_handle.base;
}

SimInterface *SimInterface::from(CommInterface *object)
{
    // The cast holds because base is the first member of Handle; a null handle gives null.
    return object ? reinterpret_cast<Handle *>(object)->self : nullptr;
}

SimConfig SimInterface::config() const
{
    // Returns a copy, so callers read the configuration without holding the lock.
    QMutexLocker lock(&m_mutex);
    return m_config;
}

std::shared_ptr<SimNetwork> SimInterface::network() const
{
    QMutexLocker lock(&m_mutex);
    return m_network;
}

void SimInterface::setError(const QString &text)
{
    copyText(m_handle.base.errorText, sizeof m_handle.base.errorText, text.toUtf8());
}

bool SimInterface::connect()
{
    // Already connected: succeeds without reading the file again.
    if (network()) return true;
    QString error;
    // Resolving and loading run without m_mutex held; only the final assignment takes it.
    auto net = SimNetwork::acquire(config().arquivo, &error);
    if (!net) {
        setError(error);
        return false;
    }
    // A network that refuses connections without saying why (root attribute recusa_conexao="1").
    bool recusa = false;
    // Only reads, so the lambda returns false and the model is not marked modified.
    net->withFile([&](SimFile &file) {
        for (const auto &[nome, valor] : file.rootAttributes)
            if (nome == QLatin1String("recusa_conexao") && valor == QLatin1String("1")) recusa = true;
        return false;
    });
    // Cleared on every path from here, so a refused connection fails with an empty error text.
    setError(QString());
    if (recusa) {
        // The refusal hands back the connection that acquire() counted, or the model would stay
        // registered with a count no one releases.
        SimNetwork::release(net, &error);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_network = std::move(net);
    return true;
}

void SimInterface::disconnect()
{
    // Ending the search first means no callback reaches the host once disconnect returns.
    stopSearch();
    std::shared_ptr<SimNetwork> net;
    {
        QMutexLocker lock(&m_mutex);
        // The pointer is taken out under the lock and released after it, so a write-back to disk
        // does not hold m_mutex.
        net = std::move(m_network);
        m_network.reset();
    }
    QString error;
    // When not connected, release() gets null and succeeds, leaving the error text alone. A false
    // result means the last connection failed to write the changed model back.
    if (!SimNetwork::release(net, &error)) setError(error);
}

template <class F> bool SimInterface::deviceCall(int32_t address, F &&f)
{
    const auto net = network();
    if (!net) return false;
    const SimConfig cfg = config();
    // Stays NoAnswer when the address is unknown or the device is mute (mudo), so both wait the
    // full timeout and return false.
    Result result = Result::NoAnswer;
    net->withFile([&](SimFile &file) {
        SimDevice *device = findDevice(file, address);
        if (!device || device->mudo) return false;
        bool modified = false;
        result = f(*device, modified);
        return modified;
    });
    // The sleep comes after withFile returns, so a slow device does not hold the model's lock
    // against other interfaces; Failed waits the latency, like Done.
    const uint32_t waitMs = result == Result::NoAnswer ? cfg.timeout_ms : cfg.latencia_ms;
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return result == Result::Done;
}

bool SimInterface::startSearch(SearchCallback callback, void *context)
{
    // Stopping first joins any earlier search thread; assigning to a joinable std::thread would
    // terminate the program.
    stopSearch();
    const auto net = network();
    if (!net) {
        setError(QStringLiteral("A rede não está conectada"));
        return false;
    }
    // A null callback fails without touching the error text.
    if (!callback) return false;
    QList<int32_t> addresses;
    // The thread gets a copy of the addresses and never touches the model; muted devices are left
    // out.
    net->withFile([&](SimFile &file) {
        for (const SimDevice &device : file.devices) {
            if (!device.mudo) addresses.append(device.end);
        }
        return false;
    });
    // A search paces itself, apart from the devices' answers: a slow identification must not
    // slow the discovery of the addresses.
    const int interval = int(config().busca_ms);
    {
        // The flag must be reset after the stopSearch() above set it, or the new search would end
        // at its first pause.
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_searchStop = false;
    }
    m_searchThread = std::thread(&SimInterface::runSearch, this, addresses, interval, callback, context);
    return true;
}

// Each answer waits one interval first. With addresses {5, 9} and 100 ms the host hears 5 at 100
// ms, 9 at 200, 5 again at 300 and -1 at 400; an empty list gives only -1 after one interval.
// Callbacks run on the search thread.
void SimInterface::runSearch(QList<int32_t> addresses, int intervalMs, SearchCallback callback, void *context)
{
    // True when the interval passed without a stop request.
    auto pause = [&] {
        // wait_for with a predicate returns the predicate's value, true once stopped, so a stop
        // wakes the pause at once and pause() returns false.
        std::unique_lock<std::mutex> lock(m_searchMutex);
        return !m_searchWake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                                      [&] { return m_searchStop; });
    };
    for (int32_t address : addresses) {
        if (!pause()) return;
        callback(context, address);
    }
    // A real network answers twice now and then; the host must cope.
    if (!addresses.isEmpty()) {
        if (!pause()) return;
        callback(context, addresses.first());
    }
    if (!pause()) return;
    callback(context, -1);
}

void SimInterface::stopSearch()
{
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        // Set under the mutex, so a pause between checking the flag and waiting cannot miss the
        // notification.
        m_searchStop = true;
    }
    m_searchWake.notify_all();
    // Join waits for a callback in progress to return, and leaves the thread object free for the
    // next search.
    if (m_searchThread.joinable()) m_searchThread.join();
}

void SimInterface::opDestroy(CommInterface *object)
{
    guarded(0, [&] {
        // The destructor disconnects, so this may write the model back to its file.
        delete from(object);
        return 0;
    });
}

void SimInterface::opSetConfigs(CommInterface *object, const TavixConfigs *configs)
{
    guarded(0, [&] {
        SimInterface *self = from(object);
        QByteArray bytes;
        // A null or empty configuration parses empty bytes, giving whatever SimConfig::fromBytes
        // makes of them.
        if (configs && configs->data && configs->size > 0)
            bytes = QByteArray(reinterpret_cast<const char *>(configs->data), configs->size);
        // Parsed before locking. A new file name takes effect on the next connect, and timing
        // values on the next call.
        const SimConfig parsed = SimConfig::fromBytes(bytes);
        QMutexLocker lock(&self->m_mutex);
        self->m_config = parsed;
        return 0;
    });
}

bool SimInterface::opConnect(CommInterface *object)
{
    return guarded(false, [&] { return from(object)->connect(); });
}

void SimInterface::opDisconnect(CommInterface *object)
{
    guarded(0, [&] {
        from(object)->disconnect();
        return 0;
    });
}

bool SimInterface::opGetEquipInfo(CommInterface *object, int32_t address, EQUIPINFO *info)
{
    return guarded(false, [&] {
        // A null info fails at once, without the device wait.
        if (!info) return false;
        return from(object)->deviceCall(address, [&](SimDevice &device, bool &) {
            // sem_info keeps the device silent, so the call waits the timeout.
            if (device.sem_info) return Result::NoAnswer;
            info->id_equip = device.id_equip;
            info->v_dados = device.v_dados;
            copyText(info->nome, sizeof info->nome, device.nome);
            copyText(info->firmware, sizeof info->firmware, device.firmware);
            copyText(info->local, sizeof info->local, device.local);
            // tam_informado, when set, is reported in place of the real block size.
            info->tam_bloco = device.tam_informado.value_or(uint32_t(device.dados.size()));
            return Result::Done;
        });
    });
}

bool SimInterface::opReadBlock(CommInterface *object, int32_t address, uint32_t offset, uint32_t count,
                               uint8_t *dest)
{
    return guarded(false, [&] {
        SimInterface *self = from(object);
        // A piece larger than the configured block size is refused at once, without the device
        // wait.
        if ((count > 0 && !dest) || count > self->config().bloco) return false;
        return self->deviceCall(address, [&](SimDevice &device, bool &) {
            // Checked in 64 bits: with a 100-byte block, offset 96 and count 8 end at 104 and
            // fail; offset 100 with count 0 succeeds.
            if (uint64_t(offset) + count > uint64_t(device.dados.size()) ||
                hits(device.falha_leitura, offset, count))
                return Result::Failed;
            if (count > 0) std::memcpy(dest, device.dados.constData() + offset, count);
            return Result::Done;
        });
    });
}

bool SimInterface::opWriteBlock(CommInterface *object, int32_t address, uint32_t offset, const uint8_t *src,
                                uint32_t count)
{
    return guarded(false, [&] {
        SimInterface *self = from(object);
        if ((count > 0 && !src) || count > self->config().bloco) return false;
        return self->deviceCall(address, [&](SimDevice &device, bool &modified) {
            // Offset 0 starts a new block; later pieces continue or overwrite it, never leave a gap.
            const uint64_t end = uint64_t(offset) + count;
            // Writing may start anywhere up to the current end: with 100 bytes, offset 100 appends
            // and offset 101 fails. The end may not pass SimFile::maxBlock.
            if ((offset > 0 && offset > uint64_t(device.dados.size())) || end > uint64_t(SimFile::maxBlock) ||
                hits(device.falha_escrita, offset, count))
                return Result::Failed;
            // Offset 0 truncates: 10 bytes written at 0 into a 100-byte block leave a 10-byte
            // block.
            if (offset == 0)
                device.dados.resize(count);
            else if (end > uint64_t(device.dados.size()))
                device.dados.resize(qsizetype(end));
            if (count > 0) std::memcpy(device.dados.data() + offset, src, count);
            // Marks the model modified so the last disconnect writes it back.
            modified = true;
            return Result::Done;
        });
    });
}

bool SimInterface::opResetEquip(CommInterface *object, int32_t address)
{
    return guarded(false, [&] {
        return from(object)->deviceCall(address, [&](SimDevice &device, bool &) {
            // A reset changes nothing in the model; falha_reset only makes it fail.
            return device.falha_reset ? Result::Failed : Result::Done;
        });
    });
}

bool SimInterface::opGetDateTime(CommInterface *object, int32_t address, double *dateTime)
{
    return guarded(false, [&] {
        if (!dateTime) return false;
        return from(object)->deviceCall(address, [&](SimDevice &device, bool &) {
            // The offset in seconds becomes days: relogio 3600 adds 3600 / 86400 ≈ 0.0417 to the
            // current time.
            if (device.falha_relogio) return Result::Failed;
            *dateTime = nowDays() + double(device.relogio) / 86400.0;
            return Result::Done;
        });
    });
}

bool SimInterface::opSetDateTime(CommInterface *object, int32_t address, double dateTime)
{
    return guarded(false, [&] {
        // NaN and infinities are refused at once, without the device wait.
        if (!std::isfinite(dateTime)) return false;
        return from(object)->deviceCall(address, [&](SimDevice &device, bool &modified) {
            // Stored in whole seconds: a dateTime half a day ahead of now gives round(0.5 * 86400)
            // = 43200.
            const double offset = std::round((dateTime - nowDays()) * 86400.0);
            if (device.falha_relogio || std::fabs(offset) > double(SimFile::maxClockOffset))
                return Result::Failed;
            device.relogio = int64_t(offset);
            modified = true;
            return Result::Done;
        });
    });
}

bool SimInterface::opIsConnected(CommInterface *object)
{
    return guarded(false, [&] { return from(object)->network() != nullptr; });
}

bool SimInterface::opStartSearch(CommInterface *object, SearchCallback callback, void *context)
{
    return guarded(false, [&] { return from(object)->startSearch(callback, context); });
}

void SimInterface::opStopSearch(CommInterface *object)
{
    guarded(0, [&] {
        from(object)->stopSearch();
        return 0;
    });
}

uint32_t SimInterface::opGetMaxBlockSize(CommInterface *object)
{
    return guarded(0u, [&] {
        SimInterface *self = from(object);
        // A network whose interface gives no piece size (root attribute recusa_blocos="1").
        bool recusa = false;
        // Without a network the flag stays false, and the configured block size is returned.
        if (const auto net = self->network())
            net->withFile([&](SimFile &file) {
                for (const auto &[nome, valor] : file.rootAttributes)
                    if (nome == QLatin1String("recusa_blocos") && valor == QLatin1String("1")) recusa = true;
                return false;
            });
        return recusa ? 0u : self->config().bloco;
    });
}
