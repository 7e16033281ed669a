/*
 * Keeps an INI file as a list of lines, each with its original text, its line end and a parsed
 * kind, name and value, so a save writes every untouched line back byte for byte. fromBytes
 * records the UTF-8 mark, whether the body is UTF-8 or Latin-1, and the first line end; toBytes
 * and insertLine reuse those choices. Names match ignoring ASCII case only. setValue rewrites just
 * the value of the first matching key, or inserts a new key, adding the section at the end when it
 * is absent.
 */
#include "IniFile.h"
#include "ReadCapped.h"
#include "SafeFile.h"

#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{
const QByteArray utf8Bom("\xEF\xBB\xBF");

// Names match ignoring ASCII case only, so "Conexão" and "CONEXÃO" stay different names.
bool sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y) continue;
        // Only A..Z fold, by adding 32 to reach a..z, so accented letters must match exactly.
        const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool fitsLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

void checkName(const QString &name, bool isKey)
{
    const QString t = name.trimmed();
    bool bad = t.isEmpty() || hasLineBreak(name);
    // A key with '=' or a leading comment/section mark would read back as something else.
    if (isKey && !bad)
        bad = t.contains(u'=') || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'[');
    if (bad)
        throw UserError(isKey ? QStringLiteral("Nome de chave inválido no arquivo INI: '%1'.").arg(name)
                              : QStringLiteral("Nome de seção inválido no arquivo INI: '%1'.").arg(name));
}
} // namespace

void IniFile::classify(Line &line)
{
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();
    const QString t = line.text.trimmed();
    // Blank lines and lines starting with ';' or '#' stay Other, with no name or value.
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) return;
    if (t.startsWith(u'[')) {
        // The last ']' closes the name, so "[Rede]" gives "Rede" and "[" alone gives an empty
        // name.
        const qsizetype close = t.lastIndexOf(u']');
        line.kind = Kind::Section;
        // Without a closing bracket the rest of the line is taken as the name.
        line.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return;
    }
    const qsizetype eq = t.indexOf(u'=');
    // A line with no '=', or with '=' at position 0, stays Other; "Porta = COM1 " gives key
    // "Porta" and value "COM1".
    if (eq <= 0) return;
    const QString key = t.left(eq).trimmed();
    if (key.isEmpty()) return;
    line.kind = Kind::Key;
    line.name = key;
    line.value = t.mid(eq + 1).trimmed();
}

void IniFile::fromBytes(const QByteArray &bytes)
{
    m_lines.clear();
    m_bom = bytes.startsWith(utf8Bom);
    QByteArray body = m_bom ? bytes.mid(utf8Bom.size()) : bytes;

    // Valid UTF-8 is what round-trips exactly; anything else is Latin-1 (which always does).
    QString text = QString::fromUtf8(body);
    // Invalid UTF-8 decodes to replacement characters, so re-encoding differs; a lone Latin-1 "ç"
    // byte 0xE7 before ASCII text does this.
    m_latin1 = text.toUtf8() != body;
    // Not UTF-8 after all: the mark stays a mark, written back before the Latin-1 lines.
    if (m_latin1) text = QString::fromLatin1(body);

    const qsizetype firstLf = text.indexOf(u'\n');
    // Only the first line end is examined, and it sets the end used for lines added later.
    m_crlf = firstLf > 0 && text.at(firstLf - 1) == u'\r';

    qsizetype start = 0;
    // A final line end yields no extra empty line, because the loop stops once start reaches the
    // end; text after the last '\n' becomes a line with an empty eol.
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        Line line;
        if (lf < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else if (lf > start && text.at(lf - 1) == u'\r') {
            line.text = text.mid(start, lf - 1 - start);
            line.eol = "\r\n";
            start = lf + 1;
        } else {
            line.text = text.mid(start, lf - start);
            line.eol = "\n";
            start = lf + 1;
        }
        classify(line);
        m_lines << line;
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    if (m_bom) out += utf8Bom;
    for (const Line &line : m_lines) {
        out += m_latin1 ? line.text.toLatin1() : line.text.toUtf8();
        out += line.eol;
    }
    return out;
}

bool IniFile::load(const QString &path, QString *error)
{
    m_lines.clear();
    m_crlf = m_bom = m_latin1 = false;
    QFileInfo info(path);
    // A missing file is an empty, successful load. A dangling symbolic link does not exist for
    // QFileInfo, yet it is still opened, so it fails as a read error.
    if (!info.exists() && !info.isSymLink()) return true;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Erro ao ler arquivo '%1'").arg(path);
        return false;
    }
    const QByteArray bytes = readCapped(file, MaxBytes);
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("Erro ao ler arquivo '%1'").arg(path);
        return false;
    }
    if (bytes.size() > MaxBytes) {
        if (error)
            *error = QStringLiteral("Erro ao ler arquivo '%1': maior que o limite de %2 bytes")
                         .arg(path, QString::number(MaxBytes));
        return false;
    }
    fromBytes(bytes);
    return true;
}

bool IniFile::save(const QString &path, QString *error) const
{
    const QByteArray bytes = toBytes();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file over the cap was never read, so it is never replaced either.
    const QFileInfo old(path);
    // The parent folder is created first; nothing is written when the new bytes or the existing
    // file exceed MaxBytes.
    if (bytes.size() <= MaxBytes && !(old.exists() && old.size() > MaxBytes) && SafeFile::write(path, bytes))
        return true;
    if (error) *error = QStringLiteral("Erro ao gravar arquivo '%1'").arg(path);
    return false;
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        // Every header with the same name switches matching back on, so a repeated section is
        // searched too, and the first matching key in file order wins.
        if (line.kind == Kind::Section)
            inSection = sameName(line.name, s);
        else if (inSection && line.kind == Kind::Key && sameName(line.name, k))
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0) return std::nullopt;
    return m_lines.at(i).value;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

QByteArray IniFile::newLineEnd() const
{
    return m_crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

void IniFile::insertLine(qsizetype at, const QString &text)
{
    Line line;
    line.text = text;
    line.eol = newLineEnd();
    // The last line may lack its line end; it needs one now that something follows it.
    if (at > 0 && m_lines.at(at - 1).eol.isEmpty()) {
        m_lines[at - 1].eol = newLineEnd();
        if (at == m_lines.size()) line.eol.clear();
    }
    classify(line);
    m_lines.insert(at, line);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Names are checked before trimming, so a line break anywhere is refused, as is a name that
    // would read back as a comment, a section or a key split at '='.
    checkName(section, false);
    checkName(key, true);
    if (hasLineBreak(value))
        throw UserError(QStringLiteral("Valor inválido no arquivo INI para a chave '%1'.").arg(key));
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    const QString v = value.trimmed();

    // One character above 0xFF switches the whole file to UTF-8 on save, because Latin-1 cannot
    // hold it.
    if (m_latin1 && !(fitsLatin1(s) && fitsLatin1(k) && fitsLatin1(v))) m_latin1 = false; // becomes UTF-8

    const qsizetype existing = findKey(s, k);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        // classify stores values trimmed, so comparing with the trimmed v leaves the line
        // untouched when nothing changes.
        if (line.value == v) return;
        // Keep everything up to the '=' and the blanks after it; only the value changes.
        const qsizetype eq = line.text.indexOf(u'=');
        qsizetype valueStart = eq + 1;
        while (valueStart < line.text.size() &&
               (line.text.at(valueStart) == u' ' || line.text.at(valueStart) == u'\t'))
            ++valueStart;
        // For example, "Porta =  COM1" set to COM2 becomes "Porta =  COM2".
        line.text = line.text.left(valueStart) + v;
        classify(line);
        return;
    }

    const QString newKey = k + u'=' + v;
    qsizetype sectionLine = -1;
    qsizetype lastKey = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Kind::Section) {
            // The scan stops at the section after the first match, so the key lands after that
            // section's last key and any comments or blank lines below it stay below; an empty
            // section gets the key right after its header.
            if (sectionLine >= 0) break;
            if (sameName(line.name, s)) sectionLine = lastKey = i;
        } else if (sectionLine >= 0 && line.kind == Kind::Key) {
            lastKey = i;
        }
    }
    if (sectionLine >= 0) {
        insertLine(lastKey + 1, newKey);
        return;
    }
    insertLine(m_lines.size(), u'[' + s + u']');
    insertLine(m_lines.size(), newKey);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section) continue;
        if (std::none_of(names.cbegin(), names.cend(),
                         [&](const QString &n) { return sameName(n, line.name); }))
            names << line.name;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const QString s = section.trimmed();
    QStringList names;
    bool inSection = false;
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Section) {
            inSection = sameName(line.name, s);
        } else if (inSection && line.kind == Kind::Key &&
                   std::none_of(names.cbegin(), names.cend(),
                                [&](const QString &n) { return sameName(n, line.name); })) {
            names << line.name;
        }
    }
    return names;
}
