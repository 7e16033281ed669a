/*
 * Tavix interface plug-in ABI, version 1.
 *
 * An interface plug-in is a shared library in the program's "Interfaces" folder
 * (Interfaces/<name>.so). The host loads it by absolute path and looks up the
 * exports below by name; the file name is the key a project stores for a network.
 *
 * Rules for both sides:
 *  - Only the C types of this header cross it. No exception may leave a plug-in
 *    function, and the host's callback never throws into the plug-in.
 *  - Thread tags: [main] means the host calls it on its main (GUI) thread only;
 *    [thread-safe] means the host may call it from several threads at once;
 *    [one thread at a time] means any thread, but never two calls at once on the
 *    same CommInterface.
 *  - Memory in a TavixConfigs is handled with the C library's malloc/realloc/free
 *    by both sides (they share one C library in one process).
 *  - Texts are UTF-8. Fixed-size text fields are NUL-terminated inside their array;
 *    the host never reads past the array.
 *  - Device addresses are 32-bit; -1 is reserved (it ends a search).
 *  - Date-times are doubles of days since 30/12/1899 00:00 in local time, the
 *    fraction being the time of day.
 *  - A plug-in built with Qt 6 (no newer minor version than the host's) may use the
 *    host's QApplication and treat the `parent` handles as QWidget*.
 */
#ifndef TAVIX_PLUGIN_H
#define TAVIX_PLUGIN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the exports visible when a plug-in hides its other symbols
   (-fvisibility=hidden is recommended, so two plug-ins never share a symbol). */
#if defined(__GNUC__) || defined(__clang__)
#define TAVIX_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define TAVIX_PLUGIN_EXPORT
#endif

/* The ABI version this header describes (see _GetAbiVersion). */
#define TAVIX_PLUGIN_ABI_VERSION 1u

/*
 * A network's interface configuration: opaque bytes that only the plug-in
 * understands; the host stores them as hexadecimal text and hands them back.
 *  - data: malloc'ed, NULL when empty; size: number of bytes, >= 0, 0 when empty.
 *  - Host and plug-in allocate, grow and free data with malloc/realloc/free.
 *  - The record handed to SetConfigs and _ShowConfigDialog stays owned by the host.
 *  - _GetDefaultConfigs returns a malloc'ed record (and malloc'ed data) that the
 *    host takes over and frees with free().
 */
typedef struct TavixConfigs {
    uint8_t *data;
    int32_t size;
} TavixConfigs;

/*
 * A device's identification, filled by GetEquipInfo. The host passes it zeroed
 * and owns it; the plug-in only writes into it during the call.
 */
typedef struct EQUIPINFO {
    uint32_t id_equip;  /* model id */
    uint16_t v_dados;   /* data version of the model */
    uint16_t reservado; /* zero */
    char nome[64];      /* device name, UTF-8, NUL-terminated within the array */
    char firmware[32];  /* firmware text, UTF-8, NUL-terminated within the array */
    char local[64];     /* location, UTF-8, NUL-terminated within the array */
    uint32_t tam_bloco; /* size of the device's data block in bytes (the host refuses > 16 MiB) */
} EQUIPINFO;

/*
 * Receives each address a search finds (repeats allowed), then -1 once at the end.
 * The plug-in may call it from any of its own threads, never from inside
 * StartSearch or StopSearch, and never after StopSearch has returned. `context` is
 * the pointer the host gave StartSearch. The host's function returns at once (it
 * only queues the address), so the plug-in may call it while holding its locks.
 */
typedef void (*SearchCallback)(void *context, int32_t address);

typedef struct CommInterface CommInterface;

/*
 * The operations of one interface object, in this order. Each takes the object
 * that _CreateInterface returned. Operations that return bool report failure as
 * false; the host then shows its own text (only Connect's errorText is shown).
 */
typedef struct CommInterfaceOps {
    /* [main] Frees the object. Joins every thread the plug-in started for it first,
       so no callback follows. The host disconnects before calling it. */
    void (*Destroy)(CommInterface *);

    /* [main] Applies a configuration. The record stays the host's: the plug-in
       copies what it needs before returning. NULL means the plug-in's defaults. */
    void (*SetConfigs)(CommInterface *, const TavixConfigs *);

    /* [main] Opens the network. true: connected (also when it already was);
       false: errorText holds the reason, UTF-8, for the user. */
    bool (*Connect)(CommInterface *);

    /* [main] Closes the network; stops a running search first. Harmless when not connected. */
    void (*Disconnect)(CommInterface *);

    /* [thread-safe] Asks device `addr` for its identification and fills `info`
       (zeroed by the host). false: no answer. Identification workers call it
       from several threads at once. */
    bool (*GetEquipInfo)(CommInterface *, int32_t addr, EQUIPINFO *info);

    /* [one thread at a time] Reads `count` bytes of the device's data block from
       `offset` into `dest` (host-owned, at least `count` bytes).
       count <= GetMaxBlockSize. true: all bytes stored. */
    bool (*ReadBlock)(CommInterface *, int32_t addr, uint32_t offset, uint32_t count, uint8_t *dest);

    /* [one thread at a time] Writes `count` bytes from `src` (host-owned) into the
       device's block at `offset`. count <= GetMaxBlockSize. true: written. */
    bool (*WriteBlock)(CommInterface *, int32_t addr, uint32_t offset, const uint8_t *src, uint32_t count);

    /* [one thread at a time] Restarts the device. true: done. */
    bool (*ResetEquip)(CommInterface *, int32_t addr);

    /* [one thread at a time] Reads the device's clock into *dateTime (host-owned). */
    bool (*GetDateTime)(CommInterface *, int32_t addr, double *dateTime);

    /* [one thread at a time] Sets the device's clock. true: done. */
    bool (*SetDateTime)(CommInterface *, int32_t addr, double dateTime);

    /* [thread-safe] The connection state (the host asks while a run goes on). */
    bool (*IsConnected)(CommInterface *);

    /* [main] Starts searching the network; returns at once. true: started, and
       `callback(context, address)` follows for each address found, then -1.
       false: not started (errorText may say why); no callback follows.
       `context` stays valid until StopSearch, Disconnect or Destroy returns. */
    bool (*StartSearch)(CommInterface *, SearchCallback callback, void *context);

    /* [main] Stops a search and joins its thread: no callback after it returns,
       not even -1. Harmless when no search runs. */
    void (*StopSearch)(CommInterface *);

    /* [one thread at a time] The largest `count` one ReadBlock/WriteBlock accepts.
       0 makes the host fail the transfer. */
    uint32_t (*GetMaxBlockSize)(CommInterface *);
} CommInterfaceOps;

/*
 * An interface object. The plug-in allocates it (usually as the first member of
 * its own structure) and frees it in Destroy.
 *  - ops: the plug-in's operation table; it must stay valid while the object lives, and
 *    every entry must be set (the host destroys and refuses an object with a NULL entry).
 *  - reservado: never read by the host.
 *  - errorText: UTF-8, NUL-terminated within the array; the reason of the last
 *    failed Connect (or StartSearch). Written on the main thread only.
 */
struct CommInterface {
    const CommInterfaceOps *ops;
    uint32_t reservado;
    char errorText[256];
};

/*
 * Exports, looked up by name. All are [main].
 * The host refuses a plug-in that lacks _CreateInterface, _GetDefaultConfigs or
 * _ShowConfigDialog, or whose _GetAbiVersion returns anything but 1. The others are
 * looked up when used.
 * While any CommInterface, returned text or function pointer of a plug-in lives,
 * the host keeps the library loaded.
 */

/* A new interface object, owned by the host until it calls ops->Destroy.
   NULL: none could be made. */
TAVIX_PLUGIN_EXPORT CommInterface *_CreateInterface(void);

/* A new configuration record of the plug-in's defaults (record and data malloc'ed);
   the host takes it over and frees both with free(). */
TAVIX_PLUGIN_EXPORT TavixConfigs *_GetDefaultConfigs(void);

/* The interface's name for the user, UTF-8, owned by the plug-in and valid while
   it is loaded. Also names the section of the host's defaults file. NULL reads as "". */
TAVIX_PLUGIN_EXPORT const char *_GetInterfaceDescription(void);

/* Lets the user edit `configs` (host-owned) in a modal dialog over `parent`
   (an opaque handle of the host's main window; may be NULL). true: accepted, and
   the record was edited in place (data may have been realloc'ed or freed and
   replaced); false: cancelled, the record is unchanged. */
TAVIX_PLUGIN_EXPORT bool _ShowConfigDialog(void *parent, TavixConfigs *configs);

/* Asks the user for a device address in a modal dialog over `parent`. true: the
   address was stored in *address (host-owned; not pre-filled); false: cancelled. */
TAVIX_PLUGIN_EXPORT bool _ShowAddressDialog(void *parent, int32_t *address);

/* The address as the user sees it, UTF-8, owned by the plug-in and valid until the
   next call; the host copies it at once. NULL reads as "". */
TAVIX_PLUGIN_EXPORT const char *_FormatAddress(int32_t address);

/* Optional: the ABI version the plug-in was built for. Absent means 1. */
TAVIX_PLUGIN_EXPORT uint32_t _GetAbiVersion(void);

/* The layouts both sides rely on, checked wherever this header is compiled (C11 or C++). */
#ifdef __cplusplus
#define TAVIX_PLUGIN_LAYOUT(cond, what) static_assert(cond, what)
#else
#define TAVIX_PLUGIN_LAYOUT(cond, what) _Static_assert(cond, what)
#endif
TAVIX_PLUGIN_LAYOUT(sizeof(EQUIPINFO) == 172, "EQUIPINFO is 172 bytes");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, id_equip) == 0, "EQUIPINFO.id_equip at 0");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, v_dados) == 4, "EQUIPINFO.v_dados at 4");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, reservado) == 6, "EQUIPINFO.reservado at 6");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, nome) == 8, "EQUIPINFO.nome at 8");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, firmware) == 72, "EQUIPINFO.firmware at 72");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, local) == 104, "EQUIPINFO.local at 104");
TAVIX_PLUGIN_LAYOUT(offsetof(EQUIPINFO, tam_bloco) == 168, "EQUIPINFO.tam_bloco at 168");
TAVIX_PLUGIN_LAYOUT(offsetof(TavixConfigs, data) == 0, "TavixConfigs.data first");
TAVIX_PLUGIN_LAYOUT(offsetof(TavixConfigs, size) == sizeof(void *), "TavixConfigs.size after data");
TAVIX_PLUGIN_LAYOUT(sizeof(TavixConfigs) == 2 * sizeof(void *), "TavixConfigs is two words");
TAVIX_PLUGIN_LAYOUT(sizeof(CommInterfaceOps) == 14 * sizeof(void (*)(void)), "14 operations, no padding");
TAVIX_PLUGIN_LAYOUT(offsetof(CommInterfaceOps, Destroy) == 0, "Destroy first");
TAVIX_PLUGIN_LAYOUT(offsetof(CommInterfaceOps, GetMaxBlockSize) == 13 * sizeof(void (*)(void)),
                    "GetMaxBlockSize last");
TAVIX_PLUGIN_LAYOUT(offsetof(CommInterface, ops) == 0, "CommInterface.ops first");
TAVIX_PLUGIN_LAYOUT(offsetof(CommInterface, reservado) == sizeof(void *),
                    "CommInterface.reservado after ops");
TAVIX_PLUGIN_LAYOUT(offsetof(CommInterface, errorText) == sizeof(void *) + 4, "CommInterface.errorText");
TAVIX_PLUGIN_LAYOUT(sizeof(((CommInterface *)0)->errorText) == 256, "CommInterface.errorText is 256 bytes");
#undef TAVIX_PLUGIN_LAYOUT

#ifdef __cplusplus
}
#endif

#endif /* TAVIX_PLUGIN_H */
