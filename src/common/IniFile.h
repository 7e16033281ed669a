#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// INI reader/writer that keeps a file as the user wrote it.
//  - Section and key names match ignoring ASCII case; the first occurrence wins.
//  - Blanks around names and values are trimmed on reading; the value is everything after
//    the first '='. Lines starting with ';' or '#' are comments. A section name is the
//    text between the first '[' and the last ']' of its line.
//  - Writing replaces a value in place (keeping the key's spelling), appends a new key at
//    the end of its section and a new section at the end of the file; every other line is
//    kept byte for byte. A name or value containing CR or LF is refused (UserError).
//  - CRLF is kept when the first line ends in CRLF, otherwise LF; new files use LF.
//  - UTF-8 stays UTF-8 (a BOM is kept); a file that is not valid UTF-8 is read as Latin-1
//    and stays Latin-1 unless a value needs more.
//  - save() goes through SafeFile: a failed write leaves the old file.
class IniFile
{
public:
    IniFile() = default;

    // Larger files are refused: read at most this plus one byte (a device reports size 0),
    // and never rewritten.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // A missing file reads as empty and returns true; an unreadable one returns false
    // with *error set ("Erro ao ler arquivo '<path>'"), one over MaxBytes too.
    bool load(const QString &path, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    void fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    bool contains(const QString &section, const QString &key) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    void setValue(const QString &section, const QString &key, const QString &value);

    QStringList sections() const;                   // in file order, first spelling
    QStringList keys(const QString &section) const; // in file order, first spelling

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QString text;   // decoded, without its line end
        QByteArray eol; // "\r\n", "\n" or empty (last line without one)
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };

    static void classify(Line &line);
    qsizetype findKey(const QString &section, const QString &key) const;
    QByteArray newLineEnd() const;
    void insertLine(qsizetype at, const QString &text);

    QList<Line> m_lines;
    bool m_crlf = false;
    bool m_bom = false;
    bool m_latin1 = false;
};
