/*
 * Runs TemplatesThread against HttpsTestServer on the loopback address. Each test writes
 * templates.ini into a fresh data folder pointing at the server and queues index and template
 * responses by id. It then runs an updater and compares what reached the view, which ids the
 * server saw, the files left in Equipamentos, the log without stamps and the ini's Atualizou key.
 * runToEnd waits for the thread to finish. runUntilRetry waits for the first "...erro!", then
 * requests interruption and relies on that request cutting the retry wait short. CodificarURL and
 * resolveTarget are also tested directly.
 */
#include "HttpsTestServer.h"
#include "TestMain.h"
#include "common/Folders.h"
#include "update/TemplatesThread.h"
#include "update/UpdateTarget.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace
{
// Records the updater's requests as they reach the main thread.
class RecordingView : public QObject, public TemplatesUpdateView
{
public:
    // Holds one string per call, in the order the calls were delivered. Calls posted from the
    // worker thread arrive only once posted events are processed on the main thread.
    QStringList events;
    void ShowPanelTemplates(bool visible) override { events << (visible ? "show" : "hide"); }
    void SetProgressTemplates(int position) override
    {
        events << QStringLiteral("progress %1").arg(position);
    }
    void ReloadTemplates() override { events << QStringLiteral("reload"); }
};

// The message logged when the connection to the server is refused.
const QString Socket = QStringLiteral("Erro de Socket: Não foi possível se conectar ao servidor.");
const QString Started = QStringLiteral("[ LOG STARTED! ]");
const QString Stopped = QStringLiteral("[ LOG STOPPED! ]");
// The second line of the stop entry.
const QString Hyphens = QString(80, QLatin1Char('-'));
// Hang guard only: on a loaded machine under sanitizers a pass can take many seconds.
constexpr int HangGuardMs = 60000;

// A template with nome_equip, id_equip, v_dados, firmware and tam_bloco. The no-firmware row shows
// that a body lacking firmware is refused.
QByteArray templateBody(const QByteArray &name)
{
    return "<?xml version=\"1.0\"?>\n<equipamento nome_equip=\"" + name +
           "\" id_equip=\"7\" v_dados=\"1\" firmware=\"1.0\" tam_bloco=\"4\"/>\n";
}

// The fields map to the Path, Nome, Data and IDGD attributes. A null path or nome leaves its
// attribute out, while an empty one writes it empty.
struct Entry {
    QString path, nome, data, id;
};

QByteArray indexBody(const QList<Entry> &entries)
{
    // The comment node makes the index parser skip non-element content.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<templates>\n<!-- index -->\n";
    for (const Entry &e : entries) {
        xml += "  <t";
        if (!e.path.isNull()) xml += " Path=\"" + e.path.toUtf8() + '"';
        if (!e.nome.isNull()) xml += " Nome=\"" + e.nome.toUtf8() + '"';
        xml += " Data=\"" + e.data.toUtf8() + "\" IDGD=\"" + e.id.toUtf8() + "\"/>\n";
    }
    return xml + "</templates>\n";
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The updater against a real HTTPS server on the loopback address.
class TestTemplatesThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HttpsTestServer> m_server;

    QString equip() const { return m_dir->filePath(QStringLiteral("Equipamentos")); }
    QString equipFile(const QString &name) const { return equip() + QLatin1Char('/') + name; }

    void writeIni(const QString &server, const QString &extra = QString())
    {
        QDir().mkpath(equip());
        QFile f(equipFile(QStringLiteral("templates.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The id "idx 1" contains a space, so the request target shows how the updater
        // percent-encodes it. extra goes after Servidor in [SYS].
        f.write(("; settings\n[SYS]\nIDArquivo=idx 1\nServidor=" + server + "\n" + extra).toUtf8());
    }

    QString iniText() const { return QString::fromUtf8(readAll(equipFile(QStringLiteral("templates.ini")))); }

    QString atualizou() const
    {
        // With MultilineOption, ^ and $ match at each line of the ini. When there is no Atualizou
        // line the result is an empty string.
        static const QRegularExpression re(QStringLiteral("^Atualizou=(.*)$"),
                                           QRegularExpression::MultilineOption);
        const auto m = re.match(iniText());
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // The log's lines without their time stamps.
    QStringList logLines() const
    {
        static const QRegularExpression stamp(
            QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d{4} \\d\\d\\D\\d\\d\\D\\d\\d\\t"));
        QStringList lines = QString::fromLatin1(readAll(equipFile(QStringLiteral("TemplatesLog.txt"))))
                                .split(QLatin1Char('\n'));
        // The final newline leaves an empty last piece after the split, which is dropped.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QString &line : lines)
            line.remove(stamp);
        return lines;
    }

    // The 300-second default keeps a failing updater in its retry wait, so only an interruption
    // ends it within the test. The fixture CA lets the updater trust the test server.
    static TemplatesThreadOptions options(std::chrono::milliseconds retryDelay = std::chrono::seconds(300))
    {
        TemplatesThreadOptions o;
        o.retryDelay = retryDelay;
        o.extraCaCertificates = {HttpsTestServer::caCertificate()};
        return o;
    }

    // Runs one updater to its end and returns what reached the view.
    QStringList runToEnd(const TemplatesThreadOptions &o = options())
    {
        RecordingView view;
        TemplatesThread thread(&view, &view, o);
        // On timeout a marker string comes back, so the comparison fails with a readable message.
        if (!QTest::qWaitFor([&] { return thread.isFinished(); }, HangGuardMs))
            return {QStringLiteral("did not end")};
        // The view calls are posted to the main thread, so they are delivered before the events
        // are read.
        QCoreApplication::sendPostedEvents();
        return view.events;
    }

    // Starts an updater whose index download fails, waits for its first retry wait and ends it.
    QStringList runUntilRetry(const TemplatesThreadOptions &o = options())
    {
        RecordingView view;
        TemplatesThread thread(&view, &view, o);
        // "...erro!" is logged after the index download fails, just before the retry wait begins.
        if (!QTest::qWaitFor([&] { return logLines().contains(QStringLiteral("...erro!")); }, HangGuardMs))
            return {QStringLiteral("no retry")};
        thread.requestInterruption();
        if (!thread.wait(HangGuardMs)) return {QStringLiteral("did not stop")};
        QCoreApplication::sendPostedEvents();
        return view.events;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Points the updater's data folder, and so Equipamentos, at this test's temporary folder.
        Folders::setDataDir(m_dir->path());
        m_server = std::make_unique<HttpsTestServer>();
        QVERIFY(m_server->start());
    }

    void cleanup()
    {
        // The server goes first, and the folder and data dir follow, so no test inherits the
        // previous one's files or responses.
        m_server.reset();
        m_dir.reset();
        Folders::setDataDir(QString());
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    }

    void codificarUrl_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sent");
        QTest::newRow("space") << "ab c"
                               << "ab%20c";
        // Letters, digits and -_.~ are kept; every other character becomes % and two uppercase hex
        // digits.
        QTest::newRow("unreserved") << "Az09-_.~x"
                                    << "Az09-_.~x";
        QTest::newRow("reserved") << "a/b?c&d=e%"
                                  << "a%2Fb%3Fc%26d%3De%25";
        QTest::newRow("latin1") << QStringLiteral("ç") << "%E7";
        // One byte is encoded per character. The euro sign (U+20AC) keeps only its low byte, AC.
        QTest::newRow("lowByteOnly") << QStringLiteral("€") << "%AC";
        QTest::newRow("empty") << ""
                               << "";
    }

    void codificarUrl()
    {
        QFETCH(QString, id);
        QFETCH(QString, sent);
        QCOMPARE(TemplatesThread::CodificarURL(id), sent);
    }

    // Every newer entry lands in its folder; "Atualizou" keeps "/" and ":" under a locale
    // whose separators are others.
    void firstPass()
    {
        // Under de_DE the date separator is ".", which shows that Atualizou keeps "/" and ":"
        // anyway.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // The trailing "/" on Servidor must still give the "/uc" path the server checks, as in the
        // other tests that omit it.
        writeIni(m_server->baseUrl() + "/");
        m_server->setResponse(QStringLiteral("idx 1"),
                              HttpsTestServer::ok(indexBody({
                                  {"", "a.eqp", "2024/01/01_00:00:00", "A"},
                                  {"sub", "b.eqp", "2024/01/02_00:00:00", "B"},
                                  {"sub\\deep", "c.eqp", "2024/01/03_00:00:00", "redir"},
                                  {QString(), "d.eqp", "", "D"},
                              })));
        m_server->setResponse(QStringLiteral("A"), HttpsTestServer::ok(templateBody("A")));
        m_server->setResponse(QStringLiteral("B"), HttpsTestServer::ok(templateBody("B")));
        // "redir" answers with a 302 to id C, so C is requested right after it and its body is
        // saved as c.eqp.
        m_server->setResponse(QStringLiteral("redir"),
                              HttpsTestServer::redirect(m_server->baseUrl() + "/uc?export=download&id=C"));
        m_server->setResponse(QStringLiteral("C"), HttpsTestServer::ok(templateBody("C")));
        m_server->setResponse(QStringLiteral("D"), HttpsTestServer::ok(templateBody("D")));

        const QStringList events = runToEnd();
        QCOMPARE(events,
                 QStringList({"show", "progress 25", "progress 50", "progress 75", "hide", "reload"}));
        QCOMPARE(m_server->requestedIds(), QStringList({"idx 1", "A", "B", "redir", "C"}));
        // The space in the id goes out as %20.
        QCOMPARE(m_server->requestTargets().first(), QByteArray("/uc?export=download&id=idx%201"));
        QCOMPARE(readAll(equipFile("a.eqp")), templateBody("A"));
        QCOMPARE(readAll(equipFile("sub/b.eqp")), templateBody("B"));
        QCOMPARE(readAll(equipFile("sub/deep/c.eqp")), templateBody("C"));
        QVERIFY(!QFile::exists(equipFile("d.eqp")));
        QVERIFY(QFile::exists(equipFile("templates.xml")));
        QCOMPARE(logLines(), QStringList({Started, "Baixando templates.xml...", "...ok", "Atualizou a.eqp",
                                          "Atualizou b.eqp", "Atualizou c.eqp", "Atualização finalizada!",
                                          Stopped, Hyphens}));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d_\\d\\d:\\d\\d:\\d\\d$"))
                     .match(atualizou())
                     .hasMatch(),
                 qPrintable(atualizou()));
        // Lines before the key written by the updater are kept as they were, comment included.
        QVERIFY(iniText().startsWith("; settings\n[SYS]\nIDArquivo=idx 1\n"));
        const QStringList stamped = QString::fromLatin1(readAll(equipFile("TemplatesLog.txt"))).split('\n');
        // The log stamps follow the locale, so under de_DE they use dots, unlike Atualizou.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\t\\[ LOG"))
                .match(stamped.first())
                .hasMatch(),
            qPrintable(stamped.first()));
    }

    // Only an entry strictly newer than the last pass is fetched; progress counts every entry.
    void dateComparison()
    {
        // The same instant is not newer, one second later is, and the day before is not. Only N is
        // fetched, which is the second of three entries, so progress is 200/3 truncated to 66.
        writeIni(m_server->baseUrl(), "Atualizou=2024/05/01_10:00:00\n");
        m_server->setResponse("idx 1", HttpsTestServer::ok(indexBody({
                                           {"", "same.eqp", "2024/05/01_10:00:00", "S"},
                                           {"", "newer.eqp", "2024/05/01_10:00:01", "N"},
                                           {"", "older.eqp", "2024/04/30_23:59:59", "O"},
                                       })));
        for (const char *id : {"S", "N", "O"})
            m_server->setResponse(id, HttpsTestServer::ok(templateBody(id)));

        QCOMPARE(runToEnd(), QStringList({"show", "progress 66", "hide", "reload"}));
        QCOMPARE(m_server->requestedIds(), QStringList({"idx 1", "N"}));
        QVERIFY(QFile::exists(equipFile("newer.eqp")));
        QVERIFY(!QFile::exists(equipFile("same.eqp")));
        QVERIFY(!QFile::exists(equipFile("older.eqp")));
        // After the pass, Atualizou holds a new time instead of the old date.
        QVERIFY(atualizou() != "2024/05/01_10:00:00");
        QVERIFY(!atualizou().isEmpty());
    }

    // A failing or refused entry keeps the old file, is logged, and the pass goes on.
    void templateFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("response"); // how the server answers for the entry
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("passRecorded"); // "Atualizou" written

        const QString bad = "Erro: arquivo recebido inválido";
        QTest::newRow("notFound") << ""
                                  << "keep.eqp"
                                  << "404"
                                  << "Erro de HTTP: 404 Not Found" << false;
        QTest::newRow("emptyReason") << ""
                                     << "keep.eqp"
                                     << "503-empty"
                                     << "Erro de HTTP: 503 Service Unavailable" << false;
        QTest::newRow("redirectToHttp")
            << ""
            << "keep.eqp"
            << "to-http"
            << "Erro: redirecionamento para endereço não seguro recusado" << false;
        QTest::newRow("redirectRefused") << ""
                                         << "keep.eqp"
                                         << "to-closed" << Socket << false;
        QTest::newRow("htmlAnswer") << ""
                                    << "keep.eqp"
                                    << "html" << bad << false;
        QTest::newRow("headerMissing") << ""
                                       << "keep.eqp"
                                       << "no-firmware" << bad << false;
        QTest::newRow("dtd") << ""
                             << "keep.eqp"
                             << "dtd" << bad << false;
        QTest::newRow("tooDeep") << ""
                                 << "keep.eqp"
                                 << "deep" << bad << false;
        QTest::newRow("tooLarge") << ""
                                  << "keep.eqp"
                                  << "large-stream"
                                  << "Erro: arquivo maior que o limite de 8388608 bytes" << false;
        QTest::newRow("tooLargeDeclared") << ""
                                          << "keep.eqp"
                                          << "large-declared"
                                          << "Erro: arquivo maior que o limite de 8388608 bytes" << false;
        QTest::newRow("empty") << ""
                               << "keep.eqp"
                               << "empty"
                               << "Erro: arquivo recebido vazio" << false;
        QTest::newRow("truncated") << ""
                                   << "keep.eqp"
                                   << "length-over"
                                   << "Erro: o servidor encerrou a conexão" << false;
        QTest::newRow("tooMuch") << ""
                                 << "keep.eqp"
                                 << "length-under" << bad << false;
        QTest::newRow("gzipBroken")
            << ""
            << "keep.eqp"
            << "gzip-broken"
            << "Erro: resposta compactada (gzip) que não pôde ser descompactada: dados inválidos" << false;
        QTest::newRow("traversal") << "../out"
                                   << "keep.eqp"
                                   << "ok"
                                   << "Erro: caminho fora da pasta Equipamentos: '../out'" << true;
        QTest::newRow("traversalBackslash")
            << "sub\\..\\..\\out"
            << "keep.eqp"
            << "ok"
            << "Erro: caminho fora da pasta Equipamentos: 'sub\\..\\..\\out'" << true;
        QTest::newRow("absolutePath") << "/tmp"
                                      << "keep.eqp"
                                      << "ok"
                                      << "Erro: caminho absoluto não permitido: '/tmp'" << true;
        QTest::newRow("separatorInNome") << ""
                                         << "../keep.eqp"
                                         << "ok"
                                         << "Erro: nome de arquivo inválido no índice: '../keep.eqp'" << true;
        QTest::newRow("emptyNome") << ""
                                   << ""
                                   << "ok"
                                   << "Erro: nome de arquivo vazio no índice" << true;
        QTest::newRow("ownFile") << ""
                                 << "templates.ini"
                                 << "ok"
                                 << "Erro: nome de arquivo reservado: 'templates.ini'" << true;
        QTest::newRow("ownFileDotFolder") << "./."
                                          << "Templates.ini"
                                          << "ok"
                                          << "Erro: nome de arquivo reservado: 'Templates.ini'" << true;
    }

    void templateFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, nome);
        QFETCH(QString, response);
        QFETCH(QString, logged);
        QFETCH(bool, passRecorded);

        // Held for the whole row so that the to-closed redirect meets a port that refuses
        // connections.
        const RefusingPort refusing;
        writeIni(m_server->baseUrl());
        QFile old(equipFile("keep.eqp"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Taken before the run, so rows that must not record a pass can compare the ini byte for
        // byte.
        const QByteArray iniBefore = readAll(equipFile("templates.ini"));

        m_server->setResponse("idx 1", HttpsTestServer::ok(indexBody({
                                           {path, nome, "2024/01/01_00:00:00", "X"},
                                           {"", "good.eqp", "2024/01/01_00:00:00", "G"},
                                       })));
        m_server->setResponse("G", HttpsTestServer::ok(templateBody("G")));
        HttpsTestServer::Response r = HttpsTestServer::ok(templateBody("X"));
        if (response == "404") {
            r = {404, "Not Found", "gone", {}, true};
        } else if (response == "503-empty") {
            // The reason phrase is empty, yet the expected log shows the standard phrase for 503.
            r = {503, "", "", {}, true};
        } else if (response == "to-http") {
            r = HttpsTestServer::redirect(
                QStringLiteral("http://127.0.0.1:%1/uc?export=download&id=G").arg(m_server->port()));
        } else if (response == "to-closed") {
            r = HttpsTestServer::redirect(
                QStringLiteral("https://127.0.0.1:%1/uc?export=download&id=G").arg(refusing.port()));
        } else if (response == "html") {
            r.body = "<!DOCTYPE html><html><body>Cota excedida</body></html>";
        } else if (response == "no-firmware") {
            r.body = "<equipamento nome_equip=\"X\" id_equip=\"7\" v_dados=\"1\"/>";
        } else if (response == "dtd") {
            r.body = "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaa\">]>"
                     "<equipamento nome_equip=\"&a;\" id_equip=\"7\" v_dados=\"1\" firmware=\"1\"/>";
        } else if (response == "deep") {
            r.body = "<equipamento nome_equip=\"X\" id_equip=\"7\" v_dados=\"1\" firmware=\"1\">" +
                     QByteArray("<g>").repeated(64) + QByteArray("</g>").repeated(64) + "</equipamento>";
        } else if (response.startsWith("large")) {
            // The body is larger than TemplateMaxSize. large-stream sends no length, so the size
            // is found only while reading to the close. large-declared sends the real length in
            // the header.
            r.body = templateBody("X") + "<!--" + QByteArray(TemplatesThread::TemplateMaxSize, 'x') + "-->";
            r.sendLength = response == "large-declared";
        } else if (response == "empty") {
            r.body.clear();
        } else if (response == "length-over") { // the connection closes before the declared end
            r.declaredLength = r.body.size() + 100;
        } else if (response == "length-under") { // more bytes than declared: the rest is not the file
            r.declaredLength = r.body.size() / 2;
        } else if (response == "gzip-broken") {
            r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            r.body = "<html>isto não é gzip</html>";
        }
        m_server->setResponse("X", r);

        // X fails and G is the second of two entries, so the only progress is 100.
        QCOMPARE(runToEnd(), QStringList({"show", "progress 100", "hide", "reload"}));
        QCOMPARE(readAll(equipFile("keep.eqp")), QByteArray("old"));
        QCOMPARE(readAll(equipFile("good.eqp")), templateBody("G"));
        // The traversal rows must create nothing beside Equipamentos in the data folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Equipamentos"}));
        // Hidden files are listed too, so a temporary file left behind by a failed download would
        // show up here.
        QStringList files = QDir(equip()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        files.sort(Qt::CaseSensitive);
        QCOMPARE(files,
                 QStringList({"TemplatesLog.txt", "good.eqp", "keep.eqp", "templates.ini", "templates.xml"}));
        QCOMPARE(logLines(),
                 QStringList({Started, "Baixando templates.xml...", "...ok", logged, "Atualizou good.eqp",
                              "Atualização finalizada!", Stopped, Hyphens}));
        // Rows refused for their Path or Nome still finish a pass and write Atualizou. Download
        // and content failures leave the ini byte for byte unchanged.
        if (passRecorded)
            QVERIFY(!atualizou().isEmpty());
        else
            QCOMPARE(readAll(equipFile("templates.ini")), iniBefore);
    }

    // A failed index download is logged and retried after the wait, which a termination
    // request cuts short; nothing is shown or written.
    void indexFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("logged");
        const QString noServer = "Erro: endereço do servidor de templates ausente ou não HTTPS "
                                 "(templates.ini, [SYS] Servidor)";
        QTest::newRow("refused") << "refused" << Socket;
        QTest::newRow("notFound") << "404"
                                  << "Erro de HTTP: 404 Not Found";
        QTest::newRow("serverHttp") << "http" << noServer;
        QTest::newRow("serverAbsent") << "" << noServer;
        QTest::newRow("tooLarge") << "large"
                                  << "Erro: arquivo maior que o limite de 1048576 bytes";
        QTest::newRow("untrusted") << "untrusted"
                                   << "Erro: falha na conexão segura: certificado do servidor não confiável";
    }

    void indexFailures()
    {
        QFETCH(QString, server);
        QFETCH(QString, logged);
        const RefusingPort refusing;
        QString base = m_server->baseUrl();
        // The refusing port is bound but never listening, so the connection is refused.
        if (server == "refused") base = QStringLiteral("https://127.0.0.1:%1").arg(refusing.port());
        if (server == "http") base = QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
        // An empty Servidor is treated like a non-HTTPS one and gives the same message.
        if (server.isEmpty()) base.clear();
        if (server == "large")
            m_server->setResponse("idx 1",
                                  HttpsTestServer::ok(QByteArray(TemplatesThread::IndexMaxSize + 1, ' ')));
        writeIni(base);

        TemplatesThreadOptions o = options();
        if (server == "untrusted") o.extraCaCertificates.clear(); // the server's certificate is not trusted
        // Nothing reaches the view: the panel is never shown while the index keeps failing.
        QCOMPARE(runUntilRetry(o), QStringList());
        QCOMPARE(logLines(),
                 QStringList({Started, "Baixando templates.xml...", logged, "...erro!", Stopped, Hyphens}));
        QVERIFY(atualizou().isEmpty());
        QVERIFY(!QFile::exists(equipFile("templates.xml")));
    }

    // A server that never answers: the transfer ends at the termination request, or when
    // nothing arrives for the inactivity timeout once connected (connecting has its own).
    void stalledServer_data()
    {
        QTest::addColumn<bool>("withTimeout");
        QTest::addColumn<QString>("logged");
        QTest::newRow("interrupted") << false << "Erro: transferência interrompida";
        QTest::newRow("timedOut") << true << "Erro: tempo esgotado na transferência";
    }

    void stalledServer()
    {
        QFETCH(bool, withTimeout);
        QFETCH(QString, logged);
        writeIni(m_server->baseUrl());
        HttpsTestServer::Response silent;
        // The server reads the request but never answers and keeps the connection open.
        silent.status = 0;
        m_server->setResponse("idx 1", silent);
        TemplatesThreadOptions o = options();
        if (withTimeout) o.inactivityTimeout = std::chrono::milliseconds(300);
        RecordingView view;
        TemplatesThread thread(&view, &view, o);
        if (withTimeout)
            QVERIFY(QTest::qWaitFor([&] { return logLines().contains("...erro!"); }, HangGuardMs));
        else
            QVERIFY(QTest::qWaitFor([&] { return !m_server->requestedIds().isEmpty(); }, HangGuardMs));
        thread.requestInterruption();
        QVERIFY(thread.wait(HangGuardMs));
        QCOMPARE(logLines(),
                 QStringList({Started, "Baixando templates.xml...", logged, "...erro!", Stopped, Hyphens}));
    }

    void indexRetried()
    {
        writeIni(m_server->baseUrl());
        HttpsTestServer::Response failure{500, "Internal Server Error", "", {}, true};
        // The first request gets the 500 and every later one gets the index. The 50 ms retry delay
        // lets the second attempt come quickly.
        m_server->setResponses("idx 1", {failure, HttpsTestServer::ok(indexBody({{"", "a.eqp", "1", "A"}}))});
        m_server->setResponse("A", HttpsTestServer::ok(templateBody("A")));

        QCOMPARE(runToEnd(options(std::chrono::milliseconds(50))),
                 QStringList({"show", "progress 100", "hide", "reload"}));
        QCOMPARE(logLines(),
                 QStringList({Started, "Baixando templates.xml...", "Erro de HTTP: 500 Internal Server Error",
                              "...erro!", "Baixando templates.xml...", "...ok", "Atualizou a.eqp",
                              "Atualização finalizada!", Stopped, Hyphens}));
    }

    // An index that cannot be used ends the updater for this run, before it replaces the old
    // index or moves the date of the last pass.
    void unusableIndex_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("reason");
        // Parser errors carry a position; the rows marked false fail after parsing, for want of
        // usable entries.
        QTest::addColumn<bool>("located"); // the reason carries a line and column
        QTest::newRow("notXml") << QByteArray("<html><body>Cota excedida")
                                << "o documento XML termina antes do fim" << true;
        QTest::newRow("dtd") << QByteArray("<!DOCTYPE t><t><e Nome=\"a.eqp\" Data=\"1\" IDGD=\"A\"/></t>")
                             << "declaração DTD não é permitida" << true;
        QTest::newRow("tooDeep") << QByteArray("<t>").repeated(65) + QByteArray("</t>").repeated(65)
                                 << "elementos aninhados em mais de 64 níveis" << true;
        QByteArray crowded = "<templates><t Nome=\"a.eqp\"";
        // 60000 attributes on one element, far over the 1024 the reason names.
        for (int i = 0; i < 60000; ++i)
            crowded += " x" + QByteArray::number(i) + "=\"1\"";
        QTest::newRow("tooManyAttributes") << crowded + "/></templates>"
                                           << "elemento com mais de 1024 atributos" << true;
        const QString none = "Arquivo 'templates.xml' sem nenhum arquivo de template";
        QTest::newRow("htmlPage") << QByteArray("<html><head/><body><p>Cota excedida</p></body></html>")
                                  << none << false;
        QTest::newRow("noEntries") << QByteArray("<?xml version=\"1.0\"?><templates/>") << none << false;
        // Entries with an empty or missing Nome do not count, so this index has no template.
        QTest::newRow("emptyNomes") << QByteArray("<templates><t Nome=\"\" Data=\"9\" IDGD=\"A\"/><t "
                                                  "Data=\"9\" IDGD=\"A\"/></templates>")
                                    << none << false;
    }

    void unusableIndex()
    {
        QFETCH(QByteArray, index);
        QFETCH(QString, reason);
        QFETCH(bool, located);
        writeIni(m_server->baseUrl());
        const QByteArray oldIndex = indexBody({{"", "a.eqp", "1", "A"}});
        QFile old(equipFile("templates.xml"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldIndex) == oldIndex.size());
        old.close();
        m_server->setResponse("idx 1", HttpsTestServer::ok(index));
        m_server->setResponse("A", HttpsTestServer::ok(templateBody("A")));

        // An unusable index ends the run before the panel is shown, so the view receives nothing.
        QCOMPARE(runToEnd(), QStringList());
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.mid(0, 2), QStringList({Started, "Baixando templates.xml..."}));
        static const QRegularExpression where(
            QStringLiteral("^Erro: Arquivo 'templates.xml' \\(linha \\d+, coluna \\d+\\): "));
        if (located)
            QVERIFY2(where.match(lines.at(2)).hasMatch() && lines.at(2).endsWith(reason),
                     qPrintable(lines.at(2)));
        else
            QCOMPARE(lines.at(2), "Erro: " + reason);
        QCOMPARE(lines.mid(3), QStringList({"...erro!", Stopped, Hyphens}));
        // No template is requested after the index is rejected.
        QCOMPARE(m_server->requestedIds(), QStringList({"idx 1"}));
        QVERIFY(atualizou().isEmpty());
        // The old templates.xml is left in place.
        QCOMPARE(readAll(equipFile("templates.xml")), oldIndex);
    }

    // The updater's own files keep their place whatever the spelling of the folder; the same
    // names in a real sub-folder are ordinary files.
    void reservedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("allowed");
        for (const QString nome : {"templates.ini", "TEMPLATES.XML", "templateslog.txt"}) {
            // Each of these spellings names Equipamentos itself, and the names are matched without
            // regard to case, so all are refused.
            for (const QString path : {"", ".", "./", "./.", ".\\", ".\\.\\"}) {
                QTest::addRow("%s in '%s'", qPrintable(nome), qPrintable(path)) << path << nome << false;
            }
            QTest::addRow("%s in sub", qPrintable(nome)) << "sub" << nome << true;
            // "./sub/." resolves into sub, where the reserved names are ordinary files.
            QTest::addRow("%s in ./sub/.", qPrintable(nome)) << "./sub/." << nome << true;
        }
        // "volta" is a symbolic link back to Equipamentos, so templates.ini through it is still
        // the updater's own file.
        QTest::newRow("linkToRoot") << "volta"
                                    << "templates.ini" << false;
        QTest::newRow("lookalike") << "."
                                   << "templates.ini.eqp" << true;
    }
    void reservedNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, nome);
        QFETCH(bool, allowed);
        QVERIFY(QDir().mkpath(equip()));
        // The link is made for every row, and only the linkToRoot row uses it.
        QVERIFY(QFile::link(equip(), equipFile("volta")));
        const auto target = TemplatesUpdate::resolveTarget(equip(), path, nome);
        if (allowed) {
            QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
            // The "." row is exempt because its target is not under sub.
            QVERIFY(target.path.endsWith("/sub/" + nome) || path == ".");
        } else {
            QCOMPARE(target.path, QString());
            QCOMPARE(target.error, QStringLiteral("nome de arquivo reservado: '%1'").arg(nome));
        }
    }

    // A log that cannot be opened does not stop the update.
    void withoutLog()
    {
        writeIni(m_server->baseUrl());
        // A folder in place of the log file makes the log fail to open; the update must still
        // complete.
        QVERIFY(QDir().mkpath(equipFile("TemplatesLog.txt")));
        m_server->setResponse("idx 1", HttpsTestServer::ok(indexBody({{"", "a.eqp", "1", "A"}})));
        m_server->setResponse("A", HttpsTestServer::ok(templateBody("A")));
        QCOMPARE(runToEnd(), QStringList({"show", "progress 100", "hide", "reload"}));
        QCOMPARE(readAll(equipFile("a.eqp")), templateBody("A"));
        QVERIFY(!atualizou().isEmpty());
    }

    // Settings that cannot be read end the updater quietly, before any download.
    void unreadableSettings()
    {
        // A folder in place of templates.ini makes reading it fail before any request is sent.
        QVERIFY(QDir().mkpath(equipFile("templates.ini")));
        QCOMPARE(runToEnd(), QStringList());
        QCOMPARE(logLines(),
                 QStringList({Started, "Erro: Erro ao ler arquivo '" + equipFile("templates.ini") + "'",
                              Stopped, Hyphens}));
        QVERIFY(m_server->requestedIds().isEmpty());
    }

    // Requests for a window that is gone are dropped.
    void receiverGone()
    {
        writeIni(m_server->baseUrl());
        m_server->setResponse("idx 1", HttpsTestServer::ok(indexBody({{"", "a.eqp", "1", "A"}})));
        m_server->setResponse("A", HttpsTestServer::ok(templateBody("A")));
        auto view = std::make_unique<RecordingView>();
        TemplatesThread thread(view.get(), view.get(), options());
        // The view is destroyed while the updater runs. Its posted calls must be dropped, and the
        // template is still written.
        view.reset();
        QVERIFY(QTest::qWaitFor([&] { return thread.isFinished(); }, HangGuardMs));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(readAll(equipFile("a.eqp")), templateBody("A"));
    }
};

TAVIX_TEST_MAIN(TestTemplatesThread, "pt_BR")
#include "tst_templatesthread.moc"
