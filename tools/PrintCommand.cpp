// sesmark print (SLOT | TRACE) [--html FILE] and sesmark list [--vin V] [--json].
#include "Commands.h"
#include "Common.h"
#include "TraceReading.h"

#include <sesmark/sesmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string CardTitle(const BodyElement& e) {
    const std::string name = CardTypeName(e.m_Number);
    return "card " + std::to_string(e.m_Number) + (name.empty() ? "" : " (" + name + ")");
}

void WriteTextReport(std::ostream& out, const std::string& title, const PrintResult& print) {
    out << "Trace " << Latin1ToUtf8(title) << '\n';
    for (const HeaderBlock& block : print.m_Header) {
        out << '\n' << block.m_Name << '\n';
        for (const auto& [label, value] : block.m_Fields)
            if (!value.empty())
                out << "  " << label << ": " << Latin1ToUtf8(value) << '\n';
    }
    out << "\nbody\n";
    for (const BodyElement& e : print.m_Body) {
        if (e.m_Kind == TR_COMMAND) {
            out << "  command " << e.m_Number << '\n';
        } else if (e.m_Kind == TR_CONTEXT) {
            out << "    context\n";
        } else {
            out << "    " << CardTitle(e) << '\n';
            for (const ParamValue& p : e.m_Params) {
                if (p.m_Value.empty())
                    continue; // attributes the card has but the session never set
                if (p.m_Number == 100)
                    out << "      frames: " << SplitList(p.m_Value).size() << '\n';
                else
                    out << "      " << p.m_Number << " = " << Latin1ToUtf8(p.m_Value) << '\n';
            }
        }
    }
}

std::string HtmlReport(const std::string& title, const PrintResult& print) {
    std::ostringstream h;
    const std::string t = HtmlEscape(Latin1ToUtf8(title));
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Trace " << t << "</title>\n<style>\n"
      << "body{font-family:sans-serif;margin:2em;color:#222}\n"
      << "table{border-collapse:collapse;margin-bottom:1em}\n"
      << "th,td{border:1px solid #999;padding:2px 8px;text-align:left;vertical-align:top}\n"
      << "th{background:#eee}\n.block{display:inline-block;margin-right:1em;vertical-align:top}\n"
      << ".timeline{border-left:3px solid #468;padding-left:1em}\n"
      << ".command{font-weight:bold;margin-top:.8em}\n"
      << ".card{margin:.4em 0 .4em 1em;border:1px solid #bbb;padding:.3em .6em}\n"
      << "code{font-family:monospace}\n"
      << "@media print{details{display:block}.card{break-inside:avoid}}\n"
      << "</style>\n</head>\n<body>\n<h1>Trace " << t << "</h1>\n<section id=\"header\">\n";
    for (const HeaderBlock& block : print.m_Header) {
        h << "<table class=\"block\" id=\"" << block.m_Name << "\">\n<tr><th colspan=\"2\">"
          << block.m_Name << "</th></tr>\n";
        for (const auto& [label, value] : block.m_Fields)
            h << "<tr><th>" << HtmlEscape(label) << "</th><td>" << HtmlEscape(Latin1ToUtf8(value))
              << "</td></tr>\n";
        h << "</table>\n";
    }
    h << "</section>\n<h2>Session</h2>\n<section class=\"timeline\" id=\"body\">\n";
    for (const BodyElement& e : print.m_Body) {
        if (e.m_Kind == TR_COMMAND) {
            h << "<div class=\"command\">command " << e.m_Number << "</div>\n";
        } else if (e.m_Kind == TR_CONTEXT) {
            h << "<div class=\"context\">context</div>\n";
        } else {
            h << "<div class=\"card\" data-type=\"" << e.m_Number << "\">\n<div>"
              << HtmlEscape(CardTitle(e)) << "</div>\n<table>\n";
            for (const ParamValue& p : e.m_Params) {
                if (p.m_Value.empty())
                    continue;
                if (p.m_Number == 100) {
                    const std::vector<std::string> frames = SplitList(p.m_Value);
                    h << "<tr><th>" << p.m_Number << "</th><td><details><summary>" << frames.size()
                      << " frames</summary>\n";
                    for (const std::string& frame : frames)
                        h << "<div><code>" << HtmlEscape(Latin1ToUtf8(frame)) << "</code></div>\n";
                    h << "</details></td></tr>\n";
                } else {
                    h << "<tr><th>" << p.m_Number << "</th><td>"
                      << HtmlEscape(Latin1ToUtf8(p.m_Value)) << "</td></tr>\n";
                }
            }
            h << "</table>\n</div>\n";
        }
    }
    h << "</section>\n</body>\n</html>\n";
    return h.str();
}

bool IsSlotNumber(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

int RunPrint(const CliContext& context, const std::string& target, const std::string& html) {
    return PrintReport(context.AttachedToolDir(), target, html);
}

// One history or memo slot as the list shows it.
struct SlotRow {
    std::string m_Kind; // "history" or "memo"
    int m_Slot = 0;
    std::string m_Path;
    std::string m_Date; // memo: the memo date; history: the file's time
    std::string m_Type, m_Vin, m_Km, m_Dam;
    std::string m_Companion, m_Model, m_Registration;
};

std::string FileTime(const fs::path& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    if (ec)
        return std::string();
    const auto system = std::chrono::file_clock::to_sys(time);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &tm);
    return text;
}

void ReadVehicle(SlotRow& row) {
    GetTraceInfoVehicule(row.m_Path, row.m_Type, row.m_Dam, row.m_Vin, row.m_Km);
}

std::vector<SlotRow> CollectSlots(const std::string& toolDir) {
    const ToolPaths paths = ReadToolPaths(toolDir);
    std::vector<SlotRow> rows;
    std::error_code ec;
    std::vector<int> history;
    for (const auto& entry : fs::directory_iterator(paths.m_Histo, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 9 && name.rfind("trace", 0) == 0 &&
            name.substr(name.size() - 4) == ".xml" && IsSlotNumber(name.substr(5, name.size() - 9)))
            history.push_back(std::stoi(name.substr(5, name.size() - 9)));
    }
    std::sort(history.begin(), history.end());
    for (const int slot : history) {
        SlotRow row;
        row.m_Kind = "history";
        row.m_Slot = slot;
        row.m_Path = paths.m_Histo + "trace" + std::to_string(slot) + ".xml";
        row.m_Date = FileTime(row.m_Path);
        ReadVehicle(row);
        rows.push_back(row);
    }
    std::vector<int> memos;
    for (const auto& entry : fs::directory_iterator(paths.m_Memo, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 10 && name.rfind("traceS", 0) == 0 &&
            name.substr(name.size() - 4) == ".xml" &&
            IsSlotNumber(name.substr(6, name.size() - 10)))
            memos.push_back(std::stoi(name.substr(6, name.size() - 10)));
    }
    std::sort(memos.begin(), memos.end());
    for (const int slot : memos) {
        SlotRow row;
        row.m_Kind = "memo";
        row.m_Slot = slot;
        row.m_Path = paths.m_Memo + "traceS" + std::to_string(slot) + ".xml";
        GetInfoMemo(slot, row.m_Date, row.m_Companion, row.m_Model, row.m_Registration);
        ReadVehicle(row);
        rows.push_back(row);
    }
    return rows;
}

std::string Column(const std::string& text, std::size_t width) {
    const std::string utf8 = Latin1ToUtf8(text);
    std::size_t shown = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++shown;
    return utf8 + std::string(shown < width ? width - shown : 1, ' ');
}

} // namespace

int PrintReport(const std::string& toolDir, const std::string& target, const std::string& html) {
    PrintResult print;
    std::string title = target;
    if (IsSlotNumber(target)) {
        const ToolPaths paths = ReadToolPaths(toolDir);
        print = PrintMemoSlot(ParseSlot(target), paths.m_Memo);
        title = "memo slot " + target;
    } else {
        print = PrintTraceFile(target, toolDir);
    }
    if (html.empty()) {
        WriteTextReport(std::cout, title, print);
    } else {
        WriteBytes(html, HtmlReport(title, print));
        std::cout << "wrote " << html << '\n';
    }
    return kExitDone;
}

int ListSlots(const std::string& toolDir, const std::string& vin, bool json) {
    std::vector<SlotRow> rows = CollectSlots(toolDir);
    if (!vin.empty())
        std::erase_if(rows, [&vin](const SlotRow& r) { return r.m_Vin != vin; });
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const SlotRow& r : rows) {
            nlohmann::json item = {{"kind", r.m_Kind},
                                   {"slot", r.m_Slot},
                                   {"path", Latin1ToUtf8(r.m_Path)},
                                   {"date", Latin1ToUtf8(r.m_Date)},
                                   {"type", Latin1ToUtf8(r.m_Type)},
                                   {"vin", Latin1ToUtf8(r.m_Vin)},
                                   {"km", Latin1ToUtf8(r.m_Km)},
                                   {"dam", Latin1ToUtf8(r.m_Dam)}};
            if (r.m_Kind == "memo")
                item["memo"] = {{"companion", Latin1ToUtf8(r.m_Companion)},
                                {"model", Latin1ToUtf8(r.m_Model)},
                                {"registration", Latin1ToUtf8(r.m_Registration)}};
            list.push_back(item);
        }
        std::cout << list.dump(2) << '\n';
        return kExitDone;
    }
    std::cout << Column("slot", 11) << Column("date", 21) << Column("vehicle", 22)
              << Column("VIN", 19) << Column("km", 9) << "memo\n";
    for (const SlotRow& r : rows) {
        const std::string memo =
            r.m_Kind == "memo"
                ? Latin1ToUtf8(r.m_Companion + (r.m_Model.empty() ? "" : ", " + r.m_Model))
                : "";
        std::cout << Column(r.m_Kind + " " + std::to_string(r.m_Slot), 11) << Column(r.m_Date, 21)
                  << Column(r.m_Type, 22) << Column(r.m_Vin, 19) << Column(r.m_Km, 9) << memo
                  << '\n';
    }
    if (rows.empty())
        std::cout << "(no traces)\n";
    return kExitDone;
}

void AddPrintCommands(CLI::App& app, CliContext& context) {
    auto* print = app.add_subcommand(
        "print", "print a memo slot or any trace file through the library's print extraction");
    auto target = std::make_shared<std::string>();
    auto html = std::make_shared<std::string>();
    print->add_option("TARGET", *target, "a memo slot number, or a trace file")->required();
    print->add_option("--html", *html, "write a printable HTML page to this file");
    print->callback([&context, target, html] {
        context.m_Action = [&context, target, html] { return RunPrint(context, *target, *html); };
    });

    auto* list = app.add_subcommand("list", "list the history and memo slots");
    auto vin = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    list->add_option("--vin", *vin, "only the traces of this VIN");
    list->add_flag("--json", *json, "write JSON (UTF-8)");
    list->callback([&context, vin, json] {
        context.m_Action = [&context, vin, json] {
            return ListSlots(context.AttachedToolDir(), *vin, *json);
        };
    });
}

} // namespace cli
