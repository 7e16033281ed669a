#include "TestMain.h"
#include "common/XmlPrescan.h"

#include <QFile>
#include <QTemporaryDir>

// The check every XML file passes before the DOM sees it.
class TestXmlPrescan : public QObject
{
    Q_OBJECT

    static QByteArray nested(int depth)
    {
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
        QTest::newRow("depth64") << nested(64) << QString();
        QTest::newRow("depth65") << nested(65)
                                 << "(linha 1, coluna 195): elementos aninhados em mais de 64 níveis";
        QTest::newRow("internalDtd")
            << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x'>]>\n<a>&e;</a>")
            << "(linha 2, coluna 30): declaração DTD não é permitida";
        QTest::newRow("externalDtd") << QByteArray("<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>")
                                     << "declaração DTD não é permitida";
        QTest::newRow("unclosed") << QByteArray("<a>\n<b>\n</a>") << "(linha 3, coluna 4): XML mal formado";
        QTest::newRow("truncated") << QByteArray("<a>\n<b/>") << "o documento XML termina antes do fim";
        QTest::newRow("empty") << QByteArray() << "termina antes do fim";
        QTest::newRow("attributes1024") << crowded(1024) << QString();
        QTest::newRow("attributes1025")
            << crowded(1025) << "(linha 2, coluna 2): elemento com mais de 1024 atributos";
        QTest::newRow("attributes300000")
            << crowded(300000) << "(linha 2, coluna 2): elemento com mais de 1024 atributos";
        QTest::newRow("equalsInValues") << crowded(600, "x=y=z>w") << QString();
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
        QCOMPARE(ok, reason.isEmpty());
        if (!ok) {
            QVERIFY2(error.startsWith("Arquivo 'x.eqp' (linha "), qPrintable(error));
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
    }

    void sizeCapAndDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<a><b/></a>");
        f.close();
        QString error;
        QVERIFY(!XmlPrescan::loadDocument(path, 10, nullptr, &error));
        QVERIFY2(error.contains("grande demais"), qPrintable(error));
        QDomDocument doc;
        QVERIFY(XmlPrescan::loadDocument(path, 11, &doc, &error));
        QCOMPARE(doc.documentElement().firstChildElement().tagName(), QStringLiteral("b"));
        QVERIFY(!XmlPrescan::loadDocument(dir.filePath("nada.xml"), 11, &doc, &error));
        QVERIFY2(error.contains("não encontrado"), qPrintable(error));
    }
};

TAVIX_TEST_MAIN(TestXmlPrescan, "pt_BR")
#include "tst_xmlprescan.moc"
