#pragma once
// The one way files are written: a temporary file beside the target replaces it only when every
// byte reached the disk. QSaveFile::commit() alone reports success when its final flush fails (a
// small file on a full disk ends up cut or empty), so the flush and the size are checked first.
// Depends on QtCore only: plug-ins shipped with the program compile this file in.

#include <QByteArray>
#include <QString>

namespace SafeFile
{

// Writes bytes to path. On failure returns false, leaves the old file as it was, removes the
// temporary file and sets *reason (Portuguese, from the system's error) when given.
bool write(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace SafeFile
