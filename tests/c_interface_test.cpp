// The C interface: the texts it hands out, its refusals, and that each twin
// answers as the C++ function it stands for.
#include "TestSupport.h"

#include <sesmark/host.h>
#include <sesmark/reader.h>
#include <sesmark/sesmark.h>
#include <sesmark/sesmark_c.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A library text as a std::string ("<null>" for NULL), released.
std::string Take(char* text) {
    // Copies first, because the text is gone after sesmark_free. The mark "<null>" keeps NULL
    // apart from an empty text in comparisons.
    std::string copy = text != nullptr ? std::string(text) : std::string("<null>");
    sesmark_free(text);
    return copy;
}

// Each text is released as it is copied, so an array may pass through here once only; afterwards
// its pointers are no longer valid.
std::vector<std::string> TakeAll(char** values, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Take(values[i]));
    return out;
}

// One recorded session: a command around a VIN card with two frames and a
// mileage card, a context, memorised in slot 2.
class CInterface : public ::testing::Test {
protected:
    // The first argument of sesmark_store is 1 for a command, 2 for a card and 3 for a value, and
    // the second is its number; "DEBUT" opens and "FIN" closes. The two frames, number 100, are
    // stored before any card is open and end up on the next one: the reader test finds "frames 2"
    // on card 11 and "frames 0" on card 12.
    void Record() {
        sesmark_new_trace();
        sesmark_store(1, 7, "DEBUT");
        sesmark_store(3, 100, "7E0 02 10 C0");
        sesmark_store(3, 100, "7E8 02 50 C0");
        sesmark_store(2, 11, "DEBUT");
        sesmark_store(3, 50, "ZX9QW000012345678");
        sesmark_store(2, 11, "FIN");
        sesmark_store(2, 12, "DEBUT");
        sesmark_store(3, 51, "4242");
        sesmark_store(2, 12, "FIN");
        sesmark_store_contexte("ECU", "KX-40 engine unit");
        sesmark_store(1, 7, "FIN");
        // Asked while the recording is still open: after sesmark_end_trace the same call gives "".
        path = Take(sesmark_recording_file());
        // A failed ASSERT leaves Record alone, not the test that called it; the trace would then
        // stay open and the test go on without its slot 2.
        ASSERT_EQ(
            sesmark_copy_tr_to_memo(2, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr), 1);
        sesmark_end_trace(1);
    }
    TempToolDir tool;
    std::string path;
};

TEST_F(CInterface, RecordsWhatTheCppInterfaceRecords) {
    Record();
    EXPECT_EQ(path, tool.Histo() + "trace1.xml");
    EXPECT_EQ(Take(sesmark_recording_file()), "");
    // Address 1 is no valid text. It stands in for an uninitialised pointer, so a call that forgot
    // to write its argument would make the test fail instead of passing by luck; later tests start
    // their pointers the same way.
    char* error = reinterpret_cast<char*>(1);
    EXPECT_EQ(sesmark_recording_healthy(&error), 1);
    EXPECT_EQ(Take(error), "");
    // Byte for byte the trace the C++ calls give, but for the time stamps.
    TempToolDir other;
    // other has moved the library to its own directory, so this recording begins with a new
    // manager and is named trace1.xml as well. The first file stays readable, since tool is still
    // alive.
    NewTrace();
    Store(1, 7, "DEBUT", 0);
    Store(3, 100, "7E0 02 10 C0", 0);
    Store(3, 100, "7E8 02 50 C0", 0);
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "ZX9QW000012345678", 0);
    Store(2, 11, "FIN", 0);
    Store(2, 12, "DEBUT", 0);
    Store(3, 51, "4242", 0);
    Store(2, 12, "FIN", 0);
    StoreContexte("ECU", "KX-40 engine unit");
    Store(1, 7, "FIN", 0);
    std::string vin, km, dam;
    CopyTrToMemo(2, vin, km, dam, 1);
    EndTrace(1);
    auto body = [](const std::string& text) {
        // The body, from the first command on; its cards carry their own time.
        std::string b = text.substr(text.find("<COMMAND"));
        // DATE_HOUR=" is 11 characters long with its opening quote, so at + 11 is the first
        // character of the value, and the text up to the next quote is cut out. The search goes on
        // from at + 1 and so does not find the emptied attribute again.
        for (std::size_t at = b.find("DATE_HOUR=\""); at != std::string::npos;
             at = b.find("DATE_HOUR=\"", at + 1))
            b.replace(at + 11, b.find('"', at + 11) - (at + 11), "");
        return b;
    };
    EXPECT_EQ(body(ReadFile(path)), body(ReadFile(other.Histo() + "trace1.xml")));
}

// Goes through the recorded trace in its order: the command, the VIN card, then the mileage card.
// A play that is refused answers 0.
TEST_F(CInterface, ReplaysWithTheValuesHandedOut) {
    Record();
    ASSERT_EQ(sesmark_simulate("trace1.xml", tool.Histo().c_str()), 1);
    int kind = 0;
    // kind goes in as 0 and comes back as 7, the command found. The card calls below pass the type
    // they expect: 11 matches the VIN card, while 5 is refused because the next card is of type
    // 12.
    EXPECT_EQ(sesmark_play(1, &kind, "DEBUT"), 1);
    EXPECT_EQ(kind, 7);
    kind = 11;
    EXPECT_EQ(sesmark_play(2, &kind, "DEBUT"), 1);
    char* value = reinterpret_cast<char*>(1);
    EXPECT_EQ(sesmark_play_param(50, &value), 1);
    EXPECT_EQ(Take(value), "ZX9QW000012345678");
    // A refused call must still write its argument: NULL replaces the invalid pointer, so a caller
    // can release the value whatever the answer was.
    value = reinterpret_cast<char*>(1);
    EXPECT_EQ(sesmark_play_param(51, &value), 0); // not on a VIN card
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(sesmark_play_param(50, nullptr), 1); // the value not wanted
    kind = 5;
    EXPECT_EQ(sesmark_play(2, &kind, "DEBUT"), 0); // a mileage card, not type 5
    EXPECT_EQ(sesmark_play(2, nullptr, "DEBUT"), 0);
    EXPECT_EQ(sesmark_end_simulate(), 1);
}

TEST_F(CInterface, PrintsTheBlocksAsArraysAndTheMemoSlot) {
    Record();
    // Prints slot 2, the one Record filled; the blocks read below belong to this print until
    // sesmark_end_print.
    ASSERT_EQ(sesmark_print(2, 0), 1);
    char* vehicle[SESMARK_INFO_VEHICLE_COUNT];
    ASSERT_EQ(sesmark_get_info_vehicle(vehicle), SESMARK_INFO_VEHICLE_COUNT);
    std::string type, dam, vin, km;
    // Asks the C++ function within the same print, so both answer from the same block. The array
    // holds its texts in the order of these arguments: type, dam, vin, km.
    GetInfoVehicle(type, dam, vin, km);
    EXPECT_EQ(TakeAll(vehicle, SESMARK_INFO_VEHICLE_COUNT),
              (std::vector<std::string>{type, dam, vin, km}));
    // Compares the 17 characters of the VIN and leaves open what the field holds after them.
    EXPECT_EQ(vin.substr(0, 17), "ZX9QW000012345678");
    char* memo[SESMARK_INFO_MEMO_COUNT];
    ASSERT_EQ(sesmark_get_info_memo(memo), SESMARK_INFO_MEMO_COUNT);
    // TakeAll goes over the whole array, although one text is looked at, because every text handed
    // out has to be released.
    EXPECT_EQ(TakeAll(memo, SESMARK_INFO_MEMO_COUNT)[0].substr(0, 1), "2"); // MEMO_PLACE
    char* client[SESMARK_INFO_CLIENT_COUNT];
    EXPECT_EQ(sesmark_get_info_client(client), SESMARK_INFO_CLIENT_COUNT);
    // The result is dropped: the call is there to release the texts.
    TakeAll(client, SESMARK_INFO_CLIENT_COUNT);
    char* pdv[SESMARK_INFO_WORKPLACE_COUNT];
    EXPECT_EQ(sesmark_get_info_pdv(pdv), SESMARK_INFO_WORKPLACE_COUNT);
    TakeAll(pdv, SESMARK_INFO_WORKPLACE_COUNT);
    char* trace[SESMARK_INFO_TRACE_COUNT];
    EXPECT_EQ(sesmark_get_info_trace(trace), SESMARK_INFO_TRACE_COUNT);
    TakeAll(trace, SESMARK_INFO_TRACE_COUNT);
    EXPECT_EQ(sesmark_get_info_trace(nullptr), 0);
    std::vector<int> kinds;
    // Each call steps to the next entry and 0 ends the walk. A card, kind 2, is noted as 100 plus
    // its type, asked for while it is the current card: types 11 and 12 become 111 and 112. The
    // end of the command gives no entry of its own, so the context, 5, comes last.
    for (int k; (k = sesmark_get_info_diag()) != 0;)
        kinds.push_back(k == 2 ? 100 + sesmark_give_card_type() : k);
    // The blocks were read by the print itself: the walk starts with the body.
    EXPECT_EQ(kinds, (std::vector<int>{1, 111, 112, 5}));
    sesmark_end_print();

    char *date = nullptr, *companion = nullptr, *model = nullptr;
    EXPECT_EQ(sesmark_get_memo_slot_info(2, &date, &companion, &model, nullptr), 1);
    // 19 characters are a day and time with all their digits, as in "05/03/2007 09:07:03".
    EXPECT_EQ(Take(date).size(), 19u);
    Take(companion);
    Take(model);
    date = reinterpret_cast<char*>(1);
    EXPECT_EQ(sesmark_get_memo_slot_info(9, &date, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(date, nullptr);
    // Here 0 means done, unlike the calls around it that answer 1. The second call finds the slot
    // already empty and answers 1.
    EXPECT_EQ(sesmark_delete_trace(2), 0);
    EXPECT_EQ(sesmark_delete_trace(2), 1);
}

TEST_F(CInterface, ReadsAndAmendsTheVehicleDataOfAStoredTrace) {
    Record();
    // The new values go in as VIN, date and mileage, while the reading call below gives type,
    // date, VIN and mileage; mixing up the two orders would still compile.
    EXPECT_EQ(sesmark_set_trace_info_vehicule(path.c_str(), "ZX9QW000099999999", "01012020", "7"),
              1);
    char *type = nullptr, *date = nullptr, *vin = nullptr, *km = nullptr;
    ASSERT_EQ(sesmark_get_trace_info_vehicule(path.c_str(), &type, &date, &vin, &km), 1);
    // Compares only the beginning of each field, as long as the value written, and not what may
    // follow it.
    EXPECT_EQ(Take(vin).substr(0, 17), "ZX9QW000099999999");
    EXPECT_EQ(Take(date).substr(0, 8), "01012020");
    EXPECT_EQ(Take(km).substr(0, 1), "7");
    Take(type);
    vin = reinterpret_cast<char*>(1);
    const std::string missing = tool.Path("none.xml");
    // A file that cannot be read answers -1, not 0, and the one text asked for still comes back as
    // NULL. The arguments not wanted are passed as NULL.
    EXPECT_EQ(sesmark_get_trace_info_vehicule(missing.c_str(), nullptr, nullptr, &vin, nullptr),
              -1);
    EXPECT_EQ(vin, nullptr);
    EXPECT_EQ(sesmark_get_trace_info_type_vehicule(missing.c_str(), &vin), -1);
    EXPECT_EQ(sesmark_set_trace_info_vehicule(missing.c_str(), "", "", ""), -1);
}

TEST_F(CInterface, ReaderHandsOutEveryEntryAndRefusesOtherKindsAccessors) {
    Record();
    sesmark_reader* r = sesmark_reader_open(path.c_str());
    ASSERT_NE(r, nullptr);
    // A new reader stands before the first entry, so there is no kind yet, though the path can be
    // asked for already.
    EXPECT_EQ(sesmark_entry_kind(r), SESMARK_ENTRY_NONE);
    EXPECT_EQ(Take(sesmark_reader_path(r)), path);
    std::vector<std::string> seen;
    // Turns each entry into one line that starts with the number of its kind, so that a single
    // comparison at the end checks the order, the kinds and the contents of the whole trace.
    while (sesmark_reader_next(r)) {
        const int kind = sesmark_entry_kind(r);
        std::string line = std::to_string(kind);
        switch (kind) {
        case SESMARK_ENTRY_HEADER_BLOCK:
            line += " " + Take(sesmark_block_tag(r));
            EXPECT_EQ(sesmark_block_length(r), sesmark_block_expected_length(r));
            // Index 0 is asked for only when the block has an attribute. Looking it up by its name
            // must then give the same value as by its index.
            if (sesmark_block_attribute_count(r) > 0) {
                const std::string name = Take(sesmark_block_attribute_name(r, 0));
                EXPECT_EQ(Take(sesmark_block_find(r, name.c_str())),
                          Take(sesmark_block_attribute_value(r, 0)));
            }
            EXPECT_EQ(Take(sesmark_block_find(r, "NO_SUCH")), "<null>");
            break;
        case SESMARK_ENTRY_COMMAND_START:
        case SESMARK_ENTRY_COMMAND_END:
            // The reader goes forward through the file and knows of the command's end only once it
            // gets there: the start gives "1 7 0" and the end "2 7 1".
            line += " " + std::to_string(sesmark_entry_command(r)) + " " +
                    std::to_string(sesmark_entry_end_seen(r));
            break;
        case SESMARK_ENTRY_CARD:
            line += " " + std::to_string(sesmark_card_type(r)) + " in " +
                    std::to_string(sesmark_entry_command(r));
            // Adds tag, number and value of each parameter, as in "VIN(50)=ZX9QW000012345678"; the
            // number is the one the value was stored under.
            for (std::size_t i = 0; i < sesmark_card_parameter_count(r); ++i)
                line += " " + Take(sesmark_card_parameter_tag(r, i)) + "(" +
                        std::to_string(sesmark_card_parameter_number(r, i)) +
                        ")=" + Take(sesmark_card_parameter_value(r, i));
            line += " frames " + std::to_string(sesmark_card_frame_count(r));
            // The stamp drops leading zeros ("24/12/2026 9:05:7"), so its length varies.
            EXPECT_THAT(Take(sesmark_card_date_hour(r)),
                        ::testing::MatchesRegex("[0-9]+/[0-9]+/[0-9]+ [0-9]+:[0-9]+:[0-9]+"));
            EXPECT_GT(sesmark_entry_line(r), 0u);
            // What belongs to other kinds is refused on a card.
            EXPECT_EQ(Take(sesmark_block_tag(r)), "<null>");
            EXPECT_EQ(Take(sesmark_frame_text(r)), "<null>");
            EXPECT_EQ(Take(sesmark_card_parameter_tag(r, 99)), "<null>");
            // A number has no NULL, so an index past the end is answered with -1.
            EXPECT_EQ(sesmark_card_parameter_number(r, 99), -1);
            break;
        case SESMARK_ENTRY_FRAME:
            line +=
                " " + std::to_string(sesmark_frame_index(r)) + " " + Take(sesmark_frame_text(r));
            break;
        case SESMARK_ENTRY_CONTEXT:
            line += " " + Take(sesmark_context_name(r)) + " " + Take(sesmark_context_text(r));
            break;
        default:
            // Takes problems as well: one found in this trace would add a line that the expected
            // list lacks.
            line += " " + Take(sesmark_problem_message(r));
        }
        seen.push_back(line);
    }
    // Five header blocks come first, then the body in file order. Frames are counted on their card
    // and then follow it as entries of their own, which is why two lines of kind 4 stand between
    // the cards.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "0 INFO_MEMO", "0 VERSION", "0 WORKPLACE", "0 CLIENT", "0 VEHICLE", "1 7 0",
                        "3 11 in 7 VIN(50)=ZX9QW000012345678 frames 2", "4 0 7E0 02 10 C0",
                        "4 1 7E8 02 50 C0", "3 12 in 7 KM(51)=4242 frames 0",
                        "5 ECU KX-40 engine unit", "2 7 1"}));
    EXPECT_EQ(sesmark_entry_kind(r), SESMARK_ENTRY_NONE);
    EXPECT_EQ(sesmark_reader_next(r), 0);
    // The whole file has been read: no bytes are left behind the last entry.
    EXPECT_EQ(sesmark_reader_offset(r), sesmark_reader_size(r));
    EXPECT_EQ(sesmark_reader_is_trace(r), 1);
    sesmark_reader_close(r);
}

// Each lent text is its copying twin's text, with its true length (a NUL byte
// inside included), on every entry of a trace and for indexes past the end;
// NULL with length 0 wherever the copy is NULL. Under ASan, a lent text read
// after the copies and the accessors of other texts is still the entry's.
TEST(CInterfaceReader, LentTextsAreTheCopiedTextsWithTheirLength) {
    using Copying = char* (*)(const sesmark_reader*, size_t);
    using Lending = const char* (*)(const sesmark_reader*, size_t, size_t*);
    // One row for each accessor. Lambdas without a capture convert to these two function pointer
    // types, so accessors with different arguments fit in one table and go through the same
    // checks.
    struct Pair {
        const char* name;
        Copying copy;
        Lending lend;
    };
    // The accessors without an index take it and pass it over.
#define SESMARK_PAIR(name)                                                                           \
    {                                                                                                \
#name,                                                                                       \
            [](const sesmark_reader* r,                                                              \
               size_t) { return sesmark_##name(r); },                                                \
                                                   [](const sesmark_reader* r, size_t,               \
                                                      size_t*                                        \
                                                          n) { return sesmark_##name##_view(r, n); } \
    }
// One name gives the whole row: # makes it the text shown on a failure, and ## joins it into the
// names of the copying accessor and its _view twin.
#define SESMARK_INDEXED_PAIR(name)                                                                 \
    {                                                                                              \
#name, [](const sesmark_reader* r, size_t i) { return sesmark_##name(r, i); },                \
     [](const sesmark_reader* r, size_t i, size_t* n) { return sesmark_##name##_view(r, i, n); }    \
    }
    const Pair pairs[] = {
        SESMARK_PAIR(reader_path),
        SESMARK_PAIR(block_tag),
        SESMARK_INDEXED_PAIR(block_attribute_name),
        SESMARK_INDEXED_PAIR(block_attribute_value),
        {"block_find", [](const sesmark_reader* r, size_t) { return sesmark_block_find(r, "VIN"); },
         [](const sesmark_reader* r, size_t, size_t* n) {
             // Looks for the VIN attribute that the vehicle block written below carries, so the
             // lookup has a text to give on that entry.
             return sesmark_block_find_view(r, "VIN", n);
         }},
        SESMARK_PAIR(card_caller),
        SESMARK_PAIR(card_recipient),
        SESMARK_PAIR(card_date_hour),
        SESMARK_INDEXED_PAIR(card_status),
        SESMARK_INDEXED_PAIR(card_parameter_tag),
        SESMARK_INDEXED_PAIR(card_parameter_value),
        SESMARK_INDEXED_PAIR(card_frame),
        SESMARK_PAIR(frame_text),
        SESMARK_PAIR(context_name),
        SESMARK_PAIR(context_text),
        SESMARK_PAIR(problem_message),
    };
#undef SESMARK_PAIR
#undef SESMARK_INDEXED_PAIR
    TempToolDir tool;
    // A card whose parameter value holds a NUL byte, a frame, a context, a
    // vehicle block, and a cut end: every kind of entry.
    const std::string nul("QZX\0NUL", 7);
    // nul has 7 bytes, the fourth of them NUL, and joining std::string objects keeps them all,
    // where a C text would stop after "QZX". The second STATUS is empty, which sets an empty text
    // beside the NULL of an index past the end. The last card breaks off inside its tag.
    tool.Write("t.xml", "<SESMARK>\n<VEHICLE TYPE=\"Kav\" VIN=\"QZXK\"/>\n"
                        "<COMMAND NAME=\"7\">\n<CARD NAME=\"11\" CALLER=\"DIAG\" RECIPIENT=\"ECU\" "
                        "DATE_HOUR=\"1/2/2026 3:4:5\">\n<PARAM>\n<ATTRIBUT NAME=\"VIN\">" +
                            nul +
                            "</ATTRIBUT>\n<ATTRIBUT NAME=\"COMTRAME\">7E0 01</ATTRIBUT>\n</PARAM>\n"
                            "<STATUS>ok</STATUS>\n<STATUS></STATUS>\n</CARD>\n"
                            "<CONTEXT NAME=\"ECU\">KX-40</CONTEXT>\n</COMMAND>\n<CARD NAME=\"1\"");
    sesmark_reader* r = sesmark_reader_open(tool.Path("t.xml").c_str());
    ASSERT_NE(r, nullptr);
    std::size_t lent = 0;
    bool nulSeen = false;
    // The limit of 100 entries ends the test even if the reader should never come to its end.
    for (int entry = 0; entry < 100 && sesmark_reader_next(r); ++entry) {
        for (const Pair& pair : pairs) {
            // Every accessor is tried on every entry, also where it does not apply. Four indexes
            // reach past the end of the lists: the vehicle block has two attributes and the card
            // two statuses.
            for (size_t index = 0; index < 4; ++index) {
                SCOPED_TRACE(std::string(pair.name) + " of entry " + std::to_string(entry) +
                             " at " + std::to_string(index));
                // Starts at a wrong value, so that a call which gives NULL has to set the length
                // to 0 itself.
                size_t length = 99;
                const char* view = pair.lend(r, index, &length);
                char* copy = pair.copy(r, index);
                EXPECT_EQ(view == nullptr, copy == nullptr);
                if (view == nullptr) {
                    EXPECT_EQ(length, 0u);
                } else {
                    // The copy ends at the first NUL, as a C text does; the
                    // view's length counts every byte.
                    EXPECT_EQ(std::string(view), std::string(copy));
                    // A NUL follows the counted bytes, so a lent text can also be used as a C
                    // text.
                    EXPECT_EQ(view[length], '\0');
                    // strlen stops at the first NUL: for the value of nul it gives 3, while the
                    // length is 7.
                    EXPECT_GE(length, std::strlen(view));
                    nulSeen = nulSeen || std::string(view, length) == nul;
                    // Still the entry's after other accessors ran.
                    const std::string before(view, length);
                    // Makes and releases another text in between. The lent text must then be at
                    // the same address with the same bytes; the length may be left out with NULL.
                    sesmark_free(sesmark_card_caller(r));
                    EXPECT_EQ(pair.lend(r, index, nullptr), view);
                    EXPECT_EQ(std::string(view, length), before);
                    ++lent;
                }
                // Outside the branches because copy may be NULL, which sesmark_free accepts.
                sesmark_free(copy);
            }
        }
    }
    EXPECT_TRUE(nulSeen);
    // Keeps the loop from passing on NULL pairs alone: more than 20 texts must really have been
    // compared.
    EXPECT_GT(lent, 20u);
    sesmark_reader_close(r);
    size_t length = 5;
    EXPECT_EQ(sesmark_card_caller_view(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

// Opening does not fail for a missing file. The reader is made all the same, gives a single entry
// that names the problem, and then ends.
TEST(CInterfaceReader, AnUnreadableFileIsOneProblemEntry) {
    sesmark_reader* r = sesmark_reader_open("/nonexistent-sesmark/trace1.xml");
    ASSERT_EQ(sesmark_reader_next(r), 1);
    ASSERT_EQ(sesmark_entry_kind(r), SESMARK_ENTRY_PROBLEM);
    EXPECT_EQ(sesmark_problem_kind(r), SESMARK_PROBLEM_UNREADABLE);
    EXPECT_NE(Take(sesmark_problem_message(r)), "<null>");
    EXPECT_STREQ(sesmark_problem_kind_name(SESMARK_PROBLEM_UNREADABLE),
                 sesmark::ProblemKindName(sesmark::ProblemKind::Unreadable));
    EXPECT_EQ(sesmark_reader_next(r), 0);
    EXPECT_EQ(sesmark_reader_is_trace(r), 0);
    sesmark_reader_close(r);
    // A null reader answers as an empty one.
    EXPECT_EQ(sesmark_reader_next(nullptr), 0);
    EXPECT_EQ(sesmark_entry_kind(nullptr), SESMARK_ENTRY_NONE);
    EXPECT_EQ(Take(sesmark_card_caller(nullptr)), "<null>");
    sesmark_reader_close(nullptr);
    sesmark_free(nullptr);
}

TEST(CInterfaceCatalogue, IsTheTableOfTheCppCatalogue) {
    const auto classes = sesmark::CardClasses();
    ASSERT_EQ(sesmark_card_class_count(), classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(sesmark_card_class_type(i), classes[i].cardType);
        // Both sides are char pointers, so EXPECT_EQ compares addresses and not characters: the
        // two interfaces must hand out the same constant, which the caller does not release.
        EXPECT_EQ(sesmark_card_class_name(i), classes[i].className); // the same constant text
        EXPECT_EQ(sesmark_card_class_label(i), classes[i].label);
        // The index coming back for each class also requires that no card type occurs twice in the
        // table.
        EXPECT_EQ(sesmark_find_card_class(classes[i].cardType), static_cast<int>(i));
        ASSERT_EQ(sesmark_card_class_row_count(i), classes[i].rows.size());
        for (std::size_t row = 0; row < classes[i].rows.size(); ++row) {
            EXPECT_EQ(sesmark_card_class_row_number(i, row), classes[i].rows[row].number);
            EXPECT_EQ(sesmark_card_class_row_tag(i, row), classes[i].rows[row].tag);
            EXPECT_EQ(sesmark_card_class_row_list(i, row), classes[i].rows[row].list ? 1 : 0);
        }
    }
    // The first index behind the table. From there on names answer NULL and counts 0, an unknown
    // card type gives -1, and an unknown problem kind has the name "" and not NULL.
    const std::size_t past = classes.size();
    EXPECT_EQ(sesmark_card_class_name(past), nullptr);
    EXPECT_EQ(sesmark_card_class_row_count(past), 0u);
    EXPECT_EQ(sesmark_card_class_row_tag(0, 9999), nullptr);
    EXPECT_EQ(sesmark_find_card_class(99), -1);
    EXPECT_STREQ(sesmark_problem_kind_name(99), "");
}

TEST(CInterfaceHost, ControlsAndQueriesAreTheCppOnes) {
    TempToolDir tool;
    EXPECT_EQ(Take(sesmark_tool_directory()), tool.Dir());
    EXPECT_STREQ(sesmark_library_version(), sesmark::LibraryVersion().c_str());
    // The start value -1 is no version number, so both must be written; the minor number is left
    // out with NULL.
    int major = -1, patch = -1;
    sesmark_library_version_numbers(&major, nullptr, &patch);
    int cppMajor, cppMinor, cppPatch;
    sesmark::LibraryVersionNumbers(cppMajor, cppMinor, cppPatch);
    EXPECT_EQ(major, cppMajor);
    EXPECT_EQ(patch, cppPatch);

    sesmark_set_display_target(1, "Brenix Scan 7");
    char* title = nullptr;
    EXPECT_EQ(sesmark_display_target(&title), 1);
    EXPECT_EQ(Take(title), "Brenix Scan 7");
    sesmark_set_display_target(0, nullptr);
    EXPECT_EQ(sesmark_display_target(nullptr), 0);
    // Any value but 0 switches it on and reads back as 1, so 5 does not survive as 5.
    sesmark_set_value_column_first(5);
    EXPECT_EQ(sesmark_value_column_first(), 1);
    EXPECT_TRUE(sesmark::ValueColumnFirst());
    // Switched off again so that the setting does not reach later tests.
    sesmark_set_value_column_first(0);

    // A recording that fails is reported with its reason.
    std::filesystem::remove_all(tool.Histo());
    // The directory is gone, so the trace file cannot be opened. That shows in the question about
    // the recording's health, which gives the path and the system's reason.
    sesmark_new_trace();
    char* error = nullptr;
    EXPECT_EQ(sesmark_recording_healthy(&error), 0);
    EXPECT_EQ(Take(error), "cannot open " + tool.Histo() + "trace1.xml: No such file or directory");
    sesmark_end_trace(1);

    // Detached, the calls refuse as documented and hand out nothing.
    sesmark_detach();
    EXPECT_EQ(Take(sesmark_get_trace_path()), "");
    EXPECT_EQ(sesmark_print(0, 0), 0);
    // 1 is the refusal here, as this call answers 0 when it has deleted something.
    EXPECT_EQ(sesmark_delete_trace(1), 1);
    char* vin = reinterpret_cast<char*>(1);
    EXPECT_EQ(sesmark_copy_tr_to_memo(1, "A", "B", "C", 1, &vin, nullptr, nullptr), 0);
    EXPECT_EQ(vin, nullptr);
    sesmark_attach();
    // The directory is cleared first, so the last check shows that sesmark_reattach sets the one
    // it is given.
    sesmark_set_tool_directory(nullptr);
    sesmark_reattach(tool.Dir().c_str());
    EXPECT_EQ(Take(sesmark_tool_directory()), tool.Dir());
}

} // namespace
