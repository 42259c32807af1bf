// Loading "infopdv.xml" from any bytes. A record loaded from the input is saved
// and the saved file loaded into a second record; saving that one must give the
// same fields again: what the loader takes from a line, the writer writes back
// so that the loader takes it again unchanged.
#include "FuzzSupport.h"

#include <sesmark/InfoPointDeVente.h>

namespace {
// The saved file without its first two lines (the date and time of the save).
std::string Fields(const std::string& saved) {
    size_t at = 0;
    for (int i = 0; i < 2 && at != std::string::npos; ++i) {
        at = saved.find('\n', at);
        if (at != std::string::npos)
            ++at;
    }
    return at == std::string::npos ? std::string() : saved.substr(at);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ToolDir::Get();
    const std::string& path = fuzz::InputFile::Get().Write(data, size);

    InfoPointDeVente first;
    fuzz::Require(first.Charger_(path) == 1, "a readable file loads");
    fuzz::Require(first.EstVide() == 0, "a loaded record is not empty");
    first.SauveGarder();
    const std::string saved = fuzz::ReadWhole(first.GetFilePath());

    InfoPointDeVente second;
    second.Charger_(first.GetFilePath());
    second.SauveGarder();
    const std::string again = fuzz::ReadWhole(second.GetFilePath());
    fuzz::Require(!Fields(saved).empty(), "the saved file holds the fields");
    fuzz::Require(Fields(saved) == Fields(again), "saved fields load back unchanged");
    return 0;
}
