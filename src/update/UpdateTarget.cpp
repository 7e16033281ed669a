/*
 * Resolves an index entry's folder and file name to an absolute path inside the templates folder,
 * or to a refusal carrying a Portuguese reason. The name is checked first, then the folder's
 * spelling, and then the folder is walked from the canonical root one part at a time. Missing
 * levels are created along the way, and each level's canonical path is read again, so a symbolic
 * link leading elsewhere is caught. Last, the updater's reserved names are refused at the root,
 * and an existing target must canonicalise to exactly itself.
 */
#include "UpdateTarget.h"

#include <QDir>
#include <QFileInfo>

namespace TemplatesUpdate
{
namespace
{
bool inside(const QString &canonical, const QString &root)
{
    // The "/" suffix stops a sibling from matching: with root "/a/Equip", the path "/a/Equip2"
    // starts with the root text but is refused.
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

Target refuse(const QString &reason)
{
    return Target{QString(), reason};
}
} // namespace

Target resolveTarget(const QString &equipDir, const QString &path, const QString &nome)
{
    if (nome.isEmpty()) return refuse(QStringLiteral("nome de arquivo vazio no índice"));
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome == QLatin1String(".") ||
        nome == QLatin1String("..") || hasControlCharacter(nome))
        return refuse(QStringLiteral("nome de arquivo inválido no índice: '%1'").arg(nome));

    QString folder = path;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (hasControlCharacter(folder))
        return refuse(QStringLiteral("pasta inválida no índice: '%1'").arg(path));
    // Backslashes are already "/", so "\\server\x" (now "//server/x") and drive forms such as
    // "C:x" are both refused here.
    if (folder.startsWith(QLatin1Char('/')) || (folder.size() >= 2 && folder.at(1) == QLatin1Char(':')))
        return refuse(QStringLiteral("caminho absoluto não permitido: '%1'").arg(path));
    // Empty parts are dropped, so "a//b/" walks a then b. A ".." anywhere is refused by its
    // spelling before any folder is created.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("caminho fora da pasta Equipamentos: '%1'").arg(path));

    // Empty when equipDir does not exist. Every later containment test compares against this
    // resolved form.
    const QString root = QFileInfo(equipDir).canonicalFilePath();
    if (root.isEmpty()) return refuse(QStringLiteral("pasta '%1' inexistente").arg(equipDir));

    QString current = root;
    for (const QString &part : parts) {
        // "." parts stay in the list only for the ".." scan above; they add no level.
        if (part == QLatin1String(".")) continue;
        const QString next = current + QLatin1Char('/') + part;
        const QFileInfo info(next);
        // A dangling symbolic link reports exists() as false but isSymLink() as true, so it is not
        // handed to mkdir; its empty canonical path refuses it just below.
        if (!info.exists() && !info.isSymLink() && !QDir(current).mkdir(part))
            return refuse(QStringLiteral("não foi possível criar a pasta '%1'").arg(next));
        // Read again after mkdir, so a level that is a link to somewhere outside root is refused
        // even when it already existed.
        const QString canonical = QFileInfo(next).canonicalFilePath();
        if (canonical.isEmpty() || !inside(canonical, root))
            return refuse(QStringLiteral("caminho fora da pasta Equipamentos: '%1'").arg(path));
        if (!QFileInfo(canonical).isDir()) return refuse(QStringLiteral("'%1' não é uma pasta").arg(next));
        // The next level is built on the resolved location, not on the spelled one.
        current = canonical;
    }

    // The updater's own files are never replaced by a download, however the folder is spelled.
    if (current == root) {
        // The comparison ignores case, so "Templates.INI" is refused too. It applies only at the
        // root, so "sub/templates.ini" passes.
        for (const char *own : {"templates.ini", "templates.xml", "TemplatesLog.txt"})
            if (nome.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
                return refuse(QStringLiteral("nome de arquivo reservado: '%1'").arg(nome));
    }

    const QString target = current + QLatin1Char('/') + nome;
    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink() || targetInfo.exists()) {
        const QString canonical = targetInfo.canonicalFilePath();
        // The check canonical != target refuses any link at the final name, even one that points
        // inside root. A new file that does not exist yet skips this block.
        if (canonical.isEmpty() || !inside(canonical, root) || canonical != target)
            return refuse(QStringLiteral("destino fora da pasta Equipamentos: '%1'").arg(target));
        if (targetInfo.isDir()) return refuse(QStringLiteral("o destino '%1' é uma pasta").arg(target));
    }
    return Target{target, QString()};
}

} // namespace TemplatesUpdate
