// The trace functions of the C interface: each converts its arguments and
// calls its twin of sesmark/sesmark.h.
#include "capi/CText.h"

#include <sesmark/sesmark.h>
#include <sesmark/sesmark_c.h>

#include <initializer_list>
#include <string>

using capi::Clear;
using capi::Guard;
using capi::In;
using capi::Out;

namespace {

// Hands the values to the caller's array; on a failed copy every entry already
// handed is released and every entry is null. Returns the count, or 0.
int ToArray(char** values, std::initializer_list<const std::string*> texts) noexcept {
    // The info functions call the library before they come here, so a null array still costs that
    // call and merely yields 0.
    if (values == nullptr)
        return 0;
    // Counts the copies that succeeded and doubles as the index of the next entry, so at any
    // moment the entries below it own a text.
    int filled = 0;
    for (const std::string* text : texts) {
        values[filled] = capi::NewText(*text);
        if (values[filled] == nullptr) {
            // If the third of five copies fails, filled is 2: entries 0 and 1 are released here,
            // and entry 2 is already null. The loop after this one then nulls all five, since
            // entries 3 and 4 were never written and still hold whatever the caller had there.
            for (int i = 0; i < filled; ++i)
                sesmark_free(values[i]);
            for (std::size_t i = 0; i < texts.size(); ++i)
                values[i] = nullptr;
            return 0;
        }
        ++filled;
    }
    return filled;
}

// Hands three texts out; all or none.
void OutVehicle(char** vinOut, char** kmOut, char** damOut, const std::string& vin,
                const std::string& km, const std::string& dam) {
    // The && chain stops at the first text that cannot be handed out, yet Release gets all three
    // pointers. Both callers clear them beforehand, so one that was not reached holds nothing
    // stale.
    if (!(Out(vinOut, vin) && Out(kmOut, km) && Out(damOut, dam)))
        capi::Release({vinOut, kmOut, damOut});
}

} // namespace

extern "C" {

void sesmark_new_trace(void) {
    NewTrace();
}

void sesmark_store(unsigned int type, unsigned int kind, const char* text) {
    Store(type, kind, text, 0);
}

int sesmark_store_contexte(const char* first, const char* second) {
    return StoreContexte(first, second);
}

void sesmark_end_trace(int ask) {
    EndTrace(ask);
}

void sesmark_set_vin(const char* value) {
    // The conversion by In happens inside the lambda, so that Guard covers it as well as the call
    // itself.
    Guard([&] { SetVIN(In(value)); });
}

void sesmark_set_km(const char* value) {
    Guard([&] { SetKM(In(value)); });
}

void sesmark_set_dam(const char* value) {
    Guard([&] { SetDAM(In(value)); });
}

int sesmark_copy_tr_to_memo(int slot, const char* vin, const char* km, const char* dam, int ask,
                            char** vinOut, char** kmOut, char** damOut) {
    // Done before any argument is converted, so that every later way out leaves the three outputs
    // cleared unless texts were really handed out.
    for (char** out : {vinOut, kmOut, damOut})
        Clear(out);
    return Guard(0, [&] {
        // Local copies, because the library works on these strings and the same three are handed
        // out afterwards; the caller's own input texts stay untouched.
        std::string v = In(vin), k = In(km), d = In(dam);
        const int result = CopyTrToMemo(slot, v, k, d, ask);
        // Texts go out only for a result of 1. If handing them out fails, the result is still 1
        // with no texts, so a caller tests the pointers before use.
        if (result == 1)
            OutVehicle(vinOut, kmOut, damOut, v, k, d);
        return result;
    });
}

int sesmark_delete_trace(int slot) {
    return DeleteTrace(slot);
}

char* sesmark_get_trace_path(void) {
    // The type is spelled out because nullptr alone has the type std::nullptr_t, not char*.
    return Guard<char*>(nullptr, [] { return capi::NewText(GetTracePath()); });
}

int sesmark_simulate(const char* file, const char* directory) {
    return Simulate(file, directory);
}

int sesmark_play(int element, int* kind, const char* text) {
    // A null kind counts as 0. The library works on the local, which is written back after the
    // call whatever the result was.
    int k = kind != nullptr ? *kind : 0;
    const int result = Play(static_cast<E_TrElement>(element), k, text);
    if (kind != nullptr)
        *kind = k;
    return result;
}

int sesmark_play_param(int kind, char** value) {
    Clear(value);
    return Guard(0, [&] {
        char* read = nullptr;
        // For a parameter the text argument carries the address of a pointer, disguised as char*,
        // and the library stores its own array there.
        const int result =
            Play(TR_PARAM, static_cast<E_Parametrer>(kind), reinterpret_cast<char*>(&read));
        if (result != 1 || read == nullptr)
            return 0;
        // The text is copied first because the array came from new[] and must go back through
        // delete[], while the C caller releases its texts with sesmark_free.
        const std::string text(read);
        delete[] read;
        if (!Out(value, text))
            return 0;
        return 1;
    });
}

int sesmark_end_simulate(void) {
    return EndSimulate();
}

int sesmark_print(int slot, int force) {
    return Print(slot, force);
}

void sesmark_end_print(void) {
    EndPrint();
}

int sesmark_get_memo_slot_info(int slot, char** date, char** companion, char** model,
                               char** registration) {
    for (char** out : {date, companion, model, registration})
        Clear(out);
    return Guard(0, [&] {
        std::string d, c, m, r;
        if (GetInfoMemo(slot, d, c, m, r) != 1)
            return 0;
        // A result of 1 means all four texts were handed out; one failure releases those already
        // given and turns the result into 0.
        if (Out(date, d) && Out(companion, c) && Out(model, m) && Out(registration, r))
            return 1;
        capi::Release({date, companion, model, registration});
        return 0;
    });
}

int sesmark_get_info_memo(char** values) {
    return Guard(0, [&] {
        // The constant from the C header sizes this array and tells the caller how large its own
        // must be, so it has to cover every index used below. The count returned comes from the
        // list given to ToArray, and the two must agree.
        std::string v[SESMARK_INFO_MEMO_COUNT];
        GetInfoMemo(v[0], v[1], v[2], v[3], v[4]);
        return ToArray(values, {&v[0], &v[1], &v[2], &v[3], &v[4]});
    });
}

int sesmark_get_info_trace(char** values) {
    return Guard(0, [&] {
        std::string v[SESMARK_INFO_TRACE_COUNT];
        GetInfoTrace(v[0], v[1]);
        return ToArray(values, {&v[0], &v[1]});
    });
}

int sesmark_get_info_client(char** values) {
    return Guard(0, [&] {
        std::string v[SESMARK_INFO_CLIENT_COUNT];
        GetInfoClient(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
        return ToArray(
            values, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]});
    });
}

int sesmark_get_info_vehicle(char** values) {
    return Guard(0, [&] {
        std::string v[SESMARK_INFO_VEHICLE_COUNT];
        // The position in the array is the position of the argument. The C example therefore finds
        // the VIN at index 2, the third argument here.
        GetInfoVehicle(v[0], v[1], v[2], v[3]);
        return ToArray(values, {&v[0], &v[1], &v[2], &v[3]});
    });
}

int sesmark_get_info_pdv(char** values) {
    return Guard(0, [&] {
        std::string v[SESMARK_INFO_WORKPLACE_COUNT];
        GetInfoPdV(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
        return ToArray(values, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                &v[9], &v[10], &v[11], &v[12]});
    });
}

int sesmark_get_info_diag(void) {
    return GetInfoDiag();
}

int sesmark_give_card_type(void) {
    return GiveCardType();
}

int sesmark_get_trace_info_vehicule(const char* path, char** type, char** date, char** vin,
                                    char** km) {
    for (char** out : {type, date, vin, km})
        Clear(out);
    return Guard(-1, [&] {
        std::string t, d, v, k;
        const int result = GetTraceInfoVehicule(In(path), t, d, v, k);
        // Any result but 1 passes through unchanged with the outputs still cleared, while -1 also
        // stands for texts that could not be handed out.
        if (result != 1)
            return result;
        if (Out(type, t) && Out(date, d) && Out(vin, v) && Out(km, k))
            return 1;
        capi::Release({type, date, vin, km});
        return -1;
    });
}

int sesmark_get_trace_info_type_vehicule(const char* path, char** type) {
    Clear(type);
    return Guard(-1, [&] {
        std::string t;
        const int result = GetTraceInfoTypeVehicule(In(path), t);
        if (result != 1)
            return result;
        // With a single output there is nothing to take back when the copy fails.
        return Out(type, t) ? 1 : -1;
    });
}

int sesmark_set_trace_info_vehicule(const char* path, const char* vin, const char* dam,
                                    const char* km) {
    return Guard(-1, [&] { return SetTraceInfoVehicule(In(path), In(vin), In(dam), In(km)); });
}

int sesmark_saisie_vinkm(const char* vin, const char* km, const char* dam, int kind, int mandatory,
                         char** vinOut, char** kmOut, char** damOut) {
    for (char** out : {vinOut, kmOut, damOut})
        Clear(out);
    return Guard(0, [&] {
        std::string v = In(vin), k = In(km), d = In(dam);
        const int result = SaisieVINKM(v, k, d, static_cast<eTypeSaisieVINKM>(kind), mandatory);
        // Unlike the copy to a memo slot, the three texts are handed out whatever the result is.
        OutVehicle(vinOut, kmOut, damOut, v, k, d);
        return result;
    });
}

} // extern "C"
