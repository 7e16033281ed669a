#pragma once
// How a device lays itself out in Modbus registers; shared by the plug-in and the device simulator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ModbusProfile
{
// Input registers from the identification base.
constexpr int regIdEquip = 0; // two registers, high word first
constexpr int regVDados = 2;
constexpr int regFirmware = 3;  // 32 bytes
constexpr int regNome = 19;     // 64 bytes
constexpr int regLocal = 51;    // 64 bytes
constexpr int regTamBloco = 83; // two registers, high word first
constexpr int infoRegisters = 85;
constexpr int firmwareBytes = 32;
constexpr int nomeBytes = 64;
constexpr int localBytes = 64;

// Holding registers: a command register, the clock and the data block, each from its own base.
constexpr uint16_t comandoReset = 1;
constexpr int clockRegisters = 6; // year, month, day, hour, minute, second

constexpr uint16_t defaultBaseInfo = 0x0000;
constexpr uint16_t defaultBaseDados = 0x1000;
constexpr uint16_t defaultBaseComando = 0x0F00;
constexpr uint16_t defaultBaseRelogio = 0x0F10;

// Largest piece of one block call: what one write-multiple request carries (123 registers).
constexpr uint32_t maxPieceRegisters = 123;
constexpr uint32_t maxPieceBytes = maxPieceRegisters * 2;

constexpr int minUnit = 1;
constexpr int maxUnit = 247;

// The largest block that fits in the register space above `base`.
constexpr uint32_t maxBlockBytes(uint16_t base)
{
    return (65536u - base) * 2u;
}

// Text in registers: two bytes per register, the first in the high half, NUL-padded.
inline void putText(uint16_t *regs, int bytes, const char *text, size_t length)
{
    for (int i = 0; i < bytes / 2; ++i)
        regs[i] = 0;
    const size_t n = length < size_t(bytes) ? length : size_t(bytes);
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        regs[i / 2] = uint16_t(regs[i / 2] | (i % 2 == 0 ? b << 8 : b));
    }
}

inline void getBytes(const uint16_t *regs, size_t firstByte, size_t count, uint8_t *dest)
{
    for (size_t i = 0; i < count; ++i) {
        const size_t at = firstByte + i;
        const uint16_t r = regs[at / 2];
        dest[i] = at % 2 == 0 ? uint8_t(r >> 8) : uint8_t(r & 0xFF);
    }
}
} // namespace ModbusProfile
