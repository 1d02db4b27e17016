/* The one entry point of the instrument-link library libtachlink.so, shared
 * by the library and every program that calls it (the editor, the launcher).
 * Plain C so that a host written in anything can call it.
 *
 * Callers load the library by absolute path from their own folder and look
 * up "ShowTheForm" by name. */
#ifndef TACHLINK_H
#define TACHLINK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The file name handed back by ShowTheForm, in a buffer the caller owns.
 *
 * On return `buffer` holds the full path (UTF-8, zero-terminated) of the file
 * received during the call, or "" when nothing was received. `length` is the
 * byte length of that path without the zero. When the path does not fit
 * (length >= capacity) the buffer holds "" rather than a cut path, and the
 * caller can retry with a buffer of length + 1 bytes; nothing is ever written
 * beyond `capacity` bytes. */
typedef struct TachlinkFileName {
    char* buffer;    /* caller-owned, may be NULL when capacity is 0 */
    size_t capacity; /* bytes in buffer, the terminating zero included */
    size_t length;   /* out: bytes of the full path */
} TachlinkFileName;

/* The flag of a received file that is incomplete. */
#define TACHLINK_RECEIVE_INTERRUPTED 2

/* A buffer of this size holds any path the system can open. */
#define TACHLINK_PATH_CAPACITY 4096

/* Shows the download window modally and returns when it is closed.
 *
 * application: the caller's QApplication, or NULL for a host without one (the
 *              library then makes its own for the call).
 * fileName:    receives the file name received during this call (may be NULL).
 * flag:        receives 1 after a normal close of the window (may be NULL);
 *              TACHLINK_RECEIVE_INTERRUPTED when the file handed back was
 *              received only in part (the link was cut or stopped before the
 *              instrument's end marker, or a write failed).
 *
 * Never lets an exception out; a failure inside the window is reported in a
 * message box and the results are stored all the same. */
void ShowTheForm(void* application, TachlinkFileName* fileName, unsigned char* flag);

typedef void (*ShowTheFormFunction)(void* application, TachlinkFileName* fileName,
                                    unsigned char* flag);

#ifdef __cplusplus
}
#endif

#endif
