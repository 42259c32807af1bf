// A small host of libsesmark: records a short session (a command around a VIN
// card with one communication frame, a context), memorises it in the first
// free memo slot, prints the memo through the print functions and reads the
// recorded file back with the trace reader. It prints what it does, line by
// line (examples/c_host.c does the same through the C interface), and exits
// with 1 and a message when the tool directory has no SETUP.CAD (the library
// would then record into files named from its "Not found" defaults, in the
// current directory) or when the recording could not be written.
//
//   minimal_host [tool-directory]
//
// The tool directory holds the tool's SETUP.CAD, which names the history and
// memo directories.
#include <sesmark/host.h>
#include <sesmark/reader.h>
#include <sesmark/sesmark.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

void Record() {
    NewTrace();
    Store(TR_COMMAND, 7, "DEBUT", 0);
    Store(TR_PARAM, TR_PARAM_COMTRAME, "7E0 02 10 C0", 0); // goes to the next card
    Store(TR_CARD, TR_CARD_VIN, "DEBUT", 0);
    Store(TR_PARAM, TR_PARAM_VIN, "ZX9QW000012345678", 0);
    Store(TR_CARD, TR_CARD_VIN, "FIN", 0);
    StoreContexte("ECU", "KX-40 engine unit");
    Store(TR_COMMAND, 7, "FIN", 0);
}

// The first free memo slot receives a copy of the running trace; 0 when none.
int Memorise() {
    for (int slot = 1; slot < 100; ++slot) {
        std::string vin, km, dam;
        if (CopyTrToMemo(slot, vin, km, dam, 1) == 1)
            return slot;
    }
    return 0;
}

void PrintMemo(int slot) {
    if (Print(slot, 0) != 1) {
        std::cout << "print: nothing to print\n";
        return;
    }
    std::string type, dam, vin, km;
    GetInfoVehicle(type, dam, vin, km);
    std::cout << "print: vehicle " << vin << '\n';
    for (int kind; (kind = GetInfoDiag()) != 0;) {
        if (kind == TR_CARD)
            std::cout << "print: card " << GiveCardType() << '\n';
        else if (kind == TR_COMMAND || kind == TR_CONTEXT)
            std::cout << "print: " << (kind == TR_COMMAND ? "command" : "context") << '\n';
    }
    EndPrint();
}

void ReadBack(const std::string& path) {
    sesmark::TraceReader reader(path);
    sesmark::Entry entry;
    while (reader.Next(entry)) {
        switch (entry.kind) {
        case sesmark::EntryKind::HeaderBlock:
            std::cout << "read: block " << entry.block.tag << '\n';
            break;
        case sesmark::EntryKind::CommandStart:
            std::cout << "read: command " << entry.command << " start\n";
            break;
        case sesmark::EntryKind::CommandEnd:
            std::cout << "read: command " << entry.command << " end\n";
            break;
        case sesmark::EntryKind::Card:
            std::cout << "read: card " << entry.card.type << '\n';
            for (const sesmark::Parameter& p : entry.card.parameters)
                std::cout << "read:   " << p.tag << " = " << p.value << '\n';
            break;
        case sesmark::EntryKind::Frame:
            std::cout << "read:   frame " << entry.frame << '\n';
            break;
        case sesmark::EntryKind::Context:
            std::cout << "read: context " << entry.context.name << '\n';
            break;
        case sesmark::EntryKind::Problem:
            std::cout << "read: problem " << entry.problem.message << '\n';
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    sesmark::Reattach(argc > 1 ? argv[1] : "");
    const std::string setup = sesmark::ToolDirectory() + "SETUP.CAD";
    if (!std::ifstream(setup)) {
        std::cerr << "minimal_host: " << setup
                  << ": cannot be read: the tool directory needs its setup (sesmark init "
                  << sesmark::ToolDirectory() << " makes one)\n";
        return 1;
    }
    Record();
    const std::string path = sesmark::RecordingFile();
    if (path.empty()) {
        std::cerr << "minimal_host: no trace is being recorded (NewTrace opened no file)\n";
        EndTrace(1);
        return 1;
    }
    const int slot = Memorise();
    EndTrace(1);

    std::string error;
    if (!sesmark::RecordingHealthy(error)) {
        std::cerr << "minimal_host: the trace is not recorded whole: " << error << '\n';
        return 1;
    }
    std::cout << "recorded " << path << '\n' << "memo slot " << slot << '\n';
    if (slot != 0)
        PrintMemo(slot);
    ReadBack(path);
    return 0;
}
