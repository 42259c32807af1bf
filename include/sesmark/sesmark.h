// The trace interface of libsesmark: what a diagnostic host calls while a
// technician works. Every function acts on the library's single trace manager,
// which exists from the moment the library is loaded until it is unloaded.
//
// Texts are 8-bit ISO-8859-1 byte strings held in std::string.
#pragma once

#include <sesmark/export.h>

#include <cstdint>
#include <string>

// Element kinds: the first argument of Store and Play, the kind asked of the
// trace reader and the value GetInfoDiag returns.
enum E_TrElement : int {
    TR_NONE = 0,
    TR_COMMAND = 1,
    TR_CARD = 2,
    TR_PARAM = 3,
    TR_CONTEXT = 5,
    TR_INFO_MEMO = 6,
    TR_INFO_WORKPLACE = 7,
    TR_INFO_CLIENT = 8,
    TR_INFO_VEHICLE = 9,
    TR_INFO_VERSION = 10,
};

// Host command numbers, 1 to 53; any other number is recorded as 0.
enum E_TrCmd : int {
    TR_CMD_NONE = 0,
};

// Card types, 1 to 20 and 100 to 141; any other number is recorded as 0.
enum E_TrCardType : int {
    TR_CARD_NONE = 0,
    TR_CARD_MENU = 1,
    TR_CARD_VEHICLE = 3,
    TR_CARD_DAM = 4,
    TR_CARD_WORKPLACE = 9,
    TR_CARD_CUSTOMER = 10,
    TR_CARD_VIN = 11,
    TR_CARD_KM = 12,
    TR_CARD_MEMO = 13,
    TR_CARD_FAULT_LIST = 102,
    TR_CARD_DATA_SET = 106,
};

// Parameter attribute numbers. The same number may carry different tags in
// different card types; 100 is always the communication frame.
enum E_Parametrer : int {
    TR_PARAM_NONE = 0,
    TR_PARAM_VIN = 50,
    TR_PARAM_KM = 51,
    TR_PARAM_COMTRAME = 100,
};

// Kind of vehicle identification entry: 1 asks for VIN and mileage only, any
// other value for VIN, mileage and first-registration date.
enum eTypeSaisieVINKM : int {
    SAISIE_VIN_KM_DAM = 0,
    SAISIE_VIN_KM = 1,
};
