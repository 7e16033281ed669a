/*
 * Decides the program and data folders, each of which can be overridden. dataDir() uses the
 * program folder when a test file can be created there; otherwise it uses the user's
 * application-data folder, which it creates. The answer of the last write probe is cached under a
 * mutex together with the folder it was for, and either override clears it. Template lookup builds
 * on both folders.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace
{
QMutex foldersMutex;
QString programOverride;
QString dataOverride;
QString probedDir; // the program folder last tried, and whether it was writable
bool probedWritable = false;

bool isWritableDir(const QString &dir)
{
    {
        QMutexLocker lock(&foldersMutex);
        // Only one folder is remembered, so asking about a different folder probes again and
        // replaces the cached answer.
        if (!probedDir.isEmpty() && probedDir == dir) return probedWritable;
    }
    // QFileInfo::isWritable does not see read-only mounts; try a file, once per folder.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".tavix-probe-XXXXXX")));
    // QTemporaryFile removes the probe file when it goes out of scope, and the mutex is not held
    // during this file-system call.
    const bool writable = probe.open();
    QMutexLocker lock(&foldersMutex);
    probedDir = dir;
    probedWritable = writable;
    return writable;
}
} // namespace

QString Folders::programDir()
{
    {
        QMutexLocker lock(&foldersMutex);
        if (!programOverride.isEmpty()) return programOverride;
    }
    return QCoreApplication::applicationDirPath();
}

QString Folders::dataDir()
{
    {
        QMutexLocker lock(&foldersMutex);
        if (!dataOverride.isEmpty()) return dataOverride;
    }
    const QString program = programDir();
    if (isWritableDir(program)) return program;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(user);
    return user;
}

QStringList Folders::templateDirs()
{
    const QString data = QDir(dataDir()).filePath(QStringLiteral("Equipamentos"));
    const QString program = QDir(programDir()).filePath(QStringLiteral("Equipamentos"));
    QStringList dirs{data};
    // Compared as cleaned absolute paths, so the folder is listed once when dataDir is programDir.
    if (QDir::cleanPath(QFileInfo(program).absoluteFilePath()) !=
        QDir::cleanPath(QFileInfo(data).absoluteFilePath()))
        dirs << program;
    return dirs;
}

QString Folders::resolveTemplate(const QString &fileName)
{
    if (QFileInfo(fileName).isAbsolute()) return fileName;
    const QStringList dirs = templateDirs();
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(fileName);
        if (QFileInfo::exists(path)) return path;
    }
    // When nothing is found, the path in dataDir/Equipamentos is returned even though no file
    // exists there.
    return QDir(dirs.first()).filePath(fileName);
}

void Folders::setProgramDir(const QString &dir)
{
    QMutexLocker lock(&foldersMutex);
    programOverride = dir;
    probedDir.clear();
}

void Folders::setDataDir(const QString &dir)
{
    QMutexLocker lock(&foldersMutex);
    dataOverride = dir;
    probedDir.clear();
}
