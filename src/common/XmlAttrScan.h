#pragma once
// Qt's XML reader checks an element's attributes for duplicates in quadratic time before it
// hands the element over (tens of thousands of attributes take minutes), so the count is taken
// first by a plain scan of the bytes, in one linear pass. QtCore only: plug-ins compile it in.
#include <QByteArray>

namespace XmlAttrScan
{
// The offset of the first start tag with more than maxAttributes attributes, or -1.
qsizetype firstCrowded(const QByteArray &bytes, int maxAttributes);

// 1-based line and column (in bytes) of an offset.
struct Position {
    qsizetype line, column;
};
Position positionOf(const QByteArray &bytes, qsizetype offset);
} // namespace XmlAttrScan
