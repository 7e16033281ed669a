#pragma once
// What every harness shares: a program folder with the sample templates, set up once, and a
// check that stops the run (libFuzzer or the replay) on a broken property.
#include "common/Folders.h"
#include "devices/ListaTemplatesGlobal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) Fuzz::broken(#cond);                                                                    \
    } while (0)

// The sample templates in a private program folder; returns that folder.
inline const QTemporaryDir &programa()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static QTemporaryDir dir;
    static bool ready = [] {
        QDir(dir.path()).mkdir(QStringLiteral("Equipamentos"));
        for (const char *name : {"FC10_v1.eqp", "CC400_v3.eqp"})
            QFile::copy(QStringLiteral(TAVIX_SAMPLES "/") + QLatin1String(name),
                        dir.filePath(QStringLiteral("Equipamentos/")) + QLatin1String(name));
        Folders::setProgramDir(dir.path());
        Folders::setDataDir(dir.path());
        return ListaTemplatesGlobal::Instance() != nullptr;
    }();
    (void)ready;
    return dir;
}

inline QString writeInput(const char *name, const uint8_t *data, size_t size)
{
    const QString path = programa().filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        broken("cannot write the input file");
    return path;
}

} // namespace Fuzz
