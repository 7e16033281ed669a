/*
 * Keeps one SimNetwork per canonical file path in a process-wide registry, so interfaces connected
 * to the same simulation file share one in-memory model. acquire() resolves the name, loads the
 * file only when no entry exists, and counts the connection. release() uncounts it; the last one
 * removes the entry and saves the file when withFile() reported a change. The registry's lock
 * guards the map and the connection counts, and release() takes the model's lock inside it.
 */
#include "SimNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <dlfcn.h>
#include <map>

namespace
{
// Every model in use, by canonical file path.
struct Registry {
    QMutex mutex;
    std::map<QString, std::shared_ptr<SimNetwork>> networks;
};

Registry &registry()
{
    // A function-local static, built on first use and shared by every interface in the process.
    static Registry instance;
    return instance;
}

bool isWritableDir(const QString &dir)
{
    // A read-only mount still says writable in the permission bits; try a file.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".simulador-XXXXXX")));
    // The probe file is created in the folder and removed when probe goes out of scope.
    return probe.open();
}
} // namespace

SimNetwork::SimNetwork(QString path, QString writePath, SimFile file)
    : m_path(std::move(path)), m_writePath(std::move(writePath)), m_file(std::move(file))
{
}

QString SimNetwork::pluginDir()
{
    Dl_info info{};
    // dladdr on a function of this library names the shared object it was loaded from.
    if (dladdr(reinterpret_cast<void *>(&SimNetwork::pluginDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

QString SimNetwork::userDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Interfaces"));
}

bool SimNetwork::resolve(const QString &arquivo, Location &location, QString *error)
{
    if (QFileInfo(arquivo).isAbsolute()) {
        location = {arquivo, arquivo};
    } else {
        const QString user = QDir(userDir()).filePath(arquivo);
        const QString beside = QDir(pluginDir()).filePath(arquivo);
        if (QFileInfo(user).isFile()) {
            // The user's copy wins on reading, so changes must go back to it.
            location = {user, user};
        } else if (QFileInfo(beside).isFile()) {
            // A copy beside the plug-in, in a folder that takes no new file, is read from there
            // but saved to the user folder, where the next connection finds it first.
            location = {beside, isWritableDir(QFileInfo(beside).absolutePath()) ? beside : user};
        } else {
            location = {};
        }
    }
    // Covers an absolute path naming no file as well as a name found in neither folder.
    if (location.path.isEmpty() || !QFileInfo(location.path).isFile()) {
        *error = QStringLiteral("Arquivo de simulação '%1' não encontrado").arg(arquivo);
        return false;
    }
    return true;
}

std::shared_ptr<SimNetwork> SimNetwork::acquire(const QString &arquivo, QString *error)
{
    Location location;
    if (!resolve(arquivo, location, error)) return nullptr;
    // Two spellings of the same file share one model.
    const QString key = QFileInfo(location.path).canonicalFilePath();
    Registry &reg = registry();
    QMutexLocker lock(&reg.mutex);
    auto it = reg.networks.find(key);
    if (it == reg.networks.end()) {
        SimFile file;
        // A load failure registers nothing and counts no connection.
        if (!file.load(location.path, error)) return nullptr;
        auto network = std::make_shared<SimNetwork>(location.path, location.writePath, std::move(file));
        it = reg.networks.emplace(key, std::move(network)).first;
    }
    ++it->second->m_connections;
    return it->second;
}

bool SimNetwork::release(const std::shared_ptr<SimNetwork> &network, QString *error)
{
    if (!network) return true;
    Registry &reg = registry();
    QMutexLocker lock(&reg.mutex);
    if (--network->m_connections > 0) return true;
    for (auto it = reg.networks.begin(); it != reg.networks.end(); ++it) {
        if (it->second == network) {
            reg.networks.erase(it);
            break;
        }
    }
    // The model's lock lets a withFile() in progress finish before the save reads the model.
    QMutexLocker fileLock(&network->m_mutex);
    if (!network->m_modified) return true;
    // Creates the folder of the write path when it does not exist yet, as the user folder may not.
    QDir().mkpath(QFileInfo(network->m_writePath).absolutePath());
    return network->m_file.save(network->m_writePath, error);
}

void SimNetwork::withFile(const std::function<bool(SimFile &)> &f)
{
    QMutexLocker lock(&m_mutex);
    if (f(m_file)) m_modified = true;
}
