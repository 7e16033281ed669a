#include "PluginPackage.h"

#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "common/UserError.h"

#include <QFile>

#include <dlfcn.h>

namespace
{
QString quoted(const QString &fileName)
{
    return QStringLiteral("'") + fileName + QStringLiteral("'");
}

template <class Fn> Fn resolve(QLibrary &library, const char *name)
{
    return reinterpret_cast<Fn>(library.resolve(name));
}
} // namespace

PluginPackage::PluginPackage(Private, const QString &absolutePath, const QString &fileName)
    : m_library(absolutePath), m_path(absolutePath), m_fileName(fileName)
{
}

PluginPackage::~PluginPackage()
{
    if (m_library.isLoaded()) m_library.unload();
    if (m_pin) dlclose(m_pin);
}

std::shared_ptr<PluginPackage> PluginPackage::load(const QString &absolutePath, const QString &fileName)
{
    auto package = std::make_shared<PluginPackage>(Private{}, absolutePath, fileName);
    QLibrary &library = package->m_library;
    // Every symbol bound now: a library that needs a missing one is refused here instead of
    // ending the program at its first call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) throw UserError(QStringLiteral("Erro ao ler arquivo ") + quoted(fileName));
    // QLibrary (Qt 6.4) unmaps the library when any other QLibrary of the same file unloads,
    // whatever this one still holds: keep a reference of our own while the package lives.
    package->m_pin = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_LAZY | RTLD_NOLOAD);

    // On a throw below, the package (and so the library) is released before the message travels.
    package->m_createInterface = resolve<CreateInterfaceFn>(library, "_CreateInterface");
    if (!package->m_createInterface)
        throw UserError(QStringLiteral("Função CreateInterface não encontrada em ") + quoted(fileName));
    package->m_getDefaultConfigs = resolve<GetDefaultConfigsFn>(library, "_GetDefaultConfigs");
    if (!package->m_getDefaultConfigs)
        throw UserError(QStringLiteral("Função GetDefaultConfigs não encontrada em ") + quoted(fileName));
    package->m_showConfigDialog = resolve<ShowConfigDialogFn>(library, "_ShowConfigDialog");
    if (!package->m_showConfigDialog)
        throw UserError(QStringLiteral("Função ShowConfigDialog não encontrada em ") + quoted(fileName));
    // A plug-in built for another ABI would be called with the wrong layouts: refuse it.
    if (auto abiVersion = resolve<GetAbiVersionFn>(library, "_GetAbiVersion")) {
        const uint32_t version = abiVersion();
        if (version != TAVIX_PLUGIN_ABI_VERSION)
            throw UserError(QStringLiteral("Versão %1 da interface não suportada em ").arg(version) +
                            quoted(fileName));
    }
    package->m_getDescription = resolve<GetDescriptionFn>(library, "_GetInterfaceDescription");
    package->m_showAddressDialog = resolve<ShowAddressDialogFn>(library, "_ShowAddressDialog");
    package->m_formatAddress = resolve<FormatAddressFn>(library, "_FormatAddress");
    return package;
}

namespace
{
bool isComplete(const CommInterfaceOps &o)
{
    return o.Destroy && o.SetConfigs && o.Connect && o.Disconnect && o.GetEquipInfo && o.ReadBlock &&
           o.WriteBlock && o.ResetEquip && o.GetDateTime && o.SetDateTime && o.IsConnected && o.StartSearch &&
           o.StopSearch && o.GetMaxBlockSize;
}
} // namespace

std::unique_ptr<CommHandle> PluginPackage::createInterface()
{
    CommInterface *object = m_createInterface();
    if (!object) return nullptr;
    if (!object->ops) // nothing can be called on it, not even Destroy
        return nullptr;
    // A missing operation would be a call through NULL later, in the middle of a run.
    if (!isComplete(*object->ops)) {
        if (object->ops->Destroy) object->ops->Destroy(object);
        return nullptr;
    }
    return std::make_unique<CommHandle>(shared_from_this(), object);
}

InterfaceConfigs PluginPackage::defaultConfigs() const
{
    return InterfaceConfigs::adopt(m_getDefaultConfigs());
}

QString PluginPackage::description() const
{
    if (!m_getDescription) return {};
    const char *text = m_getDescription();
    return text ? QString::fromUtf8(text) : QString();
}

bool PluginPackage::showConfigDialog(void *parent, InterfaceConfigs &configs) const
{
    if (!m_showConfigDialog) return false;
    const bool accepted = m_showConfigDialog(parent, configs.record());
    configs.normalize();
    return accepted;
}

bool PluginPackage::showAddressDialog(void *parent, int32_t *address) const
{
    return m_showAddressDialog && m_showAddressDialog(parent, address);
}

QString PluginPackage::formatAddress(int32_t address) const
{
    if (!m_formatAddress) return QString::number(address);
    const char *text = m_formatAddress(address);
    return text ? QString::fromUtf8(text) : QString();
}
