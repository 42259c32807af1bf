// A C++ host built with the old string ABI of the C++ library
// (-D_GLIBCXX_USE_CXX11_ABI=0): it cannot bind to sesmark/sesmark.h, whose
// functions take the new std::string, but uses the whole library through the
// C interface. Records a card, memorises the trace, reads the VIN back.
#include <sesmark/sesmark_c.h>

#include <cstdio>
#include <memory>
#include <string>

#if _GLIBCXX_USE_CXX11_ABI
#error "build this host with -D_GLIBCXX_USE_CXX11_ABI=0"
#endif

namespace {

// A text of the library, released when it goes.
std::string Take(char* text) {
    std::unique_ptr<char, void (*)(void*)> owned(text, sesmark_free);
    return text != nullptr ? std::string(text) : std::string("(none)");
}

} // namespace

int main(int argc, char** argv) {
    sesmark_reattach(argc > 1 ? argv[1] : nullptr);
    const std::string vin = "ZX9QW000012345678";
    sesmark_new_trace();
    sesmark_store(2, 11, "DEBUT");
    sesmark_store(3, 50, vin.c_str());
    sesmark_store(2, 11, "FIN");
    const std::string path = Take(sesmark_recording_file());
    int slot = 1;
    while (slot < 100 &&
           sesmark_copy_tr_to_memo(slot, "", "", "", 1, nullptr, nullptr, nullptr) != 1)
        ++slot;
    sesmark_end_trace(1);
    std::printf("recorded %s\nmemo slot %d\n", path.c_str(), slot);

    sesmark_reader* reader = sesmark_reader_open(path.c_str());
    while (sesmark_reader_next(reader))
        if (sesmark_entry_kind(reader) == SESMARK_ENTRY_CARD)
            std::printf("read VIN %s\n", Take(sesmark_card_parameter_value(reader, 0)).c_str());
    sesmark_reader_close(reader);
    return sesmark_recording_healthy(nullptr) == 1 ? 0 : 1;
}
