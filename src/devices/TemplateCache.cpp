/*
 * Keeps, per thread, built template prototypes keyed by file path while at least one Scope is
 * alive. Nested Scopes are counted in depth, and the last one to end empties the table. prototype
 * reuses an entry only while the file's size and modification time match. Failed builds are cached
 * too, with their message, and are reported again without rebuilding.
 */
#include "TemplateCache.h"

#include "Equipamento.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace
{
struct Entry {
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const Equipamento> prototype; // null: the template failed with `error`
    QString error;
};

struct Cache {
    int depth = 0;
    QHash<QString, Entry> entries;
};

// Per thread: devices are built on the thread that uses them.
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

bool active()
{
    return cache.depth > 0;
}

std::shared_ptr<const Equipamento> prototype(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // Without a Scope, or for a path that is not a regular file, any stale entry is dropped and
    // the template is built directly.
    if (cache.depth == 0 || !info.isFile()) {
        cache.entries.remove(path);
        return Equipamento::BuildPrototype(path, error);
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    auto it = cache.entries.find(path);
    if (it == cache.entries.end() || it->size != size || it->modified != modified) {
        Entry e;
        e.size = size;
        e.modified = modified;
        e.prototype = Equipamento::BuildPrototype(path, &e.error);
        it = cache.entries.insert(path, e);
    }
    if (!it->prototype && error) *error = it->error;
    return it->prototype;
}

} // namespace TemplateCache
