// PluginRegistry: loading the plug-ins of the program folder, their checks, their lifetime.
#include "TestMain.h"
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/UserError.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Filled by the test plug-in through the hook that hookLog sets, one entry per call it logs; init
// clears it before each test.
QStringList events;
void logEvent(const char *event)
{
    events << QString::fromUtf8(event);
}

// Whether a library file is mapped into this process.
bool isMapped(const QString &path)
{
    // Looks for the canonical path as a substring of this process's Linux memory map; if the maps
    // file cannot be read, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray canonical = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    return maps.readAll().contains(canonical);
}

// Hooks the test plug-in's event log, without keeping it loaded.
void hookLog(const QString &path)
{
    // A second handle to the same file: the loader shares the mapping with the one the registry
    // holds, so the hook set here reaches the registry's copy.
    QLibrary library(path);
    QVERIFY(library.load());
    auto setLog = reinterpret_cast<void (*)(void (*)(const char *))>(library.resolve("tst_SetLog"));
    QVERIFY(setLog);
    setLog(&logEvent);
    // Another QLibrary's unload must not pull the code from under the registry.
    library.unload();
    // Still mapped after this unload, which shows the registry's own reference keeps the library
    // in memory.
    QVERIFY(isMapped(path));
}
} // namespace

class PluginRegistryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program;

    QString interfacesDir() const { return program->filePath(QStringLiteral("Interfaces")); }
    void install(const char *source, const QString &name)
    {
        QVERIFY2(QFile::copy(QString::fromUtf8(source), interfacesDir() + QLatin1Char('/') + name),
                 qPrintable(name));
    }
    // Returns the message of the UserError that LoadPlugins throws on a refused plug-in, or an
    // empty string when loading succeeds.
    QString loadError(PluginRegistry &registry)
    {
        try {
            registry.LoadPlugins();
        } catch (const UserError &error) {
            return error.message();
        }
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh temporary program folder with an empty Interfaces folder; the
        // data folder points there too, so any interfaces.ini written goes away with it.
        program = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(interfacesDir()));
        Folders::setProgramDir(program->path());
        Folders::setDataDir(program->path());
        events.clear();
    }
    void cleanup()
    {
        // Cleared after each test so no later test uses the removed temporary folder.
        Folders::setProgramDir(QString());
        Folders::setDataDir(QString());
    }

    void emptyFolder()
    {
        PluginRegistry registry;
        QCOMPARE(loadError(registry), QString());
        QVERIFY(registry.isEmpty());
        // With nothing loaded, a known plug-in name gives no interface and no defaults, and the
        // configs are left as they were.
        QVERIFY(!registry.CreateInterfaceFor(QStringLiteral("libsimulador.so")));
        InterfaceConfigs configs(QByteArray("x"));
        QVERIFY(!registry.ApplyDefaultConfigs(QStringLiteral("libsimulador.so"), configs, nullptr));
        QCOMPARE(configs.bytes(), QByteArray("x"));
        // No folder at all is the same.
        QVERIFY(QDir(interfacesDir()).removeRecursively());
        PluginRegistry none;
        QCOMPARE(loadError(none), QString());
        QVERIFY(none.isEmpty());
    }

    void fileNameOrder()
    {
        // Ordinal order of the names, not their descriptions nor a locale's collation.
        install(TSTPLUG_OK_PATH, QStringLiteral("beta.so"));
        install(TSTPLUG_OUTRO_PATH, QStringLiteral("Zeta.so"));
        install(SIMULADOR_PATH, QStringLiteral("alfa.so"));
        install(TSTPLUG_NODESCRIPTION_PATH, QStringLiteral("gama.so"));
        // Not plug-ins: another extension, a hidden file, a folder.
        install(TSTPLUG_OK_PATH, QStringLiteral("delta.so.bak"));
        install(TSTPLUG_NOCREATE_PATH, QStringLiteral(".oculto.so"));
        QVERIFY(QDir().mkpath(interfacesDir() + QStringLiteral("/pasta.so")));

        PluginRegistry registry;
        QCOMPARE(loadError(registry), QString());
        // Ordinal order puts Zeta.so first because 'Z' (0x5A) comes before 'a' (0x61); only
        // regular, non-hidden files ending in .so were taken.
        QCOMPARE(registry.names(), QStringList({"Zeta.so", "alfa.so", "beta.so", "gama.so"}));
        QStringList descriptions;
        for (const QString &name : registry.names())
            descriptions << registry.package(name)->description();
        // The descriptions follow the order of the file names; the plug-in without a description
        // gives an empty one.
        QCOMPARE(descriptions, QStringList({"Outro", "Simulador", "Teste", ""}));
        QVERIFY(!registry.package(QStringLiteral("gama.so"))->hasDescription());
        QVERIFY(registry.package(QStringLiteral("beta.so"))->path().startsWith(QLatin1Char('/')));
        // Both plug-ins write address 42 as plain decimal.
        QCOMPARE(registry.package(QStringLiteral("alfa.so"))->formatAddress(42), QStringLiteral("42"));
        QCOMPARE(registry.package(QStringLiteral("beta.so"))->formatAddress(42), QStringLiteral("42"));
        QVERIFY(!registry.CreateInterfaceFor(QStringLiteral("ALFA.so"))); // keys are case-sensitive
        QVERIFY(registry.CreateInterfaceFor(QStringLiteral("alfa.so")));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        // An empty source means a file of plain text is written in its place; every message names
        // the refused file.
        QTest::newRow("notALibrary") << QByteArray() << QStringLiteral("Erro ao ler arquivo 'ruim.so'");
        QTest::newRow("noCreateInterface")
            << QByteArray(TSTPLUG_NOCREATE_PATH)
            << QStringLiteral("Função CreateInterface não encontrada em 'ruim.so'");
        QTest::newRow("noGetDefaultConfigs")
            << QByteArray(TSTPLUG_NODEFAULTS_PATH)
            << QStringLiteral("Função GetDefaultConfigs não encontrada em 'ruim.so'");
        QTest::newRow("noShowConfigDialog")
            << QByteArray(TSTPLUG_NODIALOG_PATH)
            << QStringLiteral("Função ShowConfigDialog não encontrada em 'ruim.so'");
        QTest::newRow("abiVersion2") << QByteArray(TSTPLUG_ABI2_PATH)
                                     << QStringLiteral("Versão 2 da interface não suportada em 'ruim.so'");
        QTest::newRow("unresolvedSymbol")
            << QByteArray(TSTPLUG_UNRESOLVED_PATH) << QStringLiteral("Erro ao ler arquivo 'ruim.so'");
    }
    void refused()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        // antes.so sorts before ruim.so and zz-depois.so after it, so the expected names show that
        // loading stops at the refused file.
        install(TSTPLUG_OK_PATH, QStringLiteral("antes.so"));
        install(TSTPLUG_OUTRO_PATH, QStringLiteral("zz-depois.so"));
        if (source.isEmpty()) {
            QFile junk(interfacesDir() + QStringLiteral("/ruim.so"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("isto não é uma biblioteca");
        } else {
            install(source.constData(), QStringLiteral("ruim.so"));
        }
        PluginRegistry registry;
        QCOMPARE(loadError(registry), message);
        // The one loaded before stays until shutdown; the refused one is not kept mapped.
        QCOMPARE(registry.names(), QStringList({"antes.so"}));
        QVERIFY(isMapped(interfacesDir() + QStringLiteral("/antes.so")));
        QVERIFY(!isMapped(interfacesDir() + QStringLiteral("/ruim.so")));
        // UnloadAll releases the library that stayed loaded.
        registry.UnloadAll();
        QVERIFY(!isMapped(interfacesDir() + QStringLiteral("/antes.so")));
    }

    void abiVersionOneAccepted()
    {
        // ABI version 1 is still accepted, unlike version 2 in the refused test.
        install(TSTPLUG_ABI1_PATH, QStringLiteral("v1.so"));
        PluginRegistry registry;
        QCOMPARE(loadError(registry), QString());
        QCOMPARE(registry.names(), QStringList({"v1.so"}));
    }

    void interfaceKeepsLibraryLoaded()
    {
        install(TSTPLUG_OK_PATH, QStringLiteral("teste.so"));
        const QString path = interfacesDir() + QStringLiteral("/teste.so");
        auto registry = std::make_unique<PluginRegistry>();
        registry->LoadPlugins();
        hookLog(path);
        // The interface must hold its own reference to the library, since the registry is
        // destroyed before it.
        std::unique_ptr<CommHandle> comm = registry->CreateInterfaceFor(QStringLiteral("teste.so"));
        QVERIFY(comm);
        QVERIFY(comm->connect());
        registry.reset(); // shutdown unloads the registry first, while this interface still lives
        QVERIFY(isMapped(path));
        QVERIFY(comm->isConnected()); // calls into the library still work
        EQUIPINFO info;
        QVERIFY(comm->getEquipInfo(1, info));
        // Unterminated fields are read to the end of their arrays only.
        QCOMPARE(CommHandle::fieldText(info.nome), QString(64, u'N'));
        QCOMPARE(CommHandle::fieldText(info.firmware), QString(32, u'F'));
        QCOMPARE(CommHandle::fieldText(info.local), QStringLiteral("Sala"));
        // Releasing this last holder of the library is what unmaps it, as checked below.
        comm.reset();
        // Disconnected first, then destroyed, then unloaded.
        QCOMPARE(events, QStringList({"Connect", "StopSearch", "Disconnect", "Destroy"}));
        QVERIFY(!isMapped(path));
    }

    void destroyWithoutConnect()
    {
        install(TSTPLUG_OK_PATH, QStringLiteral("teste.so"));
        PluginRegistry registry;
        registry.LoadPlugins();
        hookLog(interfacesDir() + QStringLiteral("/teste.so"));
        // With no connection there is no Disconnect, but StopSearch and Destroy are still called.
        registry.CreateInterfaceFor(QStringLiteral("teste.so")).reset();
        QCOMPARE(events, QStringList({"StopSearch", "Destroy"}));
    }

    // A plug-in that throws out of Destroy is logged, never the end of the program.
    void destroyThrows()
    {
        install(TSTPLUG_THROWS_PATH, QStringLiteral("lanca.so"));
        PluginRegistry registry;
        registry.LoadPlugins();
        hookLog(interfacesDir() + QStringLiteral("/lanca.so"));
        auto comm = registry.CreateInterfaceFor(QStringLiteral("lanca.so"));
        QVERIFY(comm);
        // The warning must appear, and the exception must not escape reset(), or the test itself
        // would stop.
        QTest::ignoreMessage(QtWarningMsg, "Erro ao liberar a interface.");
        comm.reset();
        QCOMPARE(events, QStringList({"StopSearch", "Destroy"}));
    }

    // An object whose operation table has a hole is destroyed at once, never handed out.
    void incompleteOperations()
    {
        install(TSTPLUG_INCOMPLETE_PATH, QStringLiteral("furado.so"));
        PluginRegistry registry;
        registry.LoadPlugins();
        hookLog(interfacesDir() + QStringLiteral("/furado.so"));
        // CreateInterfaceFor returns null, and the only call logged is Destroy, so nothing else of
        // the object was used.
        QVERIFY(!registry.CreateInterfaceFor(QStringLiteral("furado.so")));
        QCOMPARE(events, QStringList({"Destroy"}));
    }

    void defaultConfigs()
    {
        install(TSTPLUG_OK_PATH, QStringLiteral("teste.so"));
        install(TSTPLUG_OUTRO_PATH, QStringLiteral("outro.so"));
        PluginRegistry registry;
        registry.LoadPlugins();

        // Without interfaces.ini: the plug-in's defaults, handed to the interface too.
        hookLog(interfacesDir() + QStringLiteral("/teste.so"));
        std::unique_ptr<CommHandle> comm = registry.CreateInterfaceFor(QStringLiteral("teste.so"));
        InterfaceConfigs configs;
        // Passing the interface makes the registry also send the defaults to it, logged as
        // SetConfigs; passing nullptr, as below, only fills configs.
        QVERIFY(registry.ApplyDefaultConfigs(QStringLiteral("teste.so"), configs, comm.get()));
        QCOMPARE(configs.ToHex(), QStringLiteral("010203"));
        QCOMPARE(events, QStringList({"SetConfigs"}));

        // An accepted configuration becomes the default of the next network of that interface.
        QVERIFY(registry.package(QStringLiteral("teste.so"))->showConfigDialog(nullptr, configs));
        QCOMPARE(configs.ToHex(), QStringLiteral("CAFEBABE"));
        // Saved as hex under the section named by the plug-in's description, Teste, with key
        // configs, as the ini check below confirms.
        registry.SaveDefaultConfigs(QStringLiteral("teste.so"), configs);
        InterfaceConfigs next;
        QVERIFY(registry.ApplyDefaultConfigs(QStringLiteral("teste.so"), next, nullptr));
        QCOMPARE(next.ToHex(), QStringLiteral("CAFEBABE"));
        // Sections are named by description: the other interface keeps its own defaults.
        InterfaceConfigs other;
        // outro.so has its own section, so it still gets its plug-in defaults, 010203.
        QVERIFY(registry.ApplyDefaultConfigs(QStringLiteral("outro.so"), other, nullptr));
        QCOMPARE(other.ToHex(), QStringLiteral("010203"));

        IniFile ini;
        QVERIFY(ini.load(PluginRegistry::interfacesIniPath()));
        QCOMPARE(ini.value(QStringLiteral("Teste"), QStringLiteral("configs"), QString()),
                 QStringLiteral("CAFEBABE"));

        // A plug-in without a description keeps its defaults under its file name.
        install(TSTPLUG_NODESCRIPTION_PATH, QStringLiteral("anonimo.so"));
        // A new registry picks up the plug-in installed after the first one was loaded.
        PluginRegistry withAnonymous;
        withAnonymous.LoadPlugins();
        // The two bytes 0x0A and 0x0B are read back as the hex text 0A0B.
        InterfaceConfigs anonymous(QByteArray("\x0A\x0B"));
        withAnonymous.SaveDefaultConfigs(QStringLiteral("anonimo.so"), anonymous);
        InterfaceConfigs back;
        QVERIFY(withAnonymous.ApplyDefaultConfigs(QStringLiteral("anonimo.so"), back, nullptr));
        QCOMPARE(back.ToHex(), QStringLiteral("0A0B"));
        QVERIFY(ini.load(PluginRegistry::interfacesIniPath()));
        QCOMPARE(ini.value(QStringLiteral("anonimo.so"), QStringLiteral("configs"), QString()),
                 QStringLiteral("0A0B"));

        // An empty value keeps the plug-in's defaults.
        ini.setValue(QStringLiteral("Teste"), QStringLiteral("configs"), QString());
        QVERIFY(ini.save(PluginRegistry::interfacesIniPath()));
        QVERIFY(registry.ApplyDefaultConfigs(QStringLiteral("teste.so"), next, nullptr));
        QCOMPARE(next.ToHex(), QStringLiteral("010203"));
    }
};

TAVIX_TEST_MAIN(PluginRegistryTest, "pt_BR")
#include "tst_pluginregistry.moc"
