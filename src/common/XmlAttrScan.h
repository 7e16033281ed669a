#pragma once
// Qt's XML reader checks an element's attributes for duplicates in quadratic time before it
// hands the element over (tens of thousands of attributes take minutes), so the count is taken
// first by a plain scan of the bytes, in one linear pass. QtCore only: plug-ins compile it in.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace XmlAttrScan
{
// The offset of the first start tag with more than maxAttributes attributes, or -1.
qsizetype firstCrowded(const QByteArray &bytes, int maxAttributes);

// A value of hex digits alone in a start tag: the tag's ordinal among the start tags (0 for the
// root), where the tag's name lies and where the digits lie, as offsets into the bytes.
struct HexValue {
    qsizetype tag;
    qsizetype nameBegin, nameEnd;
    qsizetype begin, end;
};
// The bytes without the digits of every non-empty value of `attribute` that is hex digits alone
// (its quotes stay: the attribute is still there, empty), and where those digits lay; no skeleton
// when there is none (the bytes are their own skeleton, and a large file is not copied). Parsing the
// rest costs a fraction of parsing it all, and no reader holds a copy of a large block. This is
// lexical only: a reader of the skeleton must confirm each value (the tag at that ordinal has that
// name and the attribute, empty) before using it, and fall back to the whole bytes otherwise.
struct HexExtraction {
    QByteArray skeleton;
    std::vector<HexValue> values;
};
HexExtraction extractHex(const QByteArray &bytes, QByteArrayView attribute);

// 1-based line and column (in bytes) of an offset.
struct Position {
    qsizetype line, column;
};
Position positionOf(const QByteArray &bytes, qsizetype offset);
} // namespace XmlAttrScan
