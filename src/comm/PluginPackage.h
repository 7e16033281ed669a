#pragma once
#include "comm/tavix_plugin.h"

#include <QLibrary>
#include <QString>

#include <cstdint>
#include <memory>

class CommHandle;
class InterfaceConfigs;

// One loaded interface plug-in library and its exports. Shared: every CommHandle made from it
// holds a reference, so the library stays mapped while anything from it lives.
class PluginPackage : public std::enable_shared_from_this<PluginPackage>
{
public:
    // Loads `absolutePath` and checks its exports; throws UserError with the user's message
    // (naming `fileName`) when it cannot be used. [main]
    static std::shared_ptr<PluginPackage> load(const QString &absolutePath, const QString &fileName);
    ~PluginPackage(); // unloads the library

    PluginPackage(const PluginPackage &) = delete;
    PluginPackage &operator=(const PluginPackage &) = delete;

    const QString &fileName() const { return m_fileName; }
    const QString &path() const { return m_path; }

    // New interface object, or null when the plug-in made none.
    std::unique_ptr<CommHandle> createInterface();
    InterfaceConfigs defaultConfigs() const;

    bool hasDescription() const { return m_getDescription != nullptr; }
    QString description() const; // empty without the export
    // False also when the export is missing. `parent` is the main window (a QWidget*), or null.
    bool showConfigDialog(void *parent, InterfaceConfigs &configs) const;
    bool hasAddressDialog() const { return m_showAddressDialog != nullptr; }
    bool showAddressDialog(void *parent, int32_t *address) const;
    bool hasFormatAddress() const { return m_formatAddress != nullptr; }
    // Decimal when the plug-in has no _FormatAddress.
    QString formatAddress(int32_t address) const;

private:
    struct Private {
    };

public:
    PluginPackage(Private, const QString &absolutePath, const QString &fileName);

private:
    using CreateInterfaceFn = CommInterface *(*)();
    using GetDefaultConfigsFn = TavixConfigs *(*)();
    using GetDescriptionFn = const char *(*)();
    using ShowConfigDialogFn = bool (*)(void *, TavixConfigs *);
    using ShowAddressDialogFn = bool (*)(void *, int32_t *);
    using FormatAddressFn = const char *(*)(int32_t);
    using GetAbiVersionFn = uint32_t (*)();

    QLibrary m_library;
    void *m_pin = nullptr; // our own reference to the loaded library
    QString m_path;
    QString m_fileName;
    CreateInterfaceFn m_createInterface = nullptr;
    GetDefaultConfigsFn m_getDefaultConfigs = nullptr;
    GetDescriptionFn m_getDescription = nullptr;
    ShowConfigDialogFn m_showConfigDialog = nullptr;
    ShowAddressDialogFn m_showAddressDialog = nullptr;
    FormatAddressFn m_formatAddress = nullptr;
};
