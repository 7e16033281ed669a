#pragma once
#include "ModbusConfig.h"

#include <QString>

namespace ModbusErrors
{
// errno value of a host name that does not resolve (no errno of its own).
constexpr int hostNotFound = -2;

// The Portuguese reason of a failed connect, for errno `err` on the endpoint of `config`.
QString connectText(int err, const ModbusConfig &config);
} // namespace ModbusErrors
