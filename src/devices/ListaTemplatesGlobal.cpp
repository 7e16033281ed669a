#include "ListaTemplatesGlobal.h"

#include "common/Folders.h"
#include "common/UserError.h"
#include "common/XmlPrescan.h"
#include "model/TemplateAttrs.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
QMutex instanceMutex;
std::unique_ptr<ListaTemplatesGlobal> instance;
bool destroyed = false;

bool fileNameLess(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}
} // namespace

ListaTemplatesGlobal *ListaTemplatesGlobal::Instance()
{
    QMutexLocker lock(&instanceMutex);
    if (destroyed) return nullptr;
    if (!instance) {
        instance = std::make_unique<ListaTemplatesGlobal>(Folders::templateDirs());
        instance->Scan();
    }
    return instance.get();
}

void ListaTemplatesGlobal::Destroy()
{
    std::unique_ptr<ListaTemplatesGlobal> old;
    {
        QMutexLocker lock(&instanceMutex);
        destroyed = true;
        old = std::move(instance);
    }
}

bool ListaTemplatesGlobal::IsDestroyed()
{
    QMutexLocker lock(&instanceMutex);
    return destroyed;
}

ListaTemplatesGlobal::ListaTemplatesGlobal(const QStringList &folders) : folders(folders) {}

QList<ListaTemplatesGlobal::Arquivo> ListaTemplatesGlobal::listFiles() const
{
    QList<Arquivo> files;
    QSet<QString> names;
    for (const QString &folder : folders) {
        const QFileInfoList infos = QDir(folder).entryInfoList({QStringLiteral("*.eqp")}, QDir::Files);
        for (const QFileInfo &info : infos) {
            // The first folder wins: a downloaded template overrides the shipped one.
            if (names.contains(info.fileName())) continue;
            names.insert(info.fileName());
            files.append({info.fileName(), info.absoluteFilePath()});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const Arquivo &a, const Arquivo &b) { return fileNameLess(a.nome, b.nome); });
    return files;
}

bool ListaTemplatesGlobal::ReadHeader(const QString &path, Template *entry, QString *error)
{
    QDomDocument doc;
    if (!XmlPrescan::loadDocument(path, XmlPrescan::TemplateMaxBytes, &doc, error)) return false;
    const QDomElement root = doc.documentElement();
    Template t;
    try {
        t.id_equip = TemplateAttrs::requiredU32(root, QStringLiteral("id_equip"));
        t.v_dados = TemplateAttrs::requiredU32(root, QStringLiteral("v_dados"));
        t.nome_equip = TemplateAttrs::required(root, QStringLiteral("nome_equip"));
        t.firmware = TemplateAttrs::required(root, QStringLiteral("firmware"));
    } catch (const UserError &e) {
        if (error)
            *error = QStringLiteral("Arquivo '%1': %2: %3")
                         .arg(QDir::toNativeSeparators(path), TemplateAttrs::describe(root), e.message());
        return false;
    }
    t.modo_template = root.hasAttribute(QStringLiteral("modo_template"))
                          ? root.attribute(QStringLiteral("modo_template"))
                          : QStringLiteral("raw");
    t.arquivo = QFileInfo(path).fileName();
    t.caminho = path;
    if (entry) *entry = t;
    return true;
}

void ListaTemplatesGlobal::scanFiles(const QList<Arquivo> &files, bool replace)
{
    // Files are read without the lock; only the swap is guarded.
    QList<Template> found;
    QList<Ignorado> skipped;
    for (const Arquivo &f : files) {
        Template t;
        QString error;
        if (ReadHeader(f.caminho, &t, &error))
            found.append(t);
        else
            skipped.append({f.nome, f.caminho, error});
    }
    QMutexLocker lock(&mutex);
    if (replace) entries.clear();
    entries.append(found);
    ignorados = skipped;
}

void ListaTemplatesGlobal::Scan()
{
    scanFiles(listFiles(), false);
}

void ListaTemplatesGlobal::Reload()
{
    const QList<Arquivo> files = listFiles();
    if (files.isEmpty()) return;
    scanFiles(files, true);
}

uint32_t ListaTemplatesGlobal::Count() const
{
    QMutexLocker lock(&mutex);
    return static_cast<uint32_t>(entries.size());
}

ListaTemplatesGlobal::Template ListaTemplatesGlobal::GetTemplate(uint32_t index) const
{
    QMutexLocker lock(&mutex);
    if (index >= static_cast<uint32_t>(entries.size()))
        throw std::out_of_range("ListaTemplatesGlobal::GetTemplate");
    return entries.at(index);
}

std::optional<ListaTemplatesGlobal::Template> ListaTemplatesGlobal::Find(uint32_t id_equip,
                                                                         uint32_t v_dados) const
{
    QMutexLocker lock(&mutex);
    for (const Template &t : entries)
        if (t.id_equip == id_equip && t.v_dados == v_dados) return t;
    return std::nullopt;
}

QList<ListaTemplatesGlobal::Template> ListaTemplatesGlobal::Entries() const
{
    QMutexLocker lock(&mutex);
    return entries;
}

QList<ListaTemplatesGlobal::Ignorado> ListaTemplatesGlobal::Ignorados() const
{
    QMutexLocker lock(&mutex);
    return ignorados;
}
