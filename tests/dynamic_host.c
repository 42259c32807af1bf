/* A Windows host that knows sesmark.dll only by name, as a program built
 * with another compiler does: no header, no import library, every function
 * found with LoadLibraryA and GetProcAddress and called as __cdecl. It
 * records a short session, prints the recorded file and whether it is sound,
 * and reads the first card back. Exit 1 when a function is missing.
 *
 *   dynamic_host tool-directory */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

typedef void(__cdecl* VoidFn)(void);
typedef void(__cdecl* ReattachFn)(const char*);
typedef void(__cdecl* StoreFn)(unsigned int, unsigned int, const char*);
typedef int(__cdecl* ContextFn)(const char*, const char*);
typedef void(__cdecl* EndFn)(int);
typedef char*(__cdecl* TextFn)(void);
typedef int(__cdecl* HealthyFn)(char**);
typedef void(__cdecl* FreeFn)(void*);
typedef void*(__cdecl* OpenFn)(const char*);
typedef int(__cdecl* ReaderFn)(void*);
typedef void(__cdecl* CloseFn)(void*);

static HMODULE dll;

/* A function of the DLL by name, as a pointer of no particular type. */
typedef void (*AnyFn)(void);
static AnyFn need(const char* name) {
    FARPROC f = GetProcAddress(dll, name);
    if (f == NULL) {
        printf("missing %s\n", name);
        exit(1);
    }
    return (AnyFn)(void*)f;
}

int main(int argc, char** argv) {
    dll = LoadLibraryA("sesmark.dll");
    if (dll == NULL || argc < 2) {
        printf("no sesmark.dll\n");
        return 1;
    }
    ReattachFn reattach = (ReattachFn)need("sesmark_reattach");
    VoidFn newTrace = (VoidFn)need("sesmark_new_trace");
    StoreFn store = (StoreFn)need("sesmark_store");
    ContextFn context = (ContextFn)need("sesmark_store_contexte");
    EndFn endTrace = (EndFn)need("sesmark_end_trace");
    TextFn recordingFile = (TextFn)need("sesmark_recording_file");
    HealthyFn healthy = (HealthyFn)need("sesmark_recording_healthy");
    FreeFn release = (FreeFn)need("sesmark_free");
    OpenFn open = (OpenFn)need("sesmark_reader_open");
    ReaderFn next = (ReaderFn)need("sesmark_reader_next");
    ReaderFn kind = (ReaderFn)need("sesmark_entry_kind");
    CloseFn close = (CloseFn)need("sesmark_reader_close");

    reattach(argv[1]);
    newTrace();
    store(1, 7, "DEBUT");
    store(2, 11, "DEBUT");
    store(3, 50, "ZX9QW000012345678");
    store(2, 11, "FIN");
    context("ECU", "KX-40 engine unit");
    store(1, 7, "FIN");
    char* path = recordingFile();
    char* error = NULL;
    const int sound = healthy(&error);
    printf("recording %s\n", path != NULL ? path : "(none)");
    printf("sound %d%s%s\n", sound, error != NULL && *error ? ": " : "", error ? error : "");
    release(error);
    endTrace(1);

    void* reader = open(path);
    int entries = 0, cards = 0;
    while (next(reader) == 1) {
        ++entries;
        if (kind(reader) == 3)
            ++cards;
    }
    close(reader);
    release(path);
    printf("read %d entries, %d card\n", entries, cards);
    FreeLibrary(dll);
    return 0;
}
