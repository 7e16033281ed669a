/*
 * Writes through QSaveFile in pieces of 1024 * 1024 bytes, each checked, then flushes, compares
 * the file's size with the input and commits. Every failed step goes through one lambda that
 * cancels the save and fills *reason. An empty array writes no piece and commits an empty file.
 */
#include "SafeFile.h"

#include <QSaveFile>

#include <algorithm>

namespace SafeFile
{

bool write(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        file.cancelWriting();
        if (reason) *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // Pieces, each checked: a short write ends the save instead of committing a cut file.
    constexpr qsizetype piece = 1024 * 1024;
    for (qsizetype pos = 0; pos < bytes.size(); pos += piece) {
        const qsizetype n = std::min(piece, bytes.size() - pos);
        if (file.write(bytes.constData() + pos, n) != n) return fail(file.errorString());
    }
    if (!file.flush()) return fail(file.errorString());
    if (file.size() != bytes.size()) return fail(QStringLiteral("gravação incompleta"));
    if (!file.commit()) return fail(file.errorString());
    return true;
}

} // namespace SafeFile
