#pragma once
#include "SimFile.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

// The in-memory model of one simulation file, shared by every connected interface that uses the
// file and written back when the last of them disconnects.
class SimNetwork
{
public:
    // Connects one more interface to the file named by `arquivo` (see resolve()); loads it when
    // no interface uses it yet. Null with *error (for errorText) when it is missing or malformed.
    static std::shared_ptr<SimNetwork> acquire(const QString &arquivo, QString *error);
    // Disconnects one interface; the last one writes the model back when it changed.
    // False with *error when that write failed.
    static bool release(const std::shared_ptr<SimNetwork> &network, QString *error);

    // Runs `f` on the devices under the model's lock; `f` returns true when it changed them.
    void withFile(const std::function<bool(SimFile &)> &f);

    const QString &path() const { return m_path; }

    // The folder this plug-in's library was loaded from.
    static QString pluginDir();
    // The user's folder for simulation files (AppDataLocation/Interfaces).
    static QString userDir();

    SimNetwork(QString path, QString writePath, SimFile file);

private:
    struct Location {
        QString path;      // where the file was found
        QString writePath; // where it is written back
    };
    static bool resolve(const QString &arquivo, Location &location, QString *error);

    QMutex m_mutex;
    QString m_path;
    QString m_writePath;
    SimFile m_file;
    bool m_modified = false;
    int m_connections = 0; // guarded by the registry's lock
};
