/* A host of libsesmark written in C, through sesmark/sesmark_c.h: records a
 * short session, memorises it in the first free memo slot, prints the memo
 * through the print functions and reads the recorded file back with the
 * trace reader. It prints what it does, line by line, and exits with 1 and a
 * message when the tool directory has no SETUP.CAD (the library would then
 * record into files named from its "Not found" defaults, in the current
 * directory) or when the recording could not be written.
 *
 *   c_host [tool-directory]
 *
 * The tool directory holds the tool's SETUP.CAD, which names the history and
 * memo directories. */
#include <sesmark/sesmark_c.h>

#include <stdio.h>

/* Prints a text handed out by the library and releases it. */
static void put(const char* label, char* text) {
    printf("%s%s\n", label, text != NULL ? text : "(none)");
    sesmark_free(text);
}

static void record(void) {
    sesmark_new_trace();
    sesmark_store(1, 7, "DEBUT");
    sesmark_store(3, 100, "7E0 02 10 C0");
    sesmark_store(2, 11, "DEBUT");
    sesmark_store(3, 50, "ZX9QW000012345678");
    sesmark_store(2, 11, "FIN");
    sesmark_store_contexte("ECU", "KX-40 engine unit");
    sesmark_store(1, 7, "FIN");
}

/* The first free memo slot receives a copy of the running trace. */
static int memorise(void) {
    for (int slot = 1; slot < 100; ++slot)
        if (sesmark_copy_tr_to_memo(slot, "", "", "", 1, NULL, NULL, NULL) == 1)
            return slot;
    return 0;
}

static void print_memo(int slot) {
    if (sesmark_print(slot, 0) != 1) {
        printf("print: nothing to print\n");
        return;
    }
    char* vehicle[SESMARK_INFO_VEHICLE_COUNT];
    if (sesmark_get_info_vehicle(vehicle) == SESMARK_INFO_VEHICLE_COUNT) {
        put("print: vehicle ", vehicle[2]);
        for (int i = 0; i < SESMARK_INFO_VEHICLE_COUNT; ++i)
            if (i != 2)
                sesmark_free(vehicle[i]);
    }
    for (int kind; (kind = sesmark_get_info_diag()) != 0;)
        if (kind == 2)
            printf("print: card %d\n", sesmark_give_card_type());
        else if (kind == 1 || kind == 5)
            printf("print: %s\n", kind == 1 ? "command" : "context");
    sesmark_end_print();
}

static void read_back(const char* path) {
    sesmark_reader* reader = sesmark_reader_open(path);
    while (sesmark_reader_next(reader)) {
        switch (sesmark_entry_kind(reader)) {
        case SESMARK_ENTRY_HEADER_BLOCK:
            put("read: block ", sesmark_block_tag(reader));
            break;
        case SESMARK_ENTRY_COMMAND_START:
            printf("read: command %d start\n", sesmark_entry_command(reader));
            break;
        case SESMARK_ENTRY_COMMAND_END:
            printf("read: command %d end\n", sesmark_entry_command(reader));
            break;
        case SESMARK_ENTRY_CARD:
            printf("read: card %d\n", sesmark_card_type(reader));
            for (size_t i = 0; i < sesmark_card_parameter_count(reader); ++i) {
                char* tag = sesmark_card_parameter_tag(reader, i);
                char* value = sesmark_card_parameter_value(reader, i);
                printf("read:   %s = %s\n", tag, value);
                sesmark_free(tag);
                sesmark_free(value);
            }
            break;
        case SESMARK_ENTRY_FRAME:
            put("read:   frame ", sesmark_frame_text(reader));
            break;
        case SESMARK_ENTRY_CONTEXT:
            put("read: context ", sesmark_context_name(reader));
            break;
        case SESMARK_ENTRY_PROBLEM:
            put("read: problem ", sesmark_problem_message(reader));
            break;
        }
    }
    sesmark_reader_close(reader);
}

/* Whether the tool directory holds a setup file the library can read. */
static int has_setup(void) {
    char* dir = sesmark_tool_directory();
    char setup[4096];
    snprintf(setup, sizeof setup, "%sSETUP.CAD", dir != NULL ? dir : "");
    FILE* file = fopen(setup, "rb");
    if (file == NULL)
        fprintf(stderr,
                "c_host: %s: cannot be read: the tool directory needs its setup "
                "(sesmark init %s makes one)\n",
                setup, dir != NULL ? dir : "");
    else
        fclose(file);
    sesmark_free(dir);
    return file != NULL;
}

int main(int argc, char** argv) {
    sesmark_reattach(argc > 1 ? argv[1] : NULL);
    if (!has_setup())
        return 1;
    record();
    char* path = sesmark_recording_file();
    if (path == NULL || path[0] == '\0') {
        fprintf(stderr, "c_host: no trace is being recorded (NewTrace opened no file)\n");
        sesmark_free(path);
        sesmark_end_trace(1);
        return 1;
    }
    const int slot = memorise();
    sesmark_end_trace(1);

    char* error = NULL;
    if (!sesmark_recording_healthy(&error)) {
        fprintf(stderr, "c_host: the trace is not recorded whole: %s\n", error);
        sesmark_free(error);
        sesmark_free(path);
        return 1;
    }
    sesmark_free(error);
    printf("recorded %s\n", path);
    printf("memo slot %d\n", slot);
    if (slot != 0)
        print_memo(slot);
    read_back(path);
    sesmark_free(path);
    return 0;
}
