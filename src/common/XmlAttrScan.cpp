#include "XmlAttrScan.h"

#include <cstring>

namespace XmlAttrScan
{

qsizetype firstCrowded(const QByteArray &bytes, int maxAttributes)
{
    const char *const data = bytes.constData();
    const qsizetype n = bytes.size();
    auto skipTo = [&](qsizetype from, const char *end) {
        const qsizetype at = bytes.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(qstrlen(end));
    };
    qsizetype i = 0;
    while (i < n) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (i + 4 <= n && memcmp(data + i, "<!--", 4) == 0) {
            i = skipTo(i + 4, "-->");
            continue;
        }
        if (i + 9 <= n && memcmp(data + i, "<![CDATA[", 9) == 0) {
            i = skipTo(i + 9, "]]>");
            continue;
        }
        if (i + 1 < n && data[i + 1] == '?') {
            i = skipTo(i + 2, "?>");
            continue;
        }
        if (i + 1 < n && (data[i + 1] == '!' || data[i + 1] == '/')) {
            i = skipTo(i + 2, ">");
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
                if (++attributes > maxAttributes) return start;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        if (i < n && data[i] == '>') ++i;
    }
    return -1;
}

Position positionOf(const QByteArray &bytes, qsizetype offset)
{
    const QByteArray before = bytes.left(offset);
    return {before.count('\n') + 1, offset - (before.lastIndexOf('\n') + 1) + 1};
}

} // namespace XmlAttrScan
