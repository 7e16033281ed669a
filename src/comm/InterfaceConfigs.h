#pragma once
#include "comm/tavix_plugin.h"

#include <QByteArray>
#include <QString>

class IniFile;

// A network's opaque interface configuration; owns the TavixConfigs record handed to plug-ins.
class InterfaceConfigs
{
public:
    InterfaceConfigs();
    explicit InterfaceConfigs(const QByteArray &bytes);
    InterfaceConfigs(const InterfaceConfigs &other);
    InterfaceConfigs &operator=(const InterfaceConfigs &other);
    InterfaceConfigs(InterfaceConfigs &&other) noexcept;
    InterfaceConfigs &operator=(InterfaceConfigs &&other) noexcept;
    ~InterfaceConfigs();

    // Takes over a record a plug-in returned (record and data malloc'ed) and frees the record.
    // NULL or an inconsistent record gives an empty set.
    static InterfaceConfigs adopt(TavixConfigs *record);

    void Clear();
    // Two upper-case hex digits per byte; empty set -> empty text.
    QString ToHex() const;
    // Replaces the content: size = length / 2, pairs converted until the first one that is not
    // hexadecimal (either case); the bytes after it stay zero. Always succeeds.
    void FromHex(const QString &text);
    // Applies the value of section/key when it is not empty; false leaves the set as it was.
    bool LoadFromIni(const IniFile &ini, const QString &section, const QString &key);
    bool SaveToIni(IniFile &ini, const QString &section, const QString &key) const;

    QByteArray bytes() const;
    void setBytes(const QByteArray &bytes);
    int32_t size() const { return m_record.size; }
    bool isEmpty() const { return m_record.size == 0; }

    // The record itself, for SetConfigs and _ShowConfigDialog (which may realloc data).
    const TavixConfigs *record() const { return &m_record; }
    TavixConfigs *record() { return &m_record; }
    // Repairs what a plug-in may have left inconsistent (negative size, NULL data).
    void normalize();

    bool operator==(const InterfaceConfigs &other) const { return bytes() == other.bytes(); }

private:
    TavixConfigs m_record{nullptr, 0};
};
