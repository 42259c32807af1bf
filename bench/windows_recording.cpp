// Recording under Windows (Wine in CI), beside the floor of the same bytes
// written with one WriteFile per element: how much the library adds to the
// system's own cost of writing a session. Information, not a test.
//
//   sesmark_windows_bench TOOL-DIRECTORY [CARDS]
//
// The tool directory must hold a SETUP.CAD naming its hist\ and memo\.
#include <sesmark/sesmark_c.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A card as workshops record them: a screen with a VIN entry and two frames.
void RecordCard() {
    sesmark_store(3, 100, "7E0 03 22 F1 90 00 00 00 00");
    sesmark_store(3, 100, "7E8 10 14 62 F1 90 5A 58 39");
    sesmark_store(2, 11, "DEBUT");
    sesmark_store(3, 50, "ZX9QW000012345678");
    sesmark_store(2, 11, "FIN");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sesmark_windows_bench TOOL-DIRECTORY [CARDS]\n");
        return 2;
    }
    const std::string tool = argv[1];
    const int cards = argc > 2 ? std::atoi(argv[2]) : 2000;
    sesmark_reattach(tool.c_str());
    for (int round = 0; round < 3; ++round) {
        // The library: one session of `cards` cards in one command.
        auto start = std::chrono::steady_clock::now();
        sesmark_new_trace();
        sesmark_store(1, 7, "DEBUT");
        for (int i = 0; i < cards; ++i)
            RecordCard();
        sesmark_store(1, 7, "FIN");
        char* path = sesmark_recording_file();
        sesmark_end_trace(1);
        const double library = Seconds(start);

        // The floor: the same trace's bytes, one WriteFile per element (a
        // card from "<CARD" to its end, each other line on its own).
        std::string bytes;
        if (FILE* in = std::fopen(path, "rb")) {
            char block[65536];
            for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
                bytes.append(block, n);
            std::fclose(in);
        }
        std::vector<std::string> elements;
        for (size_t at = 0; at < bytes.size();) {
            const bool card = bytes.compare(at, 5, "<CARD") == 0;
            size_t end = card ? bytes.find("</CARD>", at) : bytes.find('\n', at);
            end = end == std::string::npos ? bytes.size() : end + (card ? 7 : 1);
            if (card && end < bytes.size() && bytes[end] == '\r')
                end += 2;
            elements.push_back(bytes.substr(at, end - at));
            at = end;
        }
        const std::string floorPath = tool + "floor.xml";
        start = std::chrono::steady_clock::now();
        HANDLE out = ::CreateFileA(floorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        for (const std::string& e : elements) {
            DWORD put = 0;
            ::WriteFile(out, e.data(), static_cast<DWORD>(e.size()), &put, nullptr);
        }
        ::CloseHandle(out);
        const double floor = Seconds(start);
        std::printf("round %d: %d cards, %zu bytes, %zu elements: library %.3f s, "
                    "WriteFile floor %.3f s, ratio %.2f\n",
                    round + 1, cards, bytes.size(), elements.size(), library, floor,
                    floor > 0 ? library / floor : 0.0);
        sesmark_free(path);
    }
    return 0;
}
