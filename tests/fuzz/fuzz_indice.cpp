// The update index and downloaded templates: the checks refuse with a reason or hand over a
// document with a root; every entry of an accepted index either is refused with a reason or lands
// inside the templates folder, never on one of the updater's own files, however it is spelled
// (a link out of the folder is planted to be tried); a template accepted by the updater is one the
// catalogue lists.
#include "FuzzCommon.h"
#include "update/TemplatesThread.h"
#include "update/UpdateTarget.h"
#include "update/UpdateXml.h"

#include <QDomDocument>
#include <QFileInfo>

namespace
{
bool inside(const QString &canonical, const QString &root)
{
    return canonical.startsWith(root + QLatin1Char('/'));
}

// A fresh templates folder for every input, so folders an entry creates cannot steer the next one.
QString equipamentos()
{
    const QDir base(Fuzz::programa().path());
    static const bool outside = [&] {
        base.mkpath(QStringLiteral("fora"));
        QFile f(base.filePath(QStringLiteral("fora/alvo.eqp")));
        return f.open(QIODevice::WriteOnly);
    }();
    (void)outside;
    const QString dir = base.filePath(QStringLiteral("indice"));
    QDir(dir).removeRecursively(); // removes links, never what they point to
    base.mkpath(QStringLiteral("indice/sub"));
    QFile::link(base.filePath(QStringLiteral("fora")), dir + QStringLiteral("/saida"));
    QFile::link(base.filePath(QStringLiteral("fora/alvo.eqp")), dir + QStringLiteral("/sub/ligado.eqp"));
    return dir;
}

void checkEntries(const QDomDocument &doc)
{
    const QString dir = equipamentos();
    const QString root = QFileInfo(dir).canonicalFilePath();
    int n = 0;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull() && n < 64;
         e = e.nextSiblingElement(), ++n) {
        const QString nome = e.attribute(QStringLiteral("Nome"));
        const auto target = TemplatesUpdate::resolveTarget(dir, e.attribute(QStringLiteral("Path")), nome);
        if (target.path.isEmpty()) {
            FUZZ_CHECK(!target.error.isEmpty());
            continue;
        }
        const QFileInfo info(target.path);
        FUZZ_CHECK(info.fileName() == nome);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        FUZZ_CHECK(folder == root || inside(folder, root));
        FUZZ_CHECK(!info.isSymLink());
        if (folder == root)
            for (const char *own : {"templates.ini", "templates.xml", "TemplatesLog.txt"})
                FUZZ_CHECK(nome.compare(QLatin1String(own), Qt::CaseInsensitive) != 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QDomDocument doc;
    const auto refused =
        TemplatesUpdate::parseXml(bytes, TemplatesThread::IndexMaxSize, "templates.xml", doc);
    if (refused) {
        FUZZ_CHECK(!refused->isEmpty());
    } else {
        FUZZ_CHECK(!doc.documentElement().isNull());
        checkEntries(doc);
    }
    if (TemplatesUpdate::isTemplate(bytes, "modelo.eqp")) {
        const QString path = Fuzz::writeInput("modelo.eqp", data, size);
        QString error;
        FUZZ_CHECK(ListaTemplatesGlobal::ReadHeader(path, nullptr, &error));
    }
    return 0;
}
