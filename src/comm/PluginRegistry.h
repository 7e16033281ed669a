#pragma once
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class CommHandle;
class InterfaceConfigs;
class PluginPackage;

// The loaded interface plug-ins, keyed by file name (as a network's `dll` stores it) and walked
// in ordinal UTF-16 order of those names. [main]
class PluginRegistry
{
public:
    PluginRegistry();
    ~PluginRegistry(); // unloads in registry order (a package still in use stays until its last user)

    PluginRegistry(const PluginRegistry &) = delete;
    PluginRegistry &operator=(const PluginRegistry &) = delete;

    // Loads every Folders::programDir()/Interfaces/*.so in file-name order. Throws UserError
    // ("Erro ao ler arquivo '…'", "Função … não encontrada em '…'") at the first unusable file;
    // the ones loaded before it stay loaded. No file is not an error.
    void LoadPlugins();

    // New interface of the plug-in `name`; null when no plug-in has that name or it made none.
    std::unique_ptr<CommHandle> CreateInterfaceFor(const QString &name) const;

    // A new network's configuration: the plug-in's defaults, overridden by interfaces.ini
    // [description] configs, stored in `configs` and handed to `comm` (when given).
    // False (nothing changed) when no plug-in has that name.
    bool ApplyDefaultConfigs(const QString &dll, InterfaceConfigs &configs, CommHandle *comm) const;

    // Stores `configs` as the defaults of the plug-in's interface kind (section named by its
    // description) in interfaces.ini. Throws UserError when the file cannot be written.
    void SaveDefaultConfigs(const QString &dll, const InterfaceConfigs &configs) const;

    // Releases every package, in registry order.
    void UnloadAll();

    QStringList names() const; // registry order
    std::shared_ptr<PluginPackage> package(const QString &name) const;
    bool isEmpty() const { return m_packages.empty(); }

    static QString pluginDir();         // programDir/Interfaces
    static QString interfacesIniPath(); // dataDir/Interfaces/interfaces.ini

private:
    struct Utf16Less {
        bool operator()(const QString &a, const QString &b) const;
    };
    std::map<QString, std::shared_ptr<PluginPackage>, Utf16Less> m_packages;
};
