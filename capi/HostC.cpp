// The host controls and queries of the C interface: twins of sesmark/host.h.
#include "capi/CText.h"

#include <sesmark/host.h>
#include <sesmark/sesmark_c.h>

using capi::Guard;
using capi::In;

extern "C" {

// Null comes back either when fetching the directory throws or when the copy finds no memory.
char* sesmark_tool_directory(void) {
    return Guard<char*>(nullptr, [] { return capi::NewText(sesmark::ToolDirectory()); });
}

void sesmark_set_tool_directory(const char* directory) {
    Guard([&] { sesmark::SetToolDirectory(In(directory)); });
}

void sesmark_reattach(const char* directory) {
    Guard([&] { sesmark::Reattach(In(directory)); });
}

void sesmark_detach(void) {
    Guard([] { sesmark::Detach(); });
}

void sesmark_attach(void) {
    Guard([] { sesmark::Attach(); });
}

void sesmark_set_debug_output(const char* target) {
    Guard([&] { sesmark::SetDebugOutput(In(target)); });
}

char* sesmark_recording_file(void) {
    return Guard<char*>(nullptr, [] { return capi::NewText(sesmark::RecordingFile()); });
}

// The output is cleared before the guarded call, so a throw leaves the caller with 0 and a null
// text. When only the copy fails, the text is null but the health is still returned.
int sesmark_recording_healthy(char** lastError) {
    capi::Clear(lastError);
    return Guard(0, [&] {
        std::string error;
        const bool healthy = sesmark::RecordingHealthy(error);
        capi::Out(lastError, error);
        return healthy ? 1 : 0;
    });
}

unsigned long sesmark_failed_file_changes(char** lastError) {
    capi::Clear(lastError);
    // Guard takes its result type from the fallback: 0UL keeps the count an unsigned long, where a
    // plain 0 would narrow it to int.
    return Guard(0UL, [&] {
        std::string error;
        const unsigned long count = sesmark::FailedFileChanges(error);
        capi::Out(lastError, error);
        return count;
    });
}

// The lock is made on the heap so that it outlasts this call; the caller gives the pointer back
// once, to sesmark_files_unlock.
void* sesmark_files_lock(const char* filePath) {
    return Guard<void*>(nullptr, [&] { return new sesmark::FilesLock(In(filePath)); });
}

// The cast must name the type sesmark_files_lock created. Deleting null does nothing, so the
// result of a failed lock may be passed here.
void sesmark_files_unlock(void* lock) {
    Guard([&] { delete static_cast<sesmark::FilesLock*>(lock); });
}

// Lent, not copied: this text is not for sesmark_free.
const char* sesmark_library_version(void) {
    return SESMARK_VERSION_TEXT; // the text sesmark::LibraryVersion gives
}

void sesmark_library_version_numbers(int* major, int* minor, int* patch) {
    // The numbers land in locals first, so a caller may pass null for those it does not want.
    int a = 0, b = 0, c = 0;
    sesmark::LibraryVersionNumbers(a, b, c);
    if (major != nullptr)
        *major = a;
    if (minor != nullptr)
        *minor = b;
    if (patch != nullptr)
        *patch = c;
}

void sesmark_set_display_target(int hasTarget, const char* toolTitle) {
    Guard([&] { sesmark::SetDisplayTarget(hasTarget != 0, In(toolTitle)); });
}

int sesmark_display_target(char** toolTitle) {
    capi::Clear(toolTitle);
    return Guard(0, [&] {
        std::string title;
        const bool target = sesmark::DisplayTarget(title);
        capi::Out(toolTitle, title);
        return target ? 1 : 0;
    });
}

void sesmark_set_value_column_first(int valueFirst) {
    sesmark::SetValueColumnFirst(valueFirst != 0);
}

int sesmark_value_column_first(void) {
    return sesmark::ValueColumnFirst() ? 1 : 0;
}

} // extern "C"
