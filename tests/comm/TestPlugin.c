/* A minimal interface plug-in in plain C, built in variants that lack one export each,
   so the registry's checks and the library lifetime can be tested. */
#include "comm/tavix_plugin.h"

#include <stdlib.h>
#include <string.h>

/* Not static: the variant without _CreateInterface still builds it. */
extern const CommInterfaceOps tst_ops;

#ifndef TEST_DESCRIPTION
#define TEST_DESCRIPTION "Teste"
#endif

typedef void (*TestLogFn)(const char *event);
static TestLogFn logFn;

#ifdef __cplusplus
#define TST_C_LINKAGE extern "C"
#else
#define TST_C_LINKAGE
#endif
TST_C_LINKAGE TAVIX_PLUGIN_EXPORT void tst_SetLog(TestLogFn fn);
void tst_SetLog(TestLogFn fn)
{
    logFn = fn;
}

static void note(const char *event)
{
    if (logFn) logFn(event);
}

typedef struct TestInterface {
    CommInterface base;
    bool connected;
    uint8_t configs[16];
    int32_t configSize;
} TestInterface;

static void opDestroy(CommInterface *object)
{
    note("Destroy");
    free(object);
#ifdef THROW_ON_DESTROY
    throw 42; /* compiled as C++ only */
#endif
}

static void opSetConfigs(CommInterface *object, const TavixConfigs *configs)
{
    TestInterface *self = (TestInterface *)object;
    self->configSize = 0;
    if (configs && configs->data && configs->size > 0) {
        self->configSize = configs->size < 16 ? configs->size : 16;
        memcpy(self->configs, configs->data, (size_t)self->configSize);
    }
    note("SetConfigs");
}

#ifdef UNRESOLVED_SYMBOL
/* No library provides it: binding every symbol at load must refuse this file. */
extern int tst_no_such_function(void);
#endif

static bool opConnect(CommInterface *object)
{
#ifdef UNRESOLVED_SYMBOL
    if (tst_no_such_function()) return false;
#endif
    ((TestInterface *)object)->connected = true;
    note("Connect");
    return true;
}

static void opDisconnect(CommInterface *object)
{
    ((TestInterface *)object)->connected = false;
    note("Disconnect");
}

static bool opGetEquipInfo(CommInterface *object, int32_t addr, EQUIPINFO *info)
{
    (void)object;
    (void)addr;
    /* Fills every byte of the text fields, without a terminator: the host must not read past them. */
    memset(info->nome, 'N', sizeof info->nome);
    memset(info->firmware, 'F', sizeof info->firmware);
    strcpy(info->local, "Sala");
    info->tam_bloco = 10;
    return true;
}

static bool opReadBlock(CommInterface *o, int32_t a, uint32_t off, uint32_t count, uint8_t *dest)
{
    (void)o, (void)a, (void)off, (void)count, (void)dest;
    return false;
}

static bool opWriteBlock(CommInterface *o, int32_t a, uint32_t off, const uint8_t *src, uint32_t count)
{
    (void)o, (void)a, (void)off, (void)src, (void)count;
    return false;
}

static bool opResetEquip(CommInterface *o, int32_t a)
{
    (void)o, (void)a;
    return false;
}

static bool opGetDateTime(CommInterface *o, int32_t a, double *dt)
{
    (void)o, (void)a, (void)dt;
    return false;
}

static bool opSetDateTime(CommInterface *o, int32_t a, double dt)
{
    (void)o, (void)a, (void)dt;
    return false;
}

static bool opIsConnected(CommInterface *object)
{
    return ((TestInterface *)object)->connected;
}

static bool opStartSearch(CommInterface *o, SearchCallback cb, void *ctx)
{
    (void)o, (void)cb, (void)ctx;
    return false;
}

static void opStopSearch(CommInterface *o)
{
    (void)o;
    note("StopSearch");
}

#ifdef INCOMPLETE_OPS
/* A table with a hole: the host must refuse the object rather than call through NULL. */
#define MAX_BLOCK_OP NULL
#else
static uint32_t opGetMaxBlockSize(CommInterface *o)
{
    (void)o;
    return 0;
}
#define MAX_BLOCK_OP opGetMaxBlockSize
#endif

const CommInterfaceOps tst_ops = {opDestroy,     opSetConfigs,  opConnect,    opDisconnect,  opGetEquipInfo,
                                  opReadBlock,   opWriteBlock,  opResetEquip, opGetDateTime, opSetDateTime,
                                  opIsConnected, opStartSearch, opStopSearch, MAX_BLOCK_OP};

#ifndef NO_CREATE
CommInterface *_CreateInterface(void)
{
    TestInterface *self = (TestInterface *)calloc(1, sizeof(TestInterface));
    if (!self) return NULL;
    self->base.ops = &tst_ops;
    return &self->base;
}
#endif

#ifndef NO_DEFAULTS
TavixConfigs *_GetDefaultConfigs(void)
{
    TavixConfigs *record = (TavixConfigs *)malloc(sizeof(TavixConfigs));
    record->data = (uint8_t *)malloc(3);
    record->data[0] = 0x01;
    record->data[1] = 0x02;
    record->data[2] = 0x03;
    record->size = 3;
    return record;
}
#endif

#ifndef NO_DIALOG
bool _ShowConfigDialog(void *parent, TavixConfigs *configs)
{
    (void)parent;
    /* Grows the host's record the way a real dialog may. */
    uint8_t *data = (uint8_t *)realloc(configs->data, 4);
    if (!data) return false;
    data[0] = 0xCA, data[1] = 0xFE, data[2] = 0xBA, data[3] = 0xBE;
    configs->data = data;
    configs->size = 4;
    return true;
}
#endif

#ifndef NO_DESCRIPTION
const char *_GetInterfaceDescription(void)
{
    return TEST_DESCRIPTION;
}
#endif

#ifdef ABI_VERSION
uint32_t _GetAbiVersion(void)
{
    return ABI_VERSION;
}
#endif
