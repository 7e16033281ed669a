/*
 * Scans XML bytes lexically, without decoding them: firstCrowded counts the attributes of each
 * start tag, extractHex cuts the hex-only values of one attribute out into a skeleton, and
 * positionOf turns an offset into a line and column. Both scans skip the same markup through
 * pastOtherMarkup and end a tag at its '>' outside quotes in the same way, so the tag ordinals
 * they see agree.
 */
#include "XmlAttrScan.h"

#include <cstring>

namespace XmlAttrScan
{

namespace
{
// At a '<': just past the comment, CDATA section, processing instruction, declaration or end tag
// that starts there, or `at` itself when it is a start tag.
qsizetype pastOtherMarkup(const QByteArray &bytes, qsizetype at)
{
    const char *const data = bytes.constData();
    const qsizetype n = bytes.size();
    auto skipTo = [&](qsizetype from, const char *end) {
        // Unterminated markup runs to the end of the bytes, which ends the scan.
        const qsizetype found = bytes.indexOf(end, from);
        return found < 0 ? n : found + qsizetype(qstrlen(end));
    };
    if (at + 4 <= n && memcmp(data + at, "<!--", 4) == 0) return skipTo(at + 4, "-->");
    if (at + 9 <= n && memcmp(data + at, "<![CDATA[", 9) == 0) return skipTo(at + 9, "]]>");
    if (at + 1 < n && data[at + 1] == '?') return skipTo(at + 2, "?>");
    if (at + 1 < n && (data[at + 1] == '!' || data[at + 1] == '/')) return skipTo(at + 2, ">");
    return at;
}
} // namespace

qsizetype firstCrowded(const QByteArray &bytes, int maxAttributes)
{
    const char *const data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (const qsizetype past = pastOtherMarkup(bytes, i); past != i) {
            i = past;
            continue;
        }
        // A start tag: every '=' outside a quoted value starts one more attribute.
        int attributes = 0;
        char quote = 0;
        for (++i; i < n; ++i) {
            const char c = data[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                // Counts '=' signs rather than names, so a='1' b='2' counts 2; the tag's offset
                // comes back as soon as the count passes the limit.
                if (++attributes > maxAttributes) return start;
            } else if (c == '>' || c == '<') {
                // A '<' inside a tag stops it without being consumed, so the outer loop reads it
                // as the start of the next markup.
                break;
            }
        }
        if (i < n && data[i] == '>') ++i;
    }
    return -1;
}

namespace
{
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool allHex(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}
} // namespace

HexExtraction extractHex(const QByteArray &bytes, QByteArrayView attribute)
{
    HexExtraction out;
    const char *const data = bytes.constData();
    const qsizetype n = bytes.size();
    // Where a name ends: markup, a quote or white space.
    auto nameChar = [](char c) {
        return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
    };
    qsizetype tag = -1;
    qsizetype taken = 0;
    qsizetype i = 0;
    while (i < n) {
        const void *lt = memchr(data + i, '<', size_t(n - i));
        if (!lt) break;
        i = static_cast<const char *>(lt) - data;
        if (const qsizetype past = pastOtherMarkup(bytes, i); past != i) {
            i = past;
            continue;
        }
        // tag starts at -1, so the first start tag is 0.
        ++tag;
        const qsizetype nameBegin = ++i;
        while (i < n && nameChar(data[i]))
            ++i;
        const qsizetype nameEnd = i;
        // name = "value" pairs, until anything else.
        for (;;) {
            while (i < n && isSpace(data[i]))
                ++i;
            const qsizetype attrBegin = i;
            while (i < n && nameChar(data[i]))
                ++i;
            const qsizetype attrEnd = i;
            // Stops at anything that is not name, '=', quoted value, such as the '/' of "/>" or an
            // unquoted value; the walk below then finishes the tag.
            if (attrEnd == attrBegin) break;
            while (i < n && isSpace(data[i]))
                ++i;
            if (i >= n || data[i] != '=') break;
            ++i;
            while (i < n && isSpace(data[i]))
                ++i;
            if (i >= n || (data[i] != '"' && data[i] != '\'')) break;
            const void *close = memchr(data + i + 1, data[i], size_t(n - i - 1));
            if (!close) break;
            const qsizetype begin = i + 1;
            const qsizetype end = static_cast<const char *>(close) - data;
            // The name must match byte for byte, case included; empty values are left alone, and
            // matches are recorded in file order, which the skeleton loop relies on.
            if (end > begin && attribute == QByteArrayView(data + attrBegin, attrEnd - attrBegin) &&
                allHex(data + begin, end - begin)) {
                out.values.push_back({tag, nameBegin, nameEnd, begin, end});
                taken += end - begin;
            }
            i = end + 1;
        }
        // The rest of the tag, as firstCrowded walks it: to its '>' outside quotes.
        char quote = 0;
        for (; i < n; ++i) {
            const char c = data[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        if (i < n && data[i] == '>') ++i;
    }
    if (out.values.empty()) return out;
    // taken is the total of the cut digits, so this reserves the skeleton's exact size.
    out.skeleton.reserve(n - taken);
    qsizetype from = 0;
    for (const HexValue &v : out.values) {
        // Copies each gap between values: with attribute "d", <b d="0A1F"/> becomes <b d=""/>.
        out.skeleton.append(data + from, v.begin - from);
        from = v.end;
    }
    out.skeleton.append(data + from, n - from);
    return out;
}

Position positionOf(const QByteArray &bytes, qsizetype offset)
{
    const QByteArray before = bytes.left(offset);
    return {before.count('\n') + 1, offset - (before.lastIndexOf('\n') + 1) + 1};
}

} // namespace XmlAttrScan
