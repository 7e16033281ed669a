#pragma once
// What the Modbus tests share: the plug-in's exports resolved by name, the device simulator as a
// child process, configuration records and the search collector.
#include "comm/tavix_plugin.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

struct ModbusAbi {
    QLibrary library{QStringLiteral(MODBUS_PLUGIN_PATH)};
    decltype(&_CreateInterface) createInterface = nullptr;
    decltype(&_GetDefaultConfigs) getDefaultConfigs = nullptr;
    decltype(&_GetInterfaceDescription) getDescription = nullptr;
    decltype(&_ShowConfigDialog) showConfigDialog = nullptr;
    decltype(&_ShowAddressDialog) showAddressDialog = nullptr;
    decltype(&_FormatAddress) formatAddress = nullptr;

    bool load()
    {
        if (!library.load()) return false;
        createInterface = reinterpret_cast<decltype(createInterface)>(library.resolve("_CreateInterface"));
        getDefaultConfigs =
            reinterpret_cast<decltype(getDefaultConfigs)>(library.resolve("_GetDefaultConfigs"));
        getDescription =
            reinterpret_cast<decltype(getDescription)>(library.resolve("_GetInterfaceDescription"));
        showConfigDialog = reinterpret_cast<decltype(showConfigDialog)>(library.resolve("_ShowConfigDialog"));
        showAddressDialog =
            reinterpret_cast<decltype(showAddressDialog)>(library.resolve("_ShowAddressDialog"));
        formatAddress = reinterpret_cast<decltype(formatAddress)>(library.resolve("_FormatAddress"));
        return createInterface && getDefaultConfigs && getDescription && showConfigDialog &&
               showAddressDialog && formatAddress;
    }
};

struct Destroyer {
    void operator()(CommInterface *object) const { object->ops->Destroy(object); }
};
using Interface = std::unique_ptr<CommInterface, Destroyer>;

// A configuration record built from text, freed with the C library like the host does.
struct ConfigRecord {
    TavixConfigs record{nullptr, 0};
    explicit ConfigRecord(const QByteArray &bytes = {}) { set(bytes); }
    ~ConfigRecord() { std::free(record.data); }
    ConfigRecord(const ConfigRecord &) = delete;
    ConfigRecord &operator=(const ConfigRecord &) = delete;
    void set(const QByteArray &bytes)
    {
        std::free(record.data);
        record.data = bytes.isEmpty() ? nullptr : static_cast<uint8_t *>(std::malloc(size_t(bytes.size())));
        if (record.data) std::memcpy(record.data, bytes.constData(), size_t(bytes.size()));
        record.size = int32_t(bytes.size());
    }
    QByteArray bytes() const
    {
        return record.data ? QByteArray(reinterpret_cast<const char *>(record.data), record.size)
                           : QByteArray();
    }
};

inline QByteArray tcpConfig(quint16 port, int timeoutMs = 40, int retries = 1, int searchMs = 5)
{
    return QStringLiteral("modbus=1\nmodo=tcp\nhost=127.0.0.1\nporta=%1\ntimeout_ms=%2\ntentativas=%3\n"
                          "timeout_busca_ms=%4\n")
        .arg(QString::number(port), QString::number(timeoutMs), QString::number(retries),
             QString::number(searchMs))
        .toUtf8();
}

inline QByteArray rtuConfig(const QString &device, int baud, int timeoutMs = 60, int retries = 1)
{
    return QStringLiteral(
               "modbus=1\nmodo=rtu\nserial=%1\nbaud=%2\nparidade=N\nbits=8\nparada=1\ntimeout_ms=%3\n"
               "tentativas=%4\n")
        .arg(device, QString::number(baud), QString::number(timeoutMs), QString::number(retries))
        .toUtf8();
}

inline Interface makeInterface(ModbusAbi &abi, const QByteArray &config)
{
    Interface object(abi.createInterface());
    ConfigRecord record(config);
    object->ops->SetConfigs(object.get(), &record.record);
    return object;
}

inline QString fieldText(const char *field, size_t capacity)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, capacity)));
}

// A tool the test needs, or an empty text after reporting how to get it.
inline QString requireTool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("'%s' não está instalado: rode scripts/setup.sh (o teste falha sem ele)", qPrintable(name));
    return path;
}

// A child process whose standard output goes to a file; the first line is awaited.
struct ChildProcess {
    QProcess process;
    QString outPath;

    ~ChildProcess() { stop(); }

    // Starts `program` and returns its first line of output ("" when it ended or stayed silent).
    QString start(const QString &program, const QStringList &args, const QString &folder, int waitMs = 10000)
    {
        outPath = folder + QStringLiteral("/saida-%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
        process.setStandardOutputFile(outPath);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        if (!process.waitForStarted(5000)) return {};
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs && process.state() == QProcess::Running) {
            const QString first =
                output().section(QLatin1Char('\n'), 0, 0, QString::SectionIncludeTrailingSep);
            if (first.endsWith(QLatin1Char('\n'))) return first.trimmed();
            QThread::msleep(10);
        }
        return {};
    }
    QString output() const
    {
        QFile file(outPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Asks it to end (SIGTERM) and returns its exit code; -1 when it had to be killed.
    int stop()
    {
        if (process.state() == QProcess::NotRunning) return process.exitCode();
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(2000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// The device simulator serving `file` over TCP on a free loopback port; 0 when it did not start.
inline quint16 startSimulator(ChildProcess &child, const QString &file, const QStringList &extra = {})
{
    const QString program = QStringLiteral(MODBUS_SIM_PATH);
    QStringList args = extra;
    args << QStringLiteral("--tcp") << QStringLiteral("127.0.0.1:0") << file;
    const QString first = child.start(program, args, QFileInfo(file).absolutePath());
    bool ok = false;
    const uint port = first.toUInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : 0;
}

// Collects what a search reports, from whatever thread the plug-in uses.
struct SearchLog {
    std::mutex mutex;
    std::condition_variable changed;
    QList<int32_t> addresses;

    static void callback(void *context, int32_t address)
    {
        auto *self = static_cast<SearchLog *>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->addresses.append(address);
        self->changed.notify_all();
    }
    // Hang guard only: a healthy search ends long before it.
    bool waitFor(qsizetype count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return addresses.size() >= count; });
    }
    QList<int32_t> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return addresses;
    }
};

// Block bytes of the `equip` element with address `end` in a simulation file.
inline QByteArray fileBlock(const QString &path, int end)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.readAll();
    const QByteArray key = "end=\"" + QByteArray::number(end) + "\"";
    const qsizetype at = text.indexOf(key);
    if (at < 0) return {};
    const qsizetype dados = text.indexOf(" dados=\"", at) + 1;
    const qsizetype close = text.indexOf('"', dados + 7);
    if (dados < 1 || close < 0 || text.lastIndexOf("<equip", dados) != text.lastIndexOf("<equip", at))
        return {};
    return QByteArray::fromHex(text.mid(dados + 7, close - dados - 7));
}
