/*
 * Holds devices as raw pointers in insertion order. Add appends, lookups compare pointers by
 * identity, Remove and Replace only edit the vector, and the destructor deletes whatever is left.
 */
#include "ListaEquips.h"

#include "Equipamento.h"

#include <algorithm>

ListaEquips::~ListaEquips()
{
    // The list does not refuse a device added twice; it is still destroyed once.
    std::sort(devices.begin(), devices.end());
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    for (Equipamento *e : devices)
        delete e;
}

void ListaEquips::Add(Equipamento *device)
{
    devices.push_back(device);
}

int ListaEquips::IndexOf(const Equipamento *device) const
{
    const auto it = std::find(devices.begin(), devices.end(), device);
    // Returns -1 when the device is absent, otherwise its position.
    return it == devices.end() ? -1 : static_cast<int>(it - devices.begin());
}

void ListaEquips::Remove(Equipamento *device)
{
    const auto it = std::find(devices.begin(), devices.end(), device);
    if (it != devices.end()) devices.erase(it);
}

void ListaEquips::Replace(Equipamento *oldDevice, Equipamento *newDevice)
{
    const auto it = std::find(devices.begin(), devices.end(), oldDevice);
    if (it != devices.end()) *it = newDevice;
}
