/** @file
 * The C interface of libsesmark: the trace interface of sesmark/sesmark.h,
 * the host controls and queries of sesmark/host.h and the trace reader and
 * catalogue of sesmark/reader.h, with C types only. It serves hosts written
 * in C, hosts built with another string ABI of the C++ library, and other
 * languages through their native-call layers (Python ctypes, a Java or .NET
 * native interface).
 *
 * Texts in: NUL-terminated ISO-8859-1 byte strings, only read during the call;
 * a null text reads as "".
 *
 * Texts out: every text handed out is a new NUL-terminated array that belongs
 * to the caller, who releases it with sesmark_free (once; sesmark_free(NULL)
 * does nothing). An output argument `char** out` receives such a text, or NULL
 * when the call refuses or memory runs out; passing NULL for `out` itself says
 * the text is not wanted. The only texts not to release are those returned as
 * `const char*` (the version and the catalogue), constant data of the library.
 *
 * Results are the documented integer codes of each function; the C++ name of
 * each twin is given in brackets, where its behaviour is described.
 *
 * Threads: as in sesmark/sesmark.h. The trace functions, the host settings and
 * the entry windows are called from one host thread at a time; the functions
 * marked "any thread" (the recording queries, the version, the catalogue) may
 * be called from any thread at any time; a reader handle is used by one thread
 * at a time, any number of readers may run at once.
 *
 * After sesmark_detach, until sesmark_attach: as in sesmark/sesmark.h (the
 * recording calls do nothing, the queries refuse), and the readers, the
 * catalogue and the functions on stored files work as before. */
#ifndef SESMARK_SESMARK_C_H
#define SESMARK_SESMARK_C_H

#include <sesmark/export.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Memory ------------------------------------------------------------- */

/** Releases a text handed out by this interface. */
SESMARK_API void SESMARK_CALL sesmark_free(void* text);

/* ---- Recording a session ------------------------------------------------ */

/** [NewTrace] Opens the next history trace. */
SESMARK_API void SESMARK_CALL sesmark_new_trace(void);
/** [Store] One event: type the element kind (1 command, 2 card, 3 parameter of
 * the open card, 6 to 10 refresh an information block), kind the command
 * number, card type or attribute number, text the value ("DEBUT"/"FIN"). */
SESMARK_API void SESMARK_CALL sesmark_store(unsigned int type, unsigned int kind, const char* text);
/** [StoreContexte] A context note; the result has no meaning (0 after detach). */
SESMARK_API int SESMARK_CALL sesmark_store_contexte(const char* first, const char* second);
/** [EndTrace] ask 0 lets the library ask the technician for a VIN and mileage
 * not captured yet. */
SESMARK_API void SESMARK_CALL sesmark_end_trace(int ask);
/**@{*/
/** [SetVIN], [SetKM], [SetDAM] Set the vehicle block's VIN, mileage or
 * first-registration date; the values reach the file at the block's next
 * refresh. */
SESMARK_API void SESMARK_CALL sesmark_set_vin(const char* value);
SESMARK_API void SESMARK_CALL sesmark_set_km(const char* value);
SESMARK_API void SESMARK_CALL sesmark_set_dam(const char* value);
/**@}*/

/* ---- Storing traces ------------------------------------------------------- */

/** [CopyTrToMemo] vin, km and dam are the values offered when the library asks
 * (ask 0); vin_out, km_out and dam_out receive the values after the copy
 * (NULL when refused). 1 copied, 0 refused. */
SESMARK_API int SESMARK_CALL sesmark_copy_tr_to_memo(int slot, const char* vin, const char* km,
                                                     const char* dam, int ask, char** vin_out,
                                                     char** km_out, char** dam_out);
/** [DeleteTrace] 0 deleted, 1 not deleted. */
SESMARK_API int SESMARK_CALL sesmark_delete_trace(int slot);
/** [GetTracePath] The directory of the current trace file ("" when none). */
SESMARK_API char* SESMARK_CALL sesmark_get_trace_path(void);

/* ---- Replay ----------------------------------------------------------------- */

/** [Simulate] 1 same version, -1 other version, 0 no such file or no version block. */
SESMARK_API int SESMARK_CALL sesmark_simulate(const char* file, const char* directory);
/** [Play] for element 1 (command) and 2 (card); *kind is the card type asked or
 * receives the command number (element 1 with "DEBUT"). A null kind reads as 0.
 * 1 found or matching, 0 otherwise. */
SESMARK_API int SESMARK_CALL sesmark_play(int element, int* kind, const char* text);
/** [Play(TR_PARAM, ...)] The current card's parameter attribute `kind`: 1 and
 * *value receives its value; 0 (the parameter lacks it) and *value is NULL. */
SESMARK_API int SESMARK_CALL sesmark_play_param(int kind, char** value);
/** [EndSimulate] 1. */
SESMARK_API int SESMARK_CALL sesmark_end_simulate(void);

/* ---- Printing ----------------------------------------------------------------- */

/** [Print] 1 ready, 0 nothing to print. */
SESMARK_API int SESMARK_CALL sesmark_print(int slot, int force);
/** [EndPrint] */
SESMARK_API void SESMARK_CALL sesmark_end_print(void);
/** [GetInfoMemo(slot, ...)] 1 read, 0 none (the outputs are then NULL). */
SESMARK_API int SESMARK_CALL sesmark_get_memo_slot_info(int slot, char** date, char** companion,
                                                        char** model, char** registration);

/**@{*/
/** The information functions fill an array of the caller's text pointers, as
 * many as the block has values, in the order of the C++ function's arguments;
 * every entry receives a text (empty without a block). Returns the number of
 * entries filled: the count below, or 0 when memory ran out (every entry is
 * then NULL). */
enum {
    SESMARK_INFO_MEMO_COUNT = 5,      /**< place, date, companion, model, registration */
    SESMARK_INFO_TRACE_COUNT = 2,     /**< version of the CD, version of the trace */
    SESMARK_INFO_CLIENT_COUNT = 11,   /**< name ... warranty start, as GetInfoClient */
    SESMARK_INFO_VEHICLE_COUNT = 4,   /**< type, first registration, VIN, mileage */
    SESMARK_INFO_WORKPLACE_COUNT = 13 /**< trade name ... PPI serial, as GetInfoPdV */
};
SESMARK_API int SESMARK_CALL sesmark_get_info_memo(char* values[SESMARK_INFO_MEMO_COUNT]);
SESMARK_API int SESMARK_CALL sesmark_get_info_trace(char* values[SESMARK_INFO_TRACE_COUNT]);
SESMARK_API int SESMARK_CALL sesmark_get_info_client(char* values[SESMARK_INFO_CLIENT_COUNT]);
SESMARK_API int SESMARK_CALL sesmark_get_info_vehicle(char* values[SESMARK_INFO_VEHICLE_COUNT]);
SESMARK_API int SESMARK_CALL sesmark_get_info_pdv(char* values[SESMARK_INFO_WORKPLACE_COUNT]);
/**@}*/
/** [GetInfoDiag] The kind of the next element of the trace being printed, 0 at the end. */
SESMARK_API int SESMARK_CALL sesmark_get_info_diag(void);
/** [GiveCardType] The card type of the current element, 0 when it is no card. */
SESMARK_API int SESMARK_CALL sesmark_give_card_type(void);

/* ---- Vehicle data in stored traces -------------------------------------------- */

/** [GetTraceInfoVehicule] 1 read, -1 the file cannot be opened (outputs NULL). */
SESMARK_API int SESMARK_CALL sesmark_get_trace_info_vehicule(const char* path, char** type,
                                                             char** date, char** vin, char** km);
/** [GetTraceInfoTypeVehicule] 1 read, -1 the file cannot be opened. */
SESMARK_API int SESMARK_CALL sesmark_get_trace_info_type_vehicule(const char* path, char** type);
/** [SetTraceInfoVehicule] 1 rewritten, -1 not possible (the trace unchanged). */
SESMARK_API int SESMARK_CALL sesmark_set_trace_info_vehicule(const char* path, const char* vin,
                                                             const char* dam, const char* km);

/* ---- Vehicle identification entry ------------------------------------------- */

/** [SaisieVINKM] kind 1 asks for VIN and mileage only; 1 after Enter, 0
 * otherwise; the outputs receive the values after the window, whatever the
 * result (what the technician validated, else what was passed in). */
SESMARK_API int SESMARK_CALL sesmark_saisie_vinkm(const char* vin, const char* km, const char* dam,
                                                  int kind, int mandatory, char** vin_out,
                                                  char** km_out, char** dam_out);

/* ---- Host controls and queries (sesmark/host.h) ------------------------------- */

/** [ToolDirectory] Ends with "/". */
SESMARK_API char* SESMARK_CALL sesmark_tool_directory(void);
/** [SetToolDirectory] "" or NULL goes back to the environment and the default. */
SESMARK_API void SESMARK_CALL sesmark_set_tool_directory(const char* directory);
/** [Reattach] A fresh trace manager; on `directory` first unless it is "" or NULL. */
SESMARK_API void SESMARK_CALL sesmark_reattach(const char* directory);
/**@{*/
/** [Detach], [Attach] Destroy the trace manager as unloading the library
 * does, and create a fresh one as loading it does. */
SESMARK_API void SESMARK_CALL sesmark_detach(void);
SESMARK_API void SESMARK_CALL sesmark_attach(void);
/**@}*/
/** [SetDebugOutput] "" off, "stderr", or a file appended to. */
SESMARK_API void SESMARK_CALL sesmark_set_debug_output(const char* target);
/** [RecordingFile] Any thread. The full path of the trace being recorded, "" when none. */
SESMARK_API char* SESMARK_CALL sesmark_recording_file(void);
/** [RecordingHealthy] Any thread. 1 sound, 0 failed; last_error (when not NULL)
 * receives the last failure's text ("" when sound). */
SESMARK_API int SESMARK_CALL sesmark_recording_healthy(char** last_error);
/** [FailedFileChanges] Any thread. The count of file changes that failed since
 * the library was loaded; last_error (when not NULL) receives the last one's
 * text ("" when none). */
SESMARK_API unsigned long SESMARK_CALL sesmark_failed_file_changes(char** last_error);
/** [FilesLock] The lock of the directory of file_path between processes, held
 * until sesmark_files_unlock (NULL when it cannot be made). */
SESMARK_API void* SESMARK_CALL sesmark_files_lock(const char* file_path);
/** [FilesLock] Gives back a lock of sesmark_files_lock (NULL: nothing). */
SESMARK_API void SESMARK_CALL sesmark_files_unlock(void* lock);
/** [LibraryVersion] Any thread. "major.minor.patch"; not to be released. */
SESMARK_API const char* SESMARK_CALL sesmark_library_version(void);
/** [LibraryVersionNumbers] Any thread; a null pointer is skipped. */
SESMARK_API void SESMARK_CALL sesmark_library_version_numbers(int* major, int* minor, int* patch);
/**@{*/
/** [SetDisplayTarget], [DisplayTarget]: 1 with a target, 0 without; tool_title
 * (when not NULL) receives the tool title. */
SESMARK_API void SESMARK_CALL sesmark_set_display_target(int has_target, const char* tool_title);
SESMARK_API int SESMARK_CALL sesmark_display_target(char** tool_title);
/**@}*/
/**@{*/
/** [SetValueColumnFirst], [ValueColumnFirst]: 1 value column first, 0 label first. */
SESMARK_API void SESMARK_CALL sesmark_set_value_column_first(int value_first);
SESMARK_API int SESMARK_CALL sesmark_value_column_first(void);
/**@}*/

/* ---- Trace reader (sesmark/reader.h) -------------------------------------- */

/** A reader of one stored trace, forward only. */
typedef struct sesmark_reader sesmark_reader;

/** Opens a reader; never fails for a bad file (an unreadable one yields one
 * problem entry). NULL only when memory runs out. */
SESMARK_API sesmark_reader* SESMARK_CALL sesmark_reader_open(const char* path);
/** Releases the reader and its current entry; NULL does nothing. */
SESMARK_API void SESMARK_CALL sesmark_reader_close(sesmark_reader* reader);
/** Reads the next entry: 1 there is one, 0 the stream is done (or NULL reader).
 * The entry's accessors below read it until the next call. Their char* texts
 * are copies, each released by the caller with sesmark_free; the _view
 * accessors further down lend the same texts without a copy. */
SESMARK_API int SESMARK_CALL sesmark_reader_next(sesmark_reader* reader);
/**@{*/
/** The path given, the bytes read so far, the file's size when opened, and 1
 * once the file showed a root element (it is a trace). */
SESMARK_API char* SESMARK_CALL sesmark_reader_path(const sesmark_reader* reader);
SESMARK_API uint64_t SESMARK_CALL sesmark_reader_offset(const sesmark_reader* reader);
SESMARK_API uint64_t SESMARK_CALL sesmark_reader_size(const sesmark_reader* reader);
SESMARK_API int SESMARK_CALL sesmark_reader_is_trace(const sesmark_reader* reader);
/**@}*/

/** Entry kinds. A card entry is followed by one frame entry per frame. */
enum {
    SESMARK_ENTRY_NONE = -1,         /**< before the first entry, after the last, NULL reader */
    SESMARK_ENTRY_HEADER_BLOCK = 0,  /**< a header block: sesmark_block_* */
    SESMARK_ENTRY_COMMAND_START = 1, /**< a command begins: sesmark_entry_command */
    SESMARK_ENTRY_COMMAND_END = 2,   /**< a command ends: sesmark_entry_end_seen */
    SESMARK_ENTRY_CARD = 3,          /**< a card: sesmark_card_* */
    SESMARK_ENTRY_FRAME = 4,         /**< a frame of the card before: sesmark_frame_* */
    SESMARK_ENTRY_CONTEXT = 5,       /**< a context note: sesmark_context_* */
    SESMARK_ENTRY_PROBLEM = 6        /**< something wrong: sesmark_problem_* */
};
/** The kind of the current entry: one of SESMARK_ENTRY_*. */
SESMARK_API int SESMARK_CALL sesmark_entry_kind(const sesmark_reader* reader);
/** Command start and end: the number; card and context: the enclosing command
 * (0 outside any). */
SESMARK_API int SESMARK_CALL sesmark_entry_command(const sesmark_reader* reader);
/** Command end: 1 the end tag was in the file, 0 closed by the next command or the end. */
SESMARK_API int SESMARK_CALL sesmark_entry_end_seen(const sesmark_reader* reader);
/**@{*/
/** The byte offset and line (from 1) of the entry's element: the block, card,
 * context or problem; for command and frame entries the tag's offset (line 0). */
SESMARK_API uint64_t SESMARK_CALL sesmark_entry_offset(const sesmark_reader* reader);
SESMARK_API uint64_t SESMARK_CALL sesmark_entry_line(const sesmark_reader* reader);
/**@}*/

/**@{*/
/** Header block: tag ("INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT",
 * "VEHICLE"), length in bytes, the length a sound block has, and its
 * attributes by index in file order. The value of a named attribute is NULL
 * when the block has none of that name. */
SESMARK_API char* SESMARK_CALL sesmark_block_tag(const sesmark_reader* reader);
SESMARK_API uint64_t SESMARK_CALL sesmark_block_length(const sesmark_reader* reader);
SESMARK_API uint64_t SESMARK_CALL sesmark_block_expected_length(const sesmark_reader* reader);
SESMARK_API size_t SESMARK_CALL sesmark_block_attribute_count(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_block_attribute_name(const sesmark_reader* reader,
                                                            size_t index);
SESMARK_API char* SESMARK_CALL sesmark_block_attribute_value(const sesmark_reader* reader,
                                                             size_t index);
SESMARK_API char* SESMARK_CALL sesmark_block_find(const sesmark_reader* reader, const char* name);
/**@}*/

/**@{*/
/** Card: type, caller, recipient and date, status texts, parameter lines (tag,
 * value, attribute number or -1, list flag 1/0) and frames, each by index. */
SESMARK_API int SESMARK_CALL sesmark_card_type(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_caller(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_recipient(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_date_hour(const sesmark_reader* reader);
SESMARK_API size_t SESMARK_CALL sesmark_card_status_count(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_status(const sesmark_reader* reader, size_t index);
SESMARK_API size_t SESMARK_CALL sesmark_card_parameter_count(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_parameter_tag(const sesmark_reader* reader,
                                                          size_t index);
SESMARK_API char* SESMARK_CALL sesmark_card_parameter_value(const sesmark_reader* reader,
                                                            size_t index);
SESMARK_API int SESMARK_CALL sesmark_card_parameter_number(const sesmark_reader* reader,
                                                           size_t index);
SESMARK_API int SESMARK_CALL sesmark_card_parameter_list(const sesmark_reader* reader,
                                                         size_t index);
SESMARK_API size_t SESMARK_CALL sesmark_card_frame_count(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_card_frame(const sesmark_reader* reader, size_t index);
/**@}*/

/**@{*/
/** Frame: its index within the card before it, and its text. */
SESMARK_API size_t SESMARK_CALL sesmark_frame_index(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_frame_text(const sesmark_reader* reader);
/**@}*/

/**@{*/
/** Context: its name and text. */
SESMARK_API char* SESMARK_CALL sesmark_context_name(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_context_text(const sesmark_reader* reader);
/**@}*/

/**@{*/
/** Problem kinds, and a problem entry's kind and message. */
enum {
    SESMARK_PROBLEM_NOT_A_TRACE = 0,      /**< no root element: the file is no trace */
    SESMARK_PROBLEM_UNREADABLE = 1,       /**< the file cannot be opened or read */
    SESMARK_PROBLEM_UNKNOWN_ELEMENT = 2,  /**< a start tag that leads to no element */
    SESMARK_PROBLEM_CUT_ELEMENT = 3,      /**< an element cut by the end of the file */
    SESMARK_PROBLEM_MISSING_EPILOGUE = 4, /**< no closing root tag */
    SESMARK_PROBLEM_DEPTH_LIMIT = 5,      /**< nesting cut at the depth limit */
    SESMARK_PROBLEM_BLOCK_LENGTH = 6      /**< a header block of the wrong length */
};
SESMARK_API int SESMARK_CALL sesmark_problem_kind(const sesmark_reader* reader);
SESMARK_API char* SESMARK_CALL sesmark_problem_message(const sesmark_reader* reader);
/**@}*/
/** Any thread. A short English name of a problem kind ("cut element"); "" for
 * an unknown kind. Not to be released. */
SESMARK_API const char* SESMARK_CALL sesmark_problem_kind_name(int kind);

/** A text accessor called on an entry of another kind, with an index out of
 * range or a NULL reader gives NULL; a number accessor gives 0 (-1 for the
 * parameter number, SESMARK_ENTRY_NONE for the kind). */

/* ---- Trace reader: lent texts (version node SESMARK_1.1) ------------------ */

/**@{*/
/** The texts of the accessors above, lent instead of copied: each copying
 * accessor (sesmark_card_caller, ...) hands out a new copy that the caller
 * releases with sesmark_free; its _view twin returns a pointer into the
 * reader's current entry, never released by the caller, valid until the next
 * sesmark_reader_next or sesmark_reader_close of that reader (the path: while
 * the reader is open). The text is NUL-terminated; when length is not NULL,
 * *length receives its length in bytes, which counts any NUL byte inside it.
 * NULL (and *length 0) wherever the copying accessor gives NULL. Lending costs
 * no allocation: for readers that only look at each text once. */
SESMARK_API const char* SESMARK_CALL sesmark_reader_path_view(const sesmark_reader* reader,
                                                              size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_block_tag_view(const sesmark_reader* reader,
                                                            size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_block_attribute_name_view(const sesmark_reader* reader,
                                                                       size_t index,
                                                                       size_t* length);
SESMARK_API const char* SESMARK_CALL
sesmark_block_attribute_value_view(const sesmark_reader* reader, size_t index, size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_block_find_view(const sesmark_reader* reader,
                                                             const char* name, size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_caller_view(const sesmark_reader* reader,
                                                              size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_recipient_view(const sesmark_reader* reader,
                                                                 size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_date_hour_view(const sesmark_reader* reader,
                                                                 size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_status_view(const sesmark_reader* reader,
                                                              size_t index, size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_parameter_tag_view(const sesmark_reader* reader,
                                                                     size_t index, size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_parameter_value_view(const sesmark_reader* reader,
                                                                       size_t index,
                                                                       size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_card_frame_view(const sesmark_reader* reader,
                                                             size_t index, size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_frame_text_view(const sesmark_reader* reader,
                                                             size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_context_name_view(const sesmark_reader* reader,
                                                               size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_context_text_view(const sesmark_reader* reader,
                                                               size_t* length);
SESMARK_API const char* SESMARK_CALL sesmark_problem_message_view(const sesmark_reader* reader,
                                                                  size_t* length);
/**@}*/

/* ---- Catalogue (sesmark/reader.h) ---------------------------------------- */

/**@{*/
/** Any thread. The card classes by index (0 to count - 1) and their rows. An
 * index out of range gives 0, -1 or NULL. Texts are not to be released. */
SESMARK_API size_t SESMARK_CALL sesmark_card_class_count(void);
SESMARK_API int SESMARK_CALL sesmark_card_class_type(size_t index);
SESMARK_API const char* SESMARK_CALL sesmark_card_class_name(size_t index);
SESMARK_API const char* SESMARK_CALL sesmark_card_class_label(size_t index);
SESMARK_API size_t SESMARK_CALL sesmark_card_class_row_count(size_t index);
SESMARK_API int SESMARK_CALL sesmark_card_class_row_number(size_t index, size_t row);
SESMARK_API const char* SESMARK_CALL sesmark_card_class_row_tag(size_t index, size_t row);
SESMARK_API int SESMARK_CALL sesmark_card_class_row_list(size_t index, size_t row);
/**@}*/
/** The index of the class of a card type, -1 for an unknown type. */
SESMARK_API int SESMARK_CALL sesmark_find_card_class(int card_type);

#ifdef __cplusplus
}
#endif

#endif
