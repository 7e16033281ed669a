// The test plug-in built as C++ (THROW_ON_DESTROY set by the build): its Destroy throws, and the
// host must survive it.
#include "TestPlugin.c"
