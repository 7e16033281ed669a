#pragma once
#include "common/Guard.h"

#include <utility>

// A slot body that runs through the guard: connect(botao, &QPushButton::clicked, this, guardado(...)).
template <class F> auto guardado(F f)
{
    return [f = std::move(f)]() { Guard::run(f); };
}
