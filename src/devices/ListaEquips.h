#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class Equipamento;

// Ordered list of devices: a network's devices, or the working set of one operation run.
// Destroying the list destroys the devices still in it; Remove, Replace and Clear never
// destroy one, so a list that only borrows devices is emptied before it goes.
class ListaEquips
{
public:
    ListaEquips() = default;
    ~ListaEquips();
    ListaEquips(const ListaEquips &) = delete;
    ListaEquips &operator=(const ListaEquips &) = delete;

    void Add(Equipamento *device);
    void Add(std::unique_ptr<Equipamento> device) { Add(device.release()); }
    // The first occurrence, by identity; later devices move up.
    void Remove(Equipamento *device);
    // newDevice takes oldDevice's place (first occurrence); nothing when oldDevice is absent.
    void Replace(Equipamento *oldDevice, Equipamento *newDevice);
    void Clear() { devices.clear(); }
    uint32_t Count() const { return static_cast<uint32_t>(devices.size()); }
    // Raises std::out_of_range at or beyond Count().
    Equipamento *At(uint32_t index) const { return devices.at(index); }
    int IndexOf(const Equipamento *device) const;

private:
    std::vector<Equipamento *> devices;
};
