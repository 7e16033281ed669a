#pragma once
#include <QDomDocument>
#include <QString>

// Parsed template documents shared by the devices of one bulk job (a project load): while a
// Scope lives on this thread, each template file is read and parsed once and reused only while
// its size and modification time are unchanged, so a file changed on disk is read again.
// Without a Scope every load reads the file, as before.
namespace TemplateCache
{

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// XmlPrescan::loadDocument with the template cap, through the cache when a Scope is active.
bool load(const QString &path, QDomDocument *doc, QString *error);

} // namespace TemplateCache
