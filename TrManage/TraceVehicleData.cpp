#include "TrManage/TraceVehicleData.h"

#include "TrManage/CTrIVhc.h"
#include "TrManage/TraceLineRewriter.h"
#include "platform/Text.h"
#include "platform/TraceStream.h"

namespace {

// The next line that can be a header block's: a line longer than any of
// them is passed over without being kept.
bool ReadLine(TraceStream& in, std::string& line) {
    bool ended, cut;
    while (TraceLineRewriter::ReadLine(in, line, ended, cut)) {
        if (!cut)
            return true;
        TraceLineRewriter::PassRestOfLine(in);
    }
    return false;
}

// The value of name on a stripped line: from behind the quote that follows
// "name=" to the last character (the closing quote), or false.
bool ValueOf(const std::string& line, const std::string& name, std::string& value) {
    const std::size_t at = line.find(name + "=");
    if (at == std::string::npos)
        return false;
    const std::size_t start = at + name.size() + 2;
    value = start < line.size() ? line.substr(start, line.size() - start - 1) : std::string();
    return true;
}

bool Meaningful(const std::string& value) {
    return !value.empty() && value.find_first_not_of(' ') != std::string::npos;
}

std::string Trimmed(const std::string& value) {
    return std::string(text::TrimRight(value, " "));
}

} // namespace

int ReadTraceVehicle(const std::string& path, std::string& type, std::string& date,
                     std::string& vin, std::string& km) {
    date.clear();
    vin.clear();
    km.clear();
    TraceStream in;
    if (!in.Open(path, TraceStream::kRead))
        return -1;
    std::string raw;
    while (ReadLine(in, raw)) {
        const std::string line(text::Trim(raw));
        if (line.empty())
            continue;
        struct Target {
            const char* name;
            std::string& out;
        } targets[] = {{"TYPE", type}, {"VIN", vin}, {"DAM", date}, {"KM", km}};
        bool sawKM = false;
        for (Target& t : targets) {
            std::string value;
            if (!ValueOf(line, t.name, value))
                continue;
            if (Meaningful(value))
                t.out = Trimmed(value);
            sawKM = sawKM || &t.out == &km;
        }
        if (sawKM)
            break; // the vehicle block's last line, blank or not
    }
    return 1;
}

int ReadTraceVehicleType(const std::string& path, std::string& type) {
    TraceStream in;
    if (!in.Open(path, TraceStream::kRead))
        return -1;
    std::string raw, value;
    while (ReadLine(in, raw)) {
        const std::string line(text::Trim(raw));
        if (!line.empty() && ValueOf(line, "TYPE", value)) {
            if (Meaningful(value))
                type = Trimmed(value);
            break;
        }
    }
    return 1;
}

int WriteTraceVehicle(const std::string& path, const std::string& vin, const std::string& dam,
                      const std::string& km, const std::string& recordingPath) {
    // Each line as the vehicle block writes it: its layout gives lead and width.
    const InfoLayout& layout = CTrIVhc::Layout();
    struct Replacement {
        std::string key;
        std::string text;
    };
    std::vector<Replacement> replacements;
    for (const auto& [name, value] :
         {std::pair<const char*, const std::string*>{"VIN", &vin}, {"DAM", &dam}, {"KM", &km}})
        if (const InfoLine* line = layout.Find(name))
            replacements.push_back({line->Key(), line->Text(*value)});

    int replaced = 0;
    return TraceLineRewriter::Rewrite(path, recordingPath, [&](std::string& text) {
        std::string name;
        if (TraceLineRewriter::NameBeforeEquals(text, name)) {
            for (const Replacement& r : replacements) {
                if (name != r.key)
                    continue;
                text = r.text;
                ++replaced;
            }
        }
        return replaced < 3; // the three lines of the vehicle block
    });
}
