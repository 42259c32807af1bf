/// @file
/// The trace interface of libsesmark: what a diagnostic host calls while a
/// technician works. Every function acts on the library's single trace manager,
/// which exists from the moment the library is loaded until it is unloaded.
///
/// Texts are 8-bit ISO-8859-1 byte strings held in std::string. A host in C, in
/// another language, or built with another string ABI of the C++ library uses
/// the twin of this interface in sesmark/sesmark_c.h.
///
/// Threads. The library starts no thread. Every function of this header, the
/// exported records (InfoClient, InfoPointDeVente, InfoOutilXML) and windows
/// (TSaisieVINKMWindow, TEvSaisieIdPdv) and the settings of sesmark/host.h
/// share the one trace manager and its state without a lock: they are called
/// from one host thread at a time (normally the user-interface thread), each
/// call returning before the next starts. Beside them, on any thread, may run:
/// trace readers (sesmark/reader.h, one reader object per thread) and the
/// queries of sesmark/host.h marked "any thread".
///
/// After sesmark::Detach (sesmark/host.h), until Attach: the recording calls
/// (NewTrace, Store, StoreContexte, EndTrace, SetVIN, SetKM, SetDAM, EndPrint)
/// do nothing; StoreContexte, CopyTrToMemo, Simulate, Play, Print, GetInfoMemo
/// with a slot, GetInfoDiag and GiveCardType answer 0; DeleteTrace answers 1
/// (not deleted) and EndSimulate 1; GetTracePath gives ""; the information
/// functions give empty texts. The functions on stored files
/// (GetTraceInfoVehicule, GetTraceInfoTypeVehicule, SetTraceInfoVehicule) and
/// SaisieVINKM work as before, since they need no manager.
///
/// Ownership. Every std::string is the caller's: results are returned by value
/// or written into the caller's strings. The one character array handed out is
/// the parameter value of Play(TR_PARAM, ...), released by the caller with
/// delete[] (the C interface hands out texts released with sesmark_free
/// instead). Texts passed in are only read during the call; a null text reads
/// as "".
#pragma once

#include <sesmark/export.h>

#include <cstdint>
#include <string>

/// Element kinds: the first argument of Store and Play, the kind asked of the
/// trace reader and the value GetInfoDiag returns.
enum E_TrElement : int {
    TR_NONE = 0,           ///< no element (GetInfoDiag: the end of the trace)
    TR_COMMAND = 1,        ///< a host command
    TR_CARD = 2,           ///< a card: a screen the host showed
    TR_PARAM = 3,          ///< a parameter value of the open card, or a frame (100)
    TR_CONTEXT = 5,        ///< a context note
    TR_INFO_MEMO = 6,      ///< the memo block of the header
    TR_INFO_WORKPLACE = 7, ///< the workplace (point-of-sale) block
    TR_INFO_CLIENT = 8,    ///< the customer block
    TR_INFO_VEHICLE = 9,   ///< the vehicle block
    TR_INFO_VERSION = 10,  ///< the version block
};

/// Host command numbers, 1 to 53; any other number is recorded as 0.
enum E_TrCmd : int {
    TR_CMD_NONE = 0, ///< no command, or a number out of range
};

/// Card types, 1 to 20 and 100 to 141; any other number is recorded as 0.
enum E_TrCardType : int {
    TR_CARD_NONE = 0,         ///< no card, or a type out of range
    TR_CARD_MENU = 1,         ///< a menu
    TR_CARD_VEHICLE = 3,      ///< the vehicle choice; its close refreshes the vehicle block
    TR_CARD_DAM = 4,          ///< the first-registration date entry; refreshes the vehicle block
    TR_CARD_WORKPLACE = 9,    ///< the workplace list; its close refreshes the workplace block
    TR_CARD_CUSTOMER = 10,    ///< the customer list; its close refreshes the customer block
    TR_CARD_VIN = 11,         ///< the VIN entry; its close marks the VIN captured
    TR_CARD_KM = 12,          ///< the mileage entry; its close marks the mileage captured
    TR_CARD_MEMO = 13,        ///< the memo entry; its values become the memo block's
    TR_CARD_FAULT_LIST = 102, ///< a fault list of one control unit
    TR_CARD_DATA_SET = 106,   ///< a data set; its file is copied into the history
};

/// Parameter attribute numbers. The same number may carry different tags in
/// different card types; 100 is always the communication frame.
enum E_Parametrer : int {
    TR_PARAM_NONE = 0,       ///< no attribute
    TR_PARAM_VIN = 50,       ///< the VIN of the VIN entry card
    TR_PARAM_KM = 51,        ///< the mileage of the mileage entry card
    TR_PARAM_COMTRAME = 100, ///< a communication frame, on every card
};

/// Kind of vehicle identification entry: 1 asks for VIN and mileage only, any
/// other value for VIN, mileage and first-registration date.
enum eTypeSaisieVINKM : int {
    SAISIE_VIN_KM_DAM = 0, ///< VIN, mileage and first-registration date
    SAISIE_VIN_KM = 1,     ///< VIN and mileage only
};

// ---- Recording a session -------------------------------------------------

/// Opens the next history trace and writes its document prolog and header.
/// Which file it is: sesmark::RecordingFile; whether it could be opened and
/// written: sesmark::RecordingHealthy (both in sesmark/host.h).
SESMARK_API void NewTrace();

/// Records one event: type is the element kind (1 command, 2 card, 3 parameter
/// of the open card, 6 to 10 refresh an information block), kind the command
/// number, card type or attribute number, text the value ("DEBUT"/"FIN" for
/// commands and cards). The fourth argument is ignored. A null text reads as "".
extern "C" SESMARK_API void SESMARK_CALL Store(unsigned int type, unsigned int kind,
                                               const char* text, std::int32_t unused);

/// Records a context note. The result has no meaning.
SESMARK_API int StoreContexte(const char* first, const char* second);

/// Ends the trace: epilogue, final header blocks, file closed. ask 0 lets the
/// library ask the technician for a VIN and mileage not captured yet.
SESMARK_API void EndTrace(int ask);

/// Sets the vehicle block's VIN; the value reaches the file at the block's
/// next refresh.
SESMARK_API void SetVIN(const std::string& value);
/// Sets the vehicle block's mileage; the value reaches the file at the block's
/// next refresh.
SESMARK_API void SetKM(const std::string& value);
/// Sets the vehicle block's first-registration date; the value reaches the
/// file at the block's next refresh.
SESMARK_API void SetDAM(const std::string& value);

// ---- Storing traces ------------------------------------------------------

/// Copies the trace being recorded into memo slot `slot` ("traceS<slot>.xml", or
/// "traceta.xml" for slot 0, which is overwritten every time). 1 copied, 0
/// refused (nothing recorded, slot occupied, or the copy could not be made).
SESMARK_API int CopyTrToMemo(int slot, std::string& vin, std::string& km, std::string& dam,
                             int ask);

/// Deletes memo slot `slot` and its data-set file: 0 deleted, non-zero failure.
SESMARK_API int DeleteTrace(int slot);

/// The directory of the current trace file: the trace a replay or print reads
/// while one runs, else the recording's (or the last replayed until another
/// is opened); "" when none. The full path of the file being recorded, also
/// during a replay or print: sesmark::RecordingFile.
SESMARK_API std::string GetTracePath();

// ---- Replay --------------------------------------------------------------

/// Opens directory + file for replay: 1 the trace was written by this version of
/// the tool, -1 by another, 0 no such file or no version block. A replay or
/// print left open ends. A recording goes on beside the replay untouched:
/// recording calls reach it, while the information functions show the
/// replay's blocks, which the cards read fill with their vehicle values.
SESMARK_API int Simulate(const char* file, const char* directory);

/// Walks the trace being replayed or printed. element 1 with "DEBUT": the next
/// command (kind receives its number); element 2 with "DEBUT": the next card
/// becomes current (1 when its type is kind); element 2 with another text: 1 when
/// the current element (a card, or what GetInfoDiag read last) has attribute
/// kind; "FIN" ends the current element.
SESMARK_API int Play(const E_TrElement element, int& kind, const char* text);
/// Play with a command number given by value (element 1): as Play(element,
/// int&, text), the number found not handed back.
SESMARK_API int Play(const E_TrElement element, E_TrCmd kind, const char* text);
/// Play with a card type given by value (element 2): as Play(element, int&,
/// text).
SESMARK_API int Play(const E_TrElement element, E_TrCardType kind, const char* text);
/// element 3: value points to the caller's `char*` variable, which receives the
/// parameter's value as a new character array (release it with delete[]); 1 when
/// the current card's parameter has attribute kind, else 0 and the variable is
/// left as it was.
SESMARK_API int Play(const E_TrElement element, E_Parametrer kind, char* value);
/// Ends the replay and closes the replayed trace; a recording beside it goes on,
/// its blocks shown again. Returns 1.
SESMARK_API int EndSimulate();

// ---- Printing ------------------------------------------------------------

/// Prepares a trace for printing: memo slot `slot` ("traceS<slot>.xml"), or with
/// slot 0 and force 0 the trace being recorded. 1 ready (a replay or print left
/// open has ended), 0 nothing to print. While it runs, GetTracePath names the
/// printed trace's directory.
SESMARK_API int Print(int slot, int force);
/// Ends the print and puts back what it interrupted (a recording goes on).
SESMARK_API void EndPrint();
/// The memo block of memo slot `slot`, read on its own: 1 read, 0 none.
SESMARK_API int GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                            std::string& registration);
/// The memo block of the trace being printed or replayed (the recording's
/// blocks when neither runs); empty texts without a block. The other information functions
/// below read the other header blocks the same way.
SESMARK_API void GetInfoMemo(std::string& place, std::string& date, std::string& companion,
                             std::string& model, std::string& registration);
/// The version block: the tool's software version and the trace format's.
SESMARK_API void GetInfoTrace(std::string& versionCD, std::string& versionTrace);
/// The customer block, in the order of its lines.
SESMARK_API void GetInfoClient(std::string& name, std::string& firstName, std::string& contact,
                               std::string& security, std::string& breakdown,
                               std::string& observation, std::string& cause, std::string& remedy,
                               std::string& result, std::string& remark,
                               std::string& warrantyStart);
/// The vehicle block: type, first-registration date, VIN and mileage.
SESMARK_API void GetInfoVehicle(std::string& type, std::string& dam, std::string& vin,
                                std::string& km);
/// The workplace block (the point of sale), in the order of its lines.
SESMARK_API void GetInfoPdV(std::string& tradeName, std::string& address, std::string& postCode,
                            std::string& postBox, std::string& city, std::string& contact,
                            std::string& international, std::string& tel, std::string& fax,
                            std::string& country, std::string& language, std::string& versionPPI,
                            std::string& serialPPI);
/// The kind of the next element of the trace being printed or replayed, 0 at
/// the end or when neither runs.
SESMARK_API int GetInfoDiag();
/// The card type of the current element, 0 when it is no card.
SESMARK_API int GiveCardType();

// ---- Vehicle data in stored traces -----------------------------------------

/// Reads the vehicle block of the stored trace at path: its type,
/// first-registration date, VIN and mileage. 1 read, -1 the file
/// cannot be opened.
SESMARK_API int GetTraceInfoVehicule(const std::string& path, std::string& type, std::string& date,
                                     std::string& vin, std::string& km);
/// The vehicle type alone of the stored trace at path: 1 read, -1 the file
/// cannot be opened.
SESMARK_API int GetTraceInfoTypeVehicule(const std::string& path, std::string& type);
/// Rewrites the VIN, first-registration date and mileage of a stored trace's
/// vehicle block: 1 rewritten, -1 not possible (the trace is then unchanged).
SESMARK_API int SetTraceInfoVehicule(const std::string& path, const std::string& vin,
                                     const std::string& dam, const std::string& km);

// ---- Vehicle identification entry ----------------------------------------

/// Shows the vehicle identification entry window with vin, km and dam (kind
/// SAISIE_VIN_KM asks for VIN and mileage only; mandatory not 0 accepts Enter
/// only for a complete entry) and copies what the technician validated back into
/// the three strings. 1 after Enter, 0 otherwise.
SESMARK_API int SaisieVINKM(std::string& vin, std::string& km, std::string& dam,
                            eTypeSaisieVINKM kind, int mandatory);
