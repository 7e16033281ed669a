#pragma once
#include <QString>
#include <memory>

class Equipamento;

// Built templates shared by the devices of one bulk job (a project load): while a
// Scope lives on this thread, each template file is read, parsed and built once and reused only while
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

// Whether a Scope is active on this thread.
bool active();

// The device this template file builds (Equipamento::BuildPrototype), built once per Scope and
// rebuilt when the file's size or modification time changes; null with *error when it fails.
// Only while a Scope is active.
std::shared_ptr<const Equipamento> prototype(const QString &path, QString *error);

} // namespace TemplateCache
