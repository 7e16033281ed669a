#include "Rede.h"

Rede::Rede() = default;

Rede::~Rede()
{
    // The interface goes while its plug-in is still loaded and before the devices it may refer to.
    if (comm && comm->isConnected()) comm->disconnect();
    comm.reset();
    configs.Clear();
}
