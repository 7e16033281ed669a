/*
 * Holds every loaded interface plug-in package in a map keyed by file name and ordered by UTF-16
 * code units. LoadPlugins fills the map from the plug-in folder, and the other methods look up a
 * package by name to create an interface, or to read and write that plug-in's defaults in
 * interfaces.ini. A package is released when its map entry goes and no CommHandle still shares it.
 */
#include "PluginRegistry.h"

#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "comm/PluginPackage.h"
#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/UserError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{
const QString iniKey = QStringLiteral("configs");
}

// Compares raw UTF-16 code units, so the order does not depend on the locale: "B.so" sorts before
// "a.so" because 0x42 < 0x61, and a prefix sorts before any longer name.
bool PluginRegistry::Utf16Less::operator()(const QString &a, const QString &b) const
{
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.utf16());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.utf16());
    return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}

PluginRegistry::PluginRegistry() = default;

PluginRegistry::~PluginRegistry()
{
    UnloadAll();
}

QString PluginRegistry::pluginDir()
{
    return QDir(Folders::programDir()).filePath(QStringLiteral("Interfaces"));
}

QString PluginRegistry::interfacesIniPath()
{
    return QDir(Folders::dataDir()).filePath(QStringLiteral("Interfaces/interfaces.ini"));
}

void PluginRegistry::LoadPlugins()
{
    const QDir dir(pluginDir());
    QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::NoDotAndDotDot);
    // Sorting by the map's own order makes loading follow registry order, so a throw leaves
    // exactly the names before the bad file loaded.
    std::sort(files.begin(), files.end(), Utf16Less());
    for (const QString &fileName : files) {
        // A name already registered is skipped, so calling LoadPlugins again loads only files
        // added since.
        if (m_packages.count(fileName)) continue;
        const QString path = QFileInfo(dir.filePath(fileName)).absoluteFilePath();
        m_packages.emplace(fileName, PluginPackage::load(path, fileName));
    }
}

std::unique_ptr<CommHandle> PluginRegistry::CreateInterfaceFor(const QString &name) const
{
    const auto it = m_packages.find(name);
    if (it == m_packages.end()) return nullptr;
    return it->second->createInterface();
}

// The section of interfaces.ini that holds a plug-in's defaults: its description, or its file
// name when the description is no section name (empty, or with a line break).
static QString iniSection(const PluginPackage &package)
{
    QString section = package.description();
    section.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // For example, "USB\nSerial" becomes "USB Serial". A description made only of spaces falls
    // back to the file name.
    return section.trimmed().isEmpty() ? package.fileName() : section;
}

bool PluginRegistry::ApplyDefaultConfigs(const QString &dll, InterfaceConfigs &configs,
                                         CommHandle *comm) const
{
    const auto it = m_packages.find(dll);
    if (it == m_packages.end()) return false;
    InterfaceConfigs defaults = it->second->defaultConfigs();
    IniFile ini;
    // An unreadable file reads as empty: the plug-in's defaults stand.
    if (ini.load(interfacesIniPath())) defaults.LoadFromIni(ini, iniSection(*it->second), iniKey);
    // Assigned only after the look-up succeeded, so on false `configs` keeps its old value.
    configs = std::move(defaults);
    if (comm) comm->setConfigs(configs);
    return true;
}

void PluginRegistry::SaveDefaultConfigs(const QString &dll, const InterfaceConfigs &configs) const
{
    const auto it = m_packages.find(dll);
    if (it == m_packages.end()) return;
    const QString path = interfacesIniPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini;
    QString error;
    // The existing file is loaded first so other sections survive the save; a failed load throws
    // before anything is written.
    if (!ini.load(path, &error)) throw UserError(error);
    configs.SaveToIni(ini, iniSection(*it->second), iniKey);
    if (!ini.save(path, &error)) throw UserError(error);
}

void PluginRegistry::UnloadAll()
{
    // Erasing from the front one entry at a time drops the registry's references in registry
    // order.
    while (!m_packages.empty())
        m_packages.erase(m_packages.begin());
}

QStringList PluginRegistry::names() const
{
    QStringList list;
    for (const auto &entry : m_packages)
        list << entry.first;
    return list;
}

std::shared_ptr<PluginPackage> PluginRegistry::package(const QString &name) const
{
    const auto it = m_packages.find(name);
    return it == m_packages.end() ? nullptr : it->second;
}
