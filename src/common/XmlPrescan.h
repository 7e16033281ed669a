#pragma once
#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Every XML file the program reads is checked here before QDomDocument sees it: a size cap,
// no DTD (entity expansion and external entities), and at most 64 levels of elements
// (deep nesting makes the DOM slow and its serialiser crash), and at most 1,024 attributes on an
// element, counted before any Qt reader sees the bytes. The reasons are Portuguese
// and name the file, and the line and column where the file is not acceptable.
namespace XmlPrescan
{

constexpr qint64 TemplateMaxBytes = 8 * 1024 * 1024;
constexpr qint64 IndexMaxBytes = 1024 * 1024;
constexpr qint64 ProjectMaxBytes = 256 * 1024 * 1024;
constexpr int MaxDepth = 64;
constexpr int MaxAttributes = 1024; // per element

// Checks bytes already in memory; `fileName` only appears in the reason.
bool check(const QByteArray &bytes, const QString &fileName, QString *error, int maxDepth = MaxDepth);

// Reads the file (at most maxBytes), unchecked: for a caller that checks the bytes itself.
bool readBytes(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error);

// Reads the file (at most maxBytes) and checks it.
bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error,
              int maxDepth = MaxDepth);

// readFile, then parses the bytes into *doc.
bool loadDocument(const QString &path, qint64 maxBytes, QDomDocument *doc, QString *error,
                  int maxDepth = MaxDepth);

} // namespace XmlPrescan
