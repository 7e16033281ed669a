#include "TemplateCache.h"

#include "common/XmlPrescan.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <memory>

namespace
{
struct Entry {
    qint64 size = -1;
    QDateTime modified;
    bool ok = false;
    QDomDocument doc;
    QString error;
};

struct Cache {
    int depth = 0;
    QHash<QString, Entry> entries;
};

// Per thread: a DOM is not safe to share between threads.
thread_local Cache cache;
} // namespace

namespace TemplateCache
{

Scope::Scope()
{
    ++cache.depth;
}

Scope::~Scope()
{
    if (--cache.depth == 0) cache.entries.clear();
}

bool load(const QString &path, QDomDocument *doc, QString *error)
{
    if (cache.depth == 0) return XmlPrescan::loadDocument(path, XmlPrescan::TemplateMaxBytes, doc, error);
    const QFileInfo info(path);
    if (!info.isFile()) {
        cache.entries.remove(path);
        return XmlPrescan::loadDocument(path, XmlPrescan::TemplateMaxBytes, doc, error);
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    auto it = cache.entries.find(path);
    if (it == cache.entries.end() || it->size != size || it->modified != modified) {
        Entry e;
        e.size = size;
        e.modified = modified;
        e.ok = XmlPrescan::loadDocument(path, XmlPrescan::TemplateMaxBytes, &e.doc, &e.error);
        it = cache.entries.insert(path, e);
    }
    if (!it->ok) {
        if (error) *error = it->error;
        return false;
    }
    if (doc) *doc = it->doc;
    return true;
}

} // namespace TemplateCache
