/*
 * Tests the checks run on XML bytes before DOM parsing. XmlPrescan::check is driven by a table of
 * documents, each paired with the reason it must fail with, where an empty reason means accepted.
 * XmlAttrScan::extractHex is checked by rebuilding each hit from the byte offsets it returns.
 * XmlPrescan::loadDocument is checked for its size cap and for a missing file.
 */
#include "TestMain.h"
#include "common/XmlAttrScan.h"
#include "common/XmlPrescan.h"

#include <QFile>
#include <QTemporaryDir>

// The check every XML file passes before the DOM sees it.
class TestXmlPrescan : public QObject
{
    Q_OBJECT

    static QByteArray nested(int depth)
    {
        // nested(2) gives "<a><a></a></a>", so the innermost start tag sits at depth `depth` and
        // every tag of the opening run is three bytes.
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    }

    // An element <e> with n attributes; `value` is the text of each value.
    static QByteArray crowded(int n, const QByteArray &value = "1")
    {
        QByteArray xml = "<r>\n <e";
        for (int i = 0; i < n; ++i)
            xml += " a" + QByteArray::number(i) + "='" + value + "'";
        return xml + "/>\n</r>";
    }

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::newRow("plain") << QByteArray("<?xml version='1.0'?>\n<a x='1'><!-- c --><b/></a>")
                               << QString();
        // 64 levels pass and 65 fail, so the limit is inclusive. The column is 195 = 65 × 3, the
        // end of the 65th start tag on the single line.
        QTest::newRow("depth64") << nested(64) << QString();
        QTest::newRow("depth65") << nested(65)
                                 << "(linha 1, coluna 195): elementos aninhados em mais de 64 níveis";
        // A DTD is refused even when it is well formed. Column 30 is the end of "<!DOCTYPE a
        // [<!ENTITY e 'x'>]>", which is 13 + 15 + 2 bytes long.
        QTest::newRow("internalDtd")
            << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x'>]>\n<a>&e;</a>")
            << "(linha 2, coluna 30): declaração DTD não é permitida";
        // A DTD with a system identifier and no internal subset is refused too; this row checks
        // only the reason, not the position.
        QTest::newRow("externalDtd") << QByteArray("<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>")
                                     << "declaração DTD não é permitida";
        QTest::newRow("unclosed") << QByteArray("<a>\n<b>\n</a>") << "(linha 3, coluna 4): XML mal formado";
        // Input that is well formed so far but stops with elements open, or that is empty, gets
        // the same "ends before the end" reason.
        QTest::newRow("truncated") << QByteArray("<a>\n<b/>") << "o documento XML termina antes do fim";
        QTest::newRow("empty") << QByteArray() << "termina antes do fim";
        // 1024 attributes pass and 1025 fail; 300000 fails with the same reason and position.
        QTest::newRow("attributes1024") << crowded(1024) << QString();
        QTest::newRow("attributes1025")
            << crowded(1025) << "(linha 2, coluna 2): elemento com mais de 1024 atributos";
        QTest::newRow("attributes300000")
            << crowded(300000) << "(linha 2, coluna 2): elemento com mais de 1024 atributos";
        // Each value holds two '=' and a '>' inside quotes. If those counted, 600 × 3 = 1800 would
        // pass the 1024 limit, so acceptance shows that quoted text is skipped.
        QTest::newRow("equalsInValues") << crowded(600, "x=y=z>w") << QString();
        // Two thousand attribute-like runs each in text, a comment, CDATA and a processing
        // instruction, plus 5000 '=', must not count as attributes of a real tag.
        QTest::newRow("equalsOutsideTags")
            << QByteArray("<r>a=b").repeated(1) + QByteArray("=").repeated(5000) + "<!-- " +
                   QByteArray("x='1' ").repeated(2000) + "--><![CDATA[" +
                   QByteArray("<y a='1' ").repeated(2000) + "]]><?pi " + QByteArray("p='1' ").repeated(2000) +
                   "?></r>"
            << QString();
    }
    void check()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        QString error;
        const bool ok = XmlPrescan::check(xml, "x.eqp", &error);
        // ok must be true exactly when no reason is expected.
        QCOMPARE(ok, reason.isEmpty());
        if (!ok) {
            // Every message starts with the file name passed to check and a line position, and the
            // row's reason follows it.
            QVERIFY2(error.startsWith("Arquivo 'x.eqp' (linha "), qPrintable(error));
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
    }

    // The values of "configs" that are hex digits alone, found by a scan of the bytes: the
    // ordinal of their start tag, its name and the digits; markup that only looks like them is
    // passed over.
    void extractHex_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("taken");
        // Double or single quotes, spaces around '=' and a newline before the name are all
        // accepted. Tag ordinals count start tags from 0 in document order: a, b, c give 0, 1, 2.
        QTest::newRow("quotesAndSpaces")
            << QByteArray("<a configs=\"0A1b\"><b configs='FF'/><c\n configs = \"12\" x='1'/></a>")
            << QStringList{"0 a 0A1b", "1 b FF", "2 c 12"};
        // An empty value, a non-hex 'G', a character reference, hex under another attribute name,
        // and names that merely contain "configs" (prefixed, suffixed or with a namespace) are
        // never taken.
        QTest::newRow("notTaken") << QByteArray(
                                         "<a configs=\"\" x=\"AB\"><b configs=\"0G\"/><b configs=\"&#65;\"/>"
                                         "<c xconfigs='AA' configs2='BB' ns:configs='CC'/></a>")
                                  << QStringList{};
        // Only e counts. The XML declaration, comment, CDATA, PI and text are not start tags, so a
        // = 0, d = 1, e = 2.
        QTest::newRow("lookalikes")
            << QByteArray(
                   "<?xml version=\"1.0\"?><a><!-- <b configs=\"AA\"/> --><![CDATA[<c configs=\"BB\"/>]]>"
                   "<?p configs=\"CC\"?><d x='configs=\"DD\" >' y=\"a>b\"/>configs=\"EE\"<e "
                   "configs=\"EF\"/></a>")
            << QStringList{"2 e EF"};
        // End tags add no ordinal but empty-element tags do: r = 0, a = 1, b = 2, c = 3.
        QTest::newRow("endAndEmptyTags")
            << QByteArray("<r><a></a><b/><c configs=\"01\"/></r>") << QStringList{"3 c 01"};
        // A value whose closing quote never comes is not taken.
        QTest::newRow("cutShort") << QByteArray("<r><c configs=\"01") << QStringList{};
    }
    void extractHex()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, taken);
        const XmlAttrScan::HexExtraction e = XmlAttrScan::extractHex(xml, "configs");
        QStringList got;
        QByteArray skeleton = xml;
        // Walking backwards removes later ranges first, so the offsets of earlier values stay
        // valid; prepend restores document order.
        for (auto v = e.values.rbegin(); v != e.values.rend(); ++v) {
            got.prepend(QStringLiteral("%1 %2 %3")
                            .arg(QString::number(v->tag),
                                 QString::fromUtf8(xml.mid(v->nameBegin, v->nameEnd - v->nameBegin)),
                                 QString::fromUtf8(xml.mid(v->begin, v->end - v->begin))));
            skeleton.remove(v->begin, v->end - v->begin);
        }
        QCOMPARE(got, taken);
        // Nothing taken: no copy of the bytes.
        QCOMPARE(e.skeleton, taken.isEmpty() ? QByteArray() : skeleton);
    }

    // The file holds the 11 bytes "<a><b/></a>". A cap of 10 fails as too large and a cap of 11
    // loads, so the cap is inclusive.
    void sizeCapAndDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<a><b/></a>");
        f.close();
        QString error;
        // Rejected on size before any document is needed, so nullptr is passed for it.
        QVERIFY(!XmlPrescan::loadDocument(path, 10, nullptr, &error));
        QVERIFY2(error.contains("grande demais"), qPrintable(error));
        QDomDocument doc;
        QVERIFY(XmlPrescan::loadDocument(path, 11, &doc, &error));
        QCOMPARE(doc.documentElement().firstChildElement().tagName(), QStringLiteral("b"));
        // A path that does not exist fails with a not-found reason instead of a size or parse
        // error.
        QVERIFY(!XmlPrescan::loadDocument(dir.filePath("nada.xml"), 11, &doc, &error));
        QVERIFY2(error.contains("não encontrado"), qPrintable(error));
    }
};

TAVIX_TEST_MAIN(TestXmlPrescan, "pt_BR")
#include "tst_xmlprescan.moc"
