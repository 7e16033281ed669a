#pragma once
#include "comm/CommHandle.h"
#include "comm/InterfaceConfigs.h"
#include "devices/ListaEquips.h"

#include <QString>
#include <memory>

// One network of the project: its plug-in, interface configuration and devices.
class Rede
{
public:
    Rede();
    // Disconnects and destroys the interface first, then the devices.
    ~Rede();
    Rede(const Rede &) = delete;
    Rede &operator=(const Rede &) = delete;

    QString desc; // interface description given by the plug-in
    QString nome; // name typed by the user
    QString dll;  // registry key of the plug-in
    ListaEquips equips;
    std::unique_ptr<CommHandle> comm; // null only in tools and tests
    InterfaceConfigs configs;
};
