#pragma once
#include "ModbusConfig.h"

#include <cstdint>

class QWidget;

// The plug-in's modal dialogs; false when cancelled or when there is no widget application.
namespace ModbusDialogs
{
bool editConfig(QWidget *parent, ModbusConfig &config);
bool askAddress(QWidget *parent, int32_t *address);
} // namespace ModbusDialogs
