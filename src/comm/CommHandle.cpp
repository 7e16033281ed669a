/*
 * Wraps one plug-in interface object and reaches it through its ops function table. It owns a
 * shared hold on the plug-in package, a search hand-over that passes search results to a receiver,
 * and an identification pool. Most methods forward one call to the table and return its result. A
 * search begins the hand-over before StartSearch and ends it after the plug-in stops. Disconnect
 * and the destructor both deal with the pool before touching the link.
 */
#include "CommHandle.h"

#include "comm/InterfaceConfigs.h"
#include "comm/PluginPackage.h"

#include <QDebug>

#include <cstring>
#include <exception>

CommHandle::CommHandle(std::shared_ptr<PluginPackage> package, CommInterface *object)
    : m_package(std::move(package)), m_object(object), m_search(std::make_unique<SearchHandOver>()),
      m_identificacao(std::make_unique<IdentificacaoPool>(*this))
{
}

CommHandle::~CommHandle()
{
    // No identification may run while the interface goes away.
    m_identificacao.reset();
    // A plug-in that throws anyway must not take the program down from a destructor.
    try {
        // Here each entry is checked before the call, and only the ones present are called.
        if (m_object->ops->StopSearch) m_object->ops->StopSearch(m_object);
        if (m_object->ops->IsConnected && m_object->ops->IsConnected(m_object) && m_object->ops->Disconnect)
            m_object->ops->Disconnect(m_object);
        if (m_object->ops->Destroy) m_object->ops->Destroy(m_object);
    } catch (const std::exception &e) {
        qWarning().noquote()
            << QStringLiteral("Erro ao liberar a interface: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Erro ao liberar a interface.");
    }
    // m_search goes next (no callback can reach it any more), the package last.
}

void CommHandle::setConfigs(const InterfaceConfigs &configs)
{
    m_object->ops->SetConfigs(m_object, configs.record());
}

bool CommHandle::connect()
{
    return m_object->ops->Connect(m_object);
}

void CommHandle::disconnect()
{
    // The pool's aguardar runs before Disconnect, so no identification is still using the link as
    // it goes down.
    m_identificacao->aguardar();
    m_object->ops->Disconnect(m_object); // stops a search too
    m_search->end();
}

QString CommHandle::errorText() const
{
    return fieldText(m_object->errorText);
}

bool CommHandle::getEquipInfo(int32_t address, EQUIPINFO &info)
{
    // The record is zeroed first, so any field the plug-in leaves alone reads as zero.
    std::memset(&info, 0, sizeof info);
    return m_object->ops->GetEquipInfo(m_object, address, &info);
}

bool CommHandle::readBlock(int32_t address, uint32_t offset, uint32_t count, uint8_t *dest)
{
    return m_object->ops->ReadBlock(m_object, address, offset, count, dest);
}

bool CommHandle::writeBlock(int32_t address, uint32_t offset, const uint8_t *src, uint32_t count)
{
    return m_object->ops->WriteBlock(m_object, address, offset, src, count);
}

bool CommHandle::resetEquip(int32_t address)
{
    return m_object->ops->ResetEquip(m_object, address);
}

bool CommHandle::getDateTime(int32_t address, double *dateTime)
{
    return m_object->ops->GetDateTime(m_object, address, dateTime);
}

bool CommHandle::setDateTime(int32_t address, double dateTime)
{
    return m_object->ops->SetDateTime(m_object, address, dateTime);
}

bool CommHandle::isConnected()
{
    return m_object->ops->IsConnected(m_object);
}

uint32_t CommHandle::getMaxBlockSize()
{
    return m_object->ops->GetMaxBlockSize(m_object);
}

bool CommHandle::startSearch(QObject *receiver, SearchHandOver::Handler handler)
{
    m_search->begin(receiver, std::move(handler));
    // The hand-over is armed before StartSearch, so a result the plug-in sends at once already
    // finds its receiver. The plug-in gets the hand-over's static function with the hand-over
    // itself as context.
    return m_object->ops->StartSearch(m_object, SearchHandOver::function(), m_search.get());
}

void CommHandle::stopSearch()
{
    m_object->ops->StopSearch(m_object);
    // As with a plug-in calling on the main thread: nothing reaches the receiver after the stop.
    m_search->end();
}

QString CommHandle::fieldText(const char *field, size_t capacity)
{
    // Takes the bytes up to the first NUL, or all of them when there is none, and decodes them as
    // UTF-8. With capacity 8, "abc" followed by NULs gives 3 characters; 8 bytes without a NUL
    // give all 8.
    const void *end = std::memchr(field, 0, capacity);
    const size_t length = end ? static_cast<size_t>(static_cast<const char *>(end) - field) : capacity;
    return QString::fromUtf8(field, static_cast<qsizetype>(length));
}
