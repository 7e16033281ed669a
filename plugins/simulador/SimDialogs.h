#pragma once
#include "SimConfig.h"

#include <cstdint>

class QWidget;

// The simulator's own dialogs; both need the host's QApplication and return false without one.
namespace SimDialogs
{
// "SimuladorConfig": edits the four settings (fields named after their keys).
bool editConfig(QWidget *parent, SimConfig &config);
// "SimuladorEndereco": an address from 1 to 247 (spin box "endereco").
bool askAddress(QWidget *parent, int32_t *address);
} // namespace SimDialogs
