#pragma once
#include <QString>

// Where an index entry's file goes inside the templates folder.
namespace TemplatesUpdate
{
// The resolved file, or the reason the entry is refused.
struct Target {
    QString path;  // absolute, inside the templates folder; empty when refused
    QString error; // why the entry was refused
};

// Path (a sub-folder, "\" read as "/") and Nome (a bare file name) of an index entry, resolved
// inside equipDir. Missing sub-folders are created one level at a time, each checked on its
// canonical path, so neither ".." nor a symbolic link can lead outside equipDir.
Target resolveTarget(const QString &equipDir, const QString &path, const QString &nome);
} // namespace TemplatesUpdate
