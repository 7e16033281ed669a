/*
 * Checks an XML file before it is parsed into a DOM. readBytes reads it under a size cap; check
 * rejects it by a byte scan for crowded tags, then by a stream read for a DTD, too deep nesting, a
 * reader error or no root; loadDocument parses what passed with QDomDocument. readFile and
 * loadDocument run these steps in that order and stop at the first failure, whose Portuguese
 * message names the file and, for content errors, the line and column.
 */
#include "XmlPrescan.h"

#include "ReadCapped.h"
#include "XmlAttrScan.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace XmlPrescan
{

static QString where(const QString &fileName, qint64 line, qint64 column)
{
    return QStringLiteral("Arquivo '%1' (linha %2, coluna %3): ")
        .arg(fileName, QString::number(line), QString::number(column));
}

static QString streamReason(const QXmlStreamReader &reader)
{
    // Only a premature end has its own text; every other reader error is reported as malformed
    // XML.
    switch (reader.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("o documento XML termina antes do fim");
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::UnexpectedElementError:
    case QXmlStreamReader::CustomError:
    case QXmlStreamReader::NoError:
        break;
    }
    return QStringLiteral("XML mal formado");
}

bool check(const QByteArray &bytes, const QString &fileName, QString *error, int maxDepth)
{
    // The byte scan runs before any Qt reader touches the bytes, so a crowded tag is refused in
    // linear time.
    if (const qsizetype at = XmlAttrScan::firstCrowded(bytes, MaxAttributes); at >= 0) {
        if (error) {
            const auto pos = XmlAttrScan::positionOf(bytes, at);
            *error = where(fileName, pos.line, pos.column) +
                     QStringLiteral("elemento com mais de %1 atributos").arg(MaxAttributes);
        }
        return false;
    }
    // Through a device the reader decodes a piece at a time instead of the whole text at once.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // depth counts open elements, the root being 1: with maxDepth 2, <a><b><c/></b></a> fails at
    // c.
    int depth = 0;
    bool hasRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // A DTD is refused as soon as the reader reports it.
        case QXmlStreamReader::DTD:
            if (error)
                *error = where(fileName, reader.lineNumber(), reader.columnNumber()) +
                         QStringLiteral("declaração DTD não é permitida");
            return false;
        case QXmlStreamReader::StartElement:
            hasRoot = true;
            if (++depth > maxDepth) {
                if (error)
                    *error = where(fileName, reader.lineNumber(), reader.columnNumber()) +
                             QStringLiteral("elementos aninhados em mais de %1 níveis").arg(maxDepth);
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = where(fileName, reader.lineNumber(), reader.columnNumber()) + streamReason(reader);
        return false;
    }
    // Reached only when the reader saw no error yet never reported a start element.
    if (!hasRoot) {
        if (error)
            *error = where(fileName, reader.lineNumber(), reader.columnNumber()) +
                     QStringLiteral("o documento XML não tem elemento raiz");
        return false;
    }
    return true;
}

bool readBytes(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // isFile is false for a missing path and for a directory, both reported as not found.
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("Arquivo '%1' não encontrado").arg(shown);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Não foi possível abrir o arquivo '%1'").arg(shown);
        return false;
    }
    // Read one byte past the cap, so a file that grows while we read is caught too.
    QByteArray data = readCapped(file, maxBytes);
    // Any size above maxBytes means over the cap, whatever size the file reported when opened.
    if (data.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("Arquivo '%1' é grande demais (máximo de %2 bytes)")
                         .arg(shown, QString::number(maxBytes));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("Erro ao ler o arquivo '%1'").arg(shown);
        return false;
    }
    *bytes = std::move(data);
    return true;
}

bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error, int maxDepth)
{
    QByteArray data;
    if (!readBytes(path, maxBytes, &data, error)) return false;
    if (!check(data, QDir::toNativeSeparators(path), error, maxDepth)) return false;
    // bytes may be null when the caller only wants the check.
    if (bytes) *bytes = std::move(data);
    return true;
}

bool loadDocument(const QString &path, qint64 maxBytes, QDomDocument *doc, QString *error, int maxDepth)
{
    QByteArray bytes;
    if (!readFile(path, maxBytes, &bytes, error, maxDepth)) return false;
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument parsed;
    // Namespace processing is off; the parser's own message is dropped and only its line and
    // column are kept.
    if (!parsed.setContent(bytes, false, &message, &line, &column)) {
        if (error)
            *error = where(QDir::toNativeSeparators(path), line, column) + QStringLiteral("XML mal formado");
        return false;
    }
    // Parsed into a local so that *doc is left as it was on failure.
    if (doc) *doc = parsed;
    return true;
}

} // namespace XmlPrescan
