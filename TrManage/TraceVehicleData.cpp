#include "TrManage/TraceVehicleData.h"

#include "TrManage/CTrInfo.h"
#include "platform/FileOps.h"
#include "platform/TraceStream.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

const char* const kBlanks = " \t\r\n";

std::string Strip(const std::string& s) {
    const std::size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

// Reads one line (without its "\n") of any length; false at the end. ended
// tells whether the line had its "\n" (the last line of a trace has none).
bool ReadLine(TraceStream& in, std::string& line, bool& ended) {
    line.clear();
    int c = in.Get();
    if (c < 0)
        return false;
    while (c >= 0 && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = in.Get();
    }
    ended = c == '\n';
    return true;
}

bool ReadLine(TraceStream& in, std::string& line) {
    bool ended;
    return ReadLine(in, line, ended);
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
    const std::size_t e = value.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : value.substr(0, e + 1);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) || a == b;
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
        const std::string line = Strip(raw);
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
        const std::string line = Strip(raw);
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
    if (SameFile(path, recordingPath))
        return -1; // the recorder writes into this file
    TraceStream in;
    if (!in.Open(path, TraceStream::kRead))
        return -1;
    const std::string temporary = path + ".sesmark-tmp";
    FileOps::Remove(temporary);
    const int out = FileOps::Open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return -1;

    // Each value as the vehicle block holds it: 30 characters, sanitised.
    auto fixed = [](const std::string& text) {
        FixedValue v(30);
        v.Set(text);
        v.Clean();
        return std::string(v.Text());
    };
    struct Replacement {
        const char* name;
        std::string lead;
        std::string value;
    } replacements[] = {{"VIN", std::string(10, ' '), fixed(vin)},
                        {"DAM", std::string(10, ' '), fixed(dam)},
                        {"KM", std::string(11, ' '), fixed(km)}};

    bool ok = true;
    int replaced = 0;
    bool ended = true;
    std::string line, text;
    while (ok && replaced < 3 && ReadLine(in, line, ended)) {
        text = line;
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string name = Strip(line.substr(0, eq));
            for (const Replacement& r : replacements) {
                if (name != r.name)
                    continue;
                text = r.lead + r.name + "=\"" + r.value + "\"";
                if (!line.empty() && line.back() == '\r')
                    text.push_back('\r'); // a Windows trace keeps its line ends
                ++replaced;
            }
        }
        if (ended)
            text.push_back('\n');
        ok = FileOps::WriteAll(out, text.data(), text.size());
    }
    // The rest unchanged, byte for byte (the last line may have no line end).
    char block[65536];
    for (std::size_t n; ok && (n = in.Read(block, sizeof block)) > 0;)
        ok = FileOps::WriteAll(out, block, n);
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (!ok || !FileOps::Rename(temporary, path)) {
        FileOps::Remove(temporary);
        return -1;
    }
    return 1;
}
