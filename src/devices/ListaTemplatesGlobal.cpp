/*
 * Keeps the catalogue of template files. listFiles gathers the "*.eqp" names across the folders,
 * letting the first folder win, and sorts them. scanFiles reads each header through ReadHeader
 * without holding the lock, then swaps the results in under the object's mutex. The accessors
 * return copies taken under that same mutex. A separate process-wide instance lives behind
 * instanceMutex and a destroyed flag.
 */
#include "ListaTemplatesGlobal.h"

#include "common/Folders.h"
#include "common/UserError.h"
#include "common/XmlAttrScan.h"
#include "common/XmlPrescan.h"
#include "model/TemplateAttrs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
// Guards the process-wide instance and the destroyed flag; it is separate from each catalogue's
// own mutex.
QMutex instanceMutex;
std::unique_ptr<ListaTemplatesGlobal> instance;
bool destroyed = false;

// Names are compared case-insensitively, and ties are broken case-sensitively so the order is
// fixed: "A.eqp" sorts before "a.eqp" because 'A' is 0x41 and 'a' is 0x61.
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
        // The scan runs with instanceMutex held, so any other first caller waits and then gets a
        // catalogue that is already scanned.
        instance = std::make_unique<ListaTemplatesGlobal>(Folders::templateDirs());
        instance->Scan();
    }
    return instance.get();
}

void ListaTemplatesGlobal::Destroy()
{
    // The catalogue is moved out under the lock and deleted when old leaves scope, after the lock
    // is released.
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
    // Only the root element is read: the catalogue lists what the header says, and a device
    // built from a template that is broken further on fails then with the template's reason.
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    QFile file(path);
    // A missing path or a directory gets the "not found" message before any open is tried.
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("Arquivo '%1' não encontrado").arg(shown));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível abrir o arquivo '%1'").arg(shown));
    if (file.size() > XmlPrescan::TemplateMaxBytes)
        return fail(QStringLiteral("Arquivo '%1' é grande demais (máximo de %2 bytes)")
                        .arg(shown, QString::number(XmlPrescan::TemplateMaxBytes)));

    // Bytes are taken a piece at a time until the root's start tag is complete; each piece is
    // counted for crowded elements before the reader sees it.
    constexpr qint64 piece = 4 * 1024;
    QByteArray bytes;
    QXmlStreamReader reader;
    auto where = [&] {
        return QStringLiteral("Arquivo '%1' (linha %2, coluna %3): ")
            .arg(shown, QString::number(reader.lineNumber()), QString::number(reader.columnNumber()));
    };
    for (;;) {
        const QByteArray more = file.read(piece);
        if (file.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Erro ao ler o arquivo '%1'").arg(shown));
        // Checked again on the running total, because the size seen before reading need not match
        // the bytes actually read.
        if (bytes.size() + more.size() > XmlPrescan::TemplateMaxBytes)
            return fail(QStringLiteral("Arquivo '%1' é grande demais (máximo de %2 bytes)")
                            .arg(shown, QString::number(XmlPrescan::TemplateMaxBytes)));
        bytes += more;
        // The check runs over all bytes gathered so far, not only the new piece, and before the
        // reader is given that piece; a hit at offset at is turned into a line and column.
        if (const qsizetype at = XmlAttrScan::firstCrowded(bytes, XmlPrescan::MaxAttributes); at >= 0) {
            const auto pos = XmlAttrScan::positionOf(bytes, at);
            return fail(
                QStringLiteral("Arquivo '%1' (linha %2, coluna %3): elemento com mais de %4 atributos")
                    .arg(shown, QString::number(pos.line), QString::number(pos.column),
                         QString::number(XmlPrescan::MaxAttributes)));
        }
        // Only the new piece is added, since the reader keeps the data it was already given.
        reader.addData(more);
        // An empty read means end of file: nothing more will come.
        const bool last = more.isEmpty();
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::DTD)
                return fail(where() + QStringLiteral("declaração DTD não é permitida"));
            // The first start element is the root; the function returns here, so the rest of the
            // file is never read.
            if (token == QXmlStreamReader::StartElement) {
                Template t;
                const QXmlStreamAttributes attrs = reader.attributes();
                const QString tag = reader.name().toString();
                const qint64 line = reader.lineNumber();
                try {
                    t.id_equip = TemplateAttrs::requiredU32(attrs, QStringLiteral("id_equip"));
                    t.v_dados = TemplateAttrs::requiredU32(attrs, QStringLiteral("v_dados"));
                    t.nome_equip = TemplateAttrs::required(attrs, QStringLiteral("nome_equip"));
                    t.firmware = TemplateAttrs::required(attrs, QStringLiteral("firmware"));
                } catch (const UserError &e) {
                    return fail(QStringLiteral("Arquivo '%1': <%2> (linha %3): %4")
                                    .arg(shown, tag, QString::number(line), e.message()));
                }
                // A header without modo_template is taken as "raw".
                t.modo_template = attrs.hasAttribute(QStringLiteral("modo_template"))
                                      ? attrs.value(QStringLiteral("modo_template")).toString()
                                      : QStringLiteral("raw");
                t.arquivo = QFileInfo(path).fileName();
                t.caminho = path;
                if (entry) *entry = t;
                return true;
            }
        }
        // PrematureEndOfDocument only means the reader needs more bytes, so the loop reads another
        // piece; any other error, or the end of the file, stops the loop.
        if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || last) break;
    }
    // An empty or whitespace-only file is reported as having no root element rather than as
    // truncated.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && bytes.trimmed().isEmpty())
        return fail(where() + QStringLiteral("o documento XML não tem elemento raiz"));
    return fail(where() + (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
                               ? QStringLiteral("o documento XML termina antes do fim")
                               : QStringLiteral("XML mal formado")));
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
    // Scan keeps the current entries and appends, while Reload clears them first; ignorados is
    // replaced either way, so it holds only the last scan's failures.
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
    // With no file found, both entries and ignorados stay as they were.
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
    // Entries are in file-name order, so when two files share a pair, the one whose name sorts
    // first is returned.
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
