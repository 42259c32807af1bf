/*
 * Renders a stream of trace entries as one HTML page. Add gathers facts from each entry and, once
 * the header blocks are past, also renders the entry into the spool m_Body. End then writes the
 * parts built from the facts to m_Out, copies the spool behind them and fills in the card counts
 * at the marks left there. The calls therefore run Begin, Add for each entry, End. Links from the
 * summary and the contents to the sections rest on one numbering: the section at index i of
 * m_Commands has the id "s" followed by i + 1, so gathering and rendering must open sections in
 * step.
 */
#include "HtmlReport.h"

#include "Common.h"
#include "ReaderOutput.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace cli {

namespace {

// Screen and print styles: compact on screen; in print the frames expanded,
// no heading left alone at a page's foot, no card cut across pages when it
// fits on one.
constexpr const char* kStyle =
    R"css(:root{--ink:#1c2530;--muted:#5a6675;--line:#c8d0da;--head:#edf1f5;--accent:#1f5c88}
*{box-sizing:border-box}
body{font:14px/1.45 system-ui,"Segoe UI",Helvetica,Arial,sans-serif;color:var(--ink);margin:0 auto;max-width:64em;padding:1.2em 1.5em}
a{color:var(--accent)}
header.doc{border-bottom:3px solid var(--accent);padding-bottom:.6em;margin-bottom:.8em}
.kicker{margin:0;color:var(--muted);text-transform:uppercase;letter-spacing:.06em;font-size:.8em}
h1{font-size:1.55em;margin:.1em 0 .4em}
h1 .vin{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-weight:normal;color:var(--muted);margin-left:.4em}
h2{font-size:1.2em;margin:1.1em 0 .4em;border-bottom:1px solid var(--line);padding-bottom:.15em}
h2 .sub,h3 .sub{font-weight:normal;color:var(--muted);font-size:.85em;margin-left:.5em}
h3{font-size:1em;margin:.2em 0 .3em}
dl.facts{display:grid;grid-template-columns:repeat(auto-fill,minmax(13em,1fr));gap:.35em 1.2em;margin:0}
dl.facts div{min-width:0}
#fact-workshop{grid-column:span 2}
dl.facts dt{color:var(--muted);font-size:.8em}
dl.facts dd{margin:0;font-weight:600;overflow-wrap:anywhere}
p.memo{margin:.6em 0 0;color:var(--muted)}
table{border-collapse:collapse;width:100%;margin:.25em 0 .5em}
th,td{border:1px solid var(--line);padding:2px 7px;text-align:left;vertical-align:top;overflow-wrap:anywhere}
th{background:var(--head);font-weight:600}
table.kv th{width:32%}
th small{font-weight:normal;color:var(--muted)}
nav.toc ol{margin:.2em 0;padding-left:1.6em;columns:2 18em}
nav.toc li{break-inside:avoid}
nav.toc .sub{color:var(--muted);font-size:.85em}
#filter{margin:.8em 0;padding:.4em .6em;background:var(--head);border-radius:4px}
#filter input{font:inherit;width:18em;margin-left:.4em}
#filter output{color:var(--muted);margin-left:.6em}
.card{border:1px solid var(--line);border-radius:4px;padding:.35em .7em .2em;margin:.45em 0}
.card h3 time{font-weight:normal;color:var(--muted);margin-left:.5em}
.context{margin:.35em 0;padding:.1em .6em;border-left:3px solid var(--accent);font-style:italic}
.problem{margin:.4em 0;padding:.2em .6em;border-left:3px solid #b00;color:#900;font-weight:600}
.frames{margin:.15em 0 .35em}
.frames .toggle{position:absolute;opacity:0;pointer-events:none}
.frames label{cursor:pointer;color:var(--accent);font-size:.9em}
.frames label::before{content:"\25B8  "}
.frames .toggle:checked+label::before{content:"\25BE  "}
.frames .toggle:focus-visible+label{outline:2px solid var(--accent)}
.frames .toggle:not(:checked)~pre{display:none}
.frames pre{font:12px/1.35 ui-monospace,"DejaVu Sans Mono",monospace;background:#f5f7f9;border:1px solid var(--line);padding:.35em .5em;margin:.2em 0;white-space:pre-wrap;overflow-wrap:anywhere}
.more{color:var(--muted);font-size:.85em}
footer{margin-top:1.5em;border-top:1px solid var(--line);padding-top:.4em;color:var(--muted);font-size:.85em}
[hidden]{display:none!important}
@page{size:A4;margin:14mm 12mm}
@media print{
body{max-width:none;padding:0;font-size:9pt;line-height:1.3}
h1{font-size:1.45em}
h2{margin:.7em 0 .3em}
th,td{padding:1px 5px}
.card{margin:.3em 0;padding:.2em .5em .1em}
table{margin:.15em 0 .3em}
.frames pre{font-size:8pt;padding:.2em .4em}
a{color:inherit;text-decoration:none}
#filter{display:none!important}
.frames label{display:none}
.frames .toggle~pre{display:block!important}
h1,h2,h3{break-after:avoid;page-break-after:avoid}
.keep,.card,tr,dl.facts{break-inside:avoid;page-break-inside:avoid}
nav.toc ol{columns:2}
})css";

// Applies the filter box: cards whose text holds the filter's words stay,
// the others and the sections left empty are hidden. "#filter=TEXT" in the
// address fills it in.
constexpr const char* kScript = R"js((function(){
var box=document.getElementById("filter");if(!box)return;box.hidden=false;
var input=document.getElementById("filter-text"),count=document.getElementById("filter-count");
var cards=[].slice.call(document.querySelectorAll(".card"));
var sections=[].slice.call(document.querySelectorAll("section.command"));
function apply(){var q=input.value.trim().toLowerCase(),shown=0;
cards.forEach(function(c){var hit=!q||c.textContent.toLowerCase().indexOf(q)>=0;c.hidden=!hit;if(hit)shown++;});
sections.forEach(function(s){s.hidden=!!q&&!s.querySelector(".card:not([hidden])");});
count.textContent=q?shown+" of "+cards.length+" cards":"";}
input.addEventListener("input",apply);
var m=/^#filter=(.*)$/.exec(location.hash);if(m){input.value=decodeURIComponent(m[1]);}
apply();})();)js";

// The language of the page: the workplace block's, when it is a language tag.
std::string PageLanguage(const std::string& language) {
    std::string tag;
    // The cast matters for bytes above 0x7F: they are negative where char is signed, and tolower
    // is undefined for such values.
    for (const char c : language)
        tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length of the leading run of letters a to z: "fr-be" gives 2, "english" gives 7 and an
    // empty text gives 0.
    const auto letters =
        std::find_if(tag.begin(), tag.end(), [](char c) { return !(c >= 'a' && c <= 'z'); }) -
        tag.begin();
    // A language tag starts with two or three letters here, so "FR" goes on as "fr", while
    // "english" and an empty text both give "en".
    if (letters < 2 || letters > 3)
        return "en";
    // After the letters only letters, digits and hyphens may follow: "fr-be" is kept, "fr_be"
    // gives "en" because of the underscore.
    for (std::size_t i = static_cast<std::size_t>(letters); i < tag.size(); ++i)
        if (!(std::isalnum(static_cast<unsigned char>(tag[i])) || tag[i] == '-'))
            return "en";
    return tag;
}

// A date of the trace with its ISO form for <time> when it has one.
std::string TimeElement(const std::string& date) {
    const std::string iso = IsoDateTime(date);
    // A date without an ISO form is still shown, as plain escaped text, so an odd date in the
    // trace is not lost from the page.
    if (iso.empty())
        return HtmlReport::Text(date);
    return "<time datetime=\"" + iso + "\">" + HtmlReport::Text(date) + "</time>";
}

// The title is finished HTML, with the label already escaped and a UTF-8 middle dot before it, so
// callers write it without passing it through Text. A type with no known class, or with an empty
// label, keeps the number alone, such as "Card 12".
std::string CardTitle(int type) {
    const sesmark::CardClass* cls = sesmark::FindCardClass(type);
    std::string title = "Card " + std::to_string(type);
    if (cls != nullptr && cls->label != nullptr && *cls->label != '\0')
        title += std::string(" \xC2\xB7 ") + HtmlReport::Text(cls->label);
    return title;
}

// Number 0 stands for the entries that belong to no command. The contents and the section headings
// both take their wording from here, so a link and its target read the same.
std::string SectionTitle(int number) {
    return number == 0 ? std::string("Outside commands") : "Command " + std::to_string(number);
}

// Only 1 takes the first form, so zero gives "0 cards". The forms may carry a verb as well, as the
// footer does with "frame is" and "frames are".
std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The header block's attributes that hold a value.
std::vector<std::pair<std::string, std::string>>
FilledAttributes(const sesmark::HeaderBlock& block) {
    std::vector<std::pair<std::string, std::string>> filled;
    for (const sesmark::Attribute& a : block.attributes) {
        // The padding at the end is cut before the test, so a value made of blanks alone counts as
        // empty. Names and values are returned unescaped, in the order of the block; the callers
        // pass them through Text.
        const std::string value = TrimRight(a.value);
        if (!value.empty())
            filled.emplace_back(a.name, value);
    }
    return filled;
}

} // namespace

std::string HtmlReport::Path(const std::string& path) {
    std::string out;
    out.reserve(path.size() + 16);
    // The last argument asks for the HTML form. Paths have a function of their own because Text
    // reads its input as ISO-8859-1, which a file-system path need not be.
    AppendShownPath(out, path, true);
    return out;
}

// The input must be raw trace text. Passing a result through a second time would escape its
// entities again and take its UTF-8 bytes for ISO-8859-1 characters.
std::string HtmlReport::Text(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size() + 16);
    AppendShown(out, latin1, true);
    return out;
}

void HtmlReport::WriteHead(const std::string& title) {
    const std::string type = m_Facts.Value("VEHICLE", "TYPE");
    const std::string vin = m_Facts.Value("VEHICLE", "VIN");
    std::string pageTitle = "Diagnostic report";
    // The parts that are known are joined by en dashes, in the order type, VIN, session date; an
    // empty one leaves no dash behind.
    for (const std::string& part : {type, vin, m_Facts.m_SessionDate})
        if (!part.empty())
            pageTitle += " \xE2\x80\x93 " + Text(part);
    // The title given to Begin is a fallback for when neither type nor VIN is known. A session
    // date alone does not replace it: the page title then holds the date followed by that title.
    if (type.empty() && vin.empty())
        pageTitle += " \xE2\x80\x93 " + Path(title);
    // The page declares UTF-8, so all trace text has to go through Text or Path before it is
    // written. The style sheet is embedded as it is, which keeps the page in a single file.
    m_Out << "<!DOCTYPE html>\n<html lang=\""
          << Text(PageLanguage(m_Facts.Value("WORKPLACE", "LANGUAGE"))) << "\">\n<head>\n"
          << "<meta charset=\"utf-8\">\n"
          << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          << "<meta name=\"generator\" content=\"sesmark " SESMARK_CLI_VERSION "\">\n"
          << "<title>" << pageTitle << "</title>\n<style>\n"
          << kStyle << "\n</style>\n</head>\n<body>\n";
}

void HtmlReport::WriteHeading(const std::string& shownPath) {
    const TraceFacts& f = m_Facts;
    const std::string type = f.Value("VEHICLE", "TYPE");
    const std::string vin = f.Value("VEHICLE", "VIN");
    m_Out << "<header class=\"doc\" id=\"top\">\n<p class=\"kicker\">Diagnostic session "
             "report</p>\n<h1>"
          << (type.empty() ? std::string("Vehicle") : Text(type));
    if (!vin.empty())
        m_Out << " <span class=\"vin\">" << Text(vin) << "</span>";
    m_Out << "</h1>\n<dl class=\"facts\">\n";
    // Writes one label and value pair, or nothing when the value is empty. The value is written as
    // it is, so it must already be HTML. The ids are fixed names; the style sheet uses
    // "fact-workshop" to let that entry span two columns.
    auto fact = [this](const char* label, const std::string& html, const char* id) {
        if (!html.empty())
            m_Out << "<div id=\"" << id << "\"><dt>" << label << "</dt><dd>" << html
                  << "</dd></div>\n";
    };
    fact("VIN", Text(vin), "fact-vin");
    const std::string km = f.Value("VEHICLE", "KM");
    // The unit is added only to a mileage that exists; otherwise " km" alone would make the value
    // non-empty and the entry would appear without a number. The telephone line below guards its
    // "Tel. " prefix in the same way.
    fact("Mileage", km.empty() ? km : Text(km) + " km", "fact-km");
    fact("First registration", Text(f.Value("VEHICLE", "DAM")), "fact-dam");
    fact("Session", f.m_SessionDate.empty() ? std::string() : TimeElement(f.m_SessionDate),
         "fact-session");
    std::string workshop;
    // Collects the workshop's lines into one value, with a line break between two lines and none
    // before the first. An empty line is skipped.
    auto line = [&workshop](const std::string& html) {
        if (!html.empty())
            workshop += (workshop.empty() ? "" : "<br>") + html;
    };
    line(Text(f.Value("WORKPLACE", "TRADE_NAME")));
    std::string place = Text(f.Value("WORKPLACE", "ADDRESS"));
    // Either half may be missing. "69003" and "Lyon" give "69003 Lyon"; a postcode alone loses the
    // joining blank through TrimRight; a city alone leaves " Lyon", whose leading blank is cut
    // when it is appended to the address.
    const std::string town =
        TrimRight(f.Value("WORKPLACE", "POSTCODE") + " " + f.Value("WORKPLACE", "CITY"));
    if (!town.empty() && town != " ")
        place += (place.empty() ? "" : ", ") + Text(town.front() == ' ' ? town.substr(1) : town);
    line(place);
    const std::string tel = f.Value("WORKPLACE", "TEL");
    line(tel.empty() ? tel : "Tel. " + Text(tel));
    fact("Workshop", workshop, "fact-workshop");
    m_Out << "</dl>\n";

    // A memo slot's own data: the slot, when it was kept, the companion and
    // the registration.
    std::vector<std::string> memo;
    const std::string place_ = f.Value("INFO_MEMO", "MEMO_PLACE");
    if (!place_.empty())
        memo.push_back("Memo slot " + Text(place_));
    const std::string kept = f.Value("INFO_MEMO", "DATE_HOUR");
    if (!kept.empty())
        memo.push_back("kept " + TimeElement(kept));
    const std::string companion = f.Value("INFO_MEMO", "COMPANION");
    if (!companion.empty())
        memo.push_back("companion <b>" + Text(companion) + "</b>");
    const std::string registration = f.Value("INFO_MEMO", "REGISTRATION");
    if (!registration.empty())
        memo.push_back("registration <b>" + Text(registration) + "</b>");
    const std::string model = f.Value("INFO_MEMO", "MODELE_OF_VEHICLE");
    // The model is named only when it differs from the type, which already stands in the page's
    // main heading.
    if (!model.empty() && model != type)
        memo.push_back("vehicle " + Text(model));
    // The pieces are HTML by now and are joined with middle dots. With no piece collected, the
    // paragraph is left out altogether.
    if (!memo.empty()) {
        m_Out << "<p class=\"memo\" id=\"memo\">";
        for (std::size_t i = 0; i < memo.size(); ++i)
            m_Out << (i == 0 ? "" : " \xC2\xB7 ") << memo[i];
        m_Out << "</p>\n";
    }
    (void)shownPath;
    m_Out << "</header>\n";
}

// Needs the facts of the whole trace, so it can run only from End. The counts are shown even when
// they are zero, while the detail tables of faults, data sets and downloads appear only when they
// have rows.
void HtmlReport::WriteSummary() {
    const TraceFacts& f = m_Facts;
    std::size_t commands = 0;
    // Entries outside commands hold a place in m_Commands with the number 0 but are no command
    // run. With sections numbered 0, 1, 2 the row reads "2 commands (1, 2)".
    for (const TraceFacts::Command& c : f.m_Commands)
        if (c.m_Number != 0)
            ++commands;
    m_Out << "<section id=\"summary\">\n<h2>Summary</h2>\n<table class=\"kv\">\n"
          << "<tr><th>Commands run</th><td>" << Plural(commands, "command", "commands");
    std::string numbers;
    for (const TraceFacts::Command& c : f.m_Commands)
        if (c.m_Number != 0)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(c.m_Number);
    if (!numbers.empty())
        m_Out << " (" << numbers << ")";
    m_Out << "; " << Plural(f.m_Cards, "card", "cards") << ", "
          << Plural(f.m_Frames, "frame", "frames") << "</td></tr>\n"
          << "<tr><th>Fault codes</th><td>" << f.m_Faults.size() << "</td></tr>\n"
          << "<tr><th>Data-set files</th><td>" << f.m_DataSets.size() << "</td></tr>\n"
          << "<tr><th>Downloads</th><td>" << f.m_Downloads.size() << "</td></tr>\n";
    // The row is missing when the count is zero; a clean trace shows no problem line at all.
    if (f.m_Problems > 0)
        m_Out << "<tr><th>Problems in the file</th><td class=\"problem\">" << f.m_Problems
              << " (shown where they are)</td></tr>\n";
    m_Out << "</table>\n";

    if (!f.m_Faults.empty()) {
        m_Out << "<h3 id=\"faults\">Fault codes</h3>\n<table>\n<thead><tr><th>Code</th>"
                 "<th>ECU</th><th>Family</th><th>Description</th><th>Kind</th></tr></thead>\n"
                 "<tbody>\n";
        // Section ids count from 1 and m_Command from 0, hence the + 1: a fault with m_Command 0
        // links to "#s1". The downloads below link the same way.
        for (const TraceFacts::Fault& fault : f.m_Faults)
            m_Out << "<tr><td><a href=\"#s" << fault.m_Command + 1 << "\">" << Text(fault.m_Code)
                  << "</a></td><td>" << Text(fault.m_Ecu) << "</td><td>" << Text(fault.m_Family)
                  << "</td><td>" << Text(fault.m_Text) << "</td><td>" << Text(fault.m_Kind)
                  << "</td></tr>\n";
        m_Out << "</tbody>\n</table>\n";
    }
    if (!f.m_DataSets.empty()) {
        m_Out << "<h3 id=\"data-sets\">Data-set files</h3>\n<table>\n<tbody>\n";
        for (const std::string& file : f.m_DataSets)
            m_Out << "<tr><td>" << Text(file) << "</td></tr>\n";
        m_Out << "</tbody>\n</table>\n";
    }
    if (!f.m_Downloads.empty()) {
        m_Out << "<h3 id=\"downloads\">Downloads</h3>\n<table>\n<thead><tr><th>Card</th>"
                 "<th>ECU</th><th>Reference</th><th>Result</th></tr></thead>\n<tbody>\n";
        for (const TraceFacts::Download& d : f.m_Downloads)
            m_Out << "<tr><td><a href=\"#s" << d.m_Command + 1 << "\">" << CardTitle(d.m_CardType)
                  << "</a></td><td>" << Text(d.m_Ecu) << "</td><td>" << Text(d.m_Reference)
                  << "</td><td>" << Text(d.m_Result) << "</td></tr>\n";
        m_Out << "</tbody>\n</table>\n";
    }
    m_Out << "</section>\n";
}

// The first CLIENT block decides: it is written if it holds a value, and the search ends there in
// either case, so a later CLIENT block is not looked at.
void HtmlReport::WriteCustomer() {
    for (const sesmark::HeaderBlock& block : m_Facts.m_Blocks) {
        if (block.tag != "CLIENT")
            continue;
        const auto filled = FilledAttributes(block);
        if (filled.empty())
            return; // an empty customer block is left out
        m_Out << "<section id=\"customer\">\n<h2>Customer</h2>\n<table class=\"kv\">\n";
        for (const auto& [name, value] : filled)
            m_Out << "<tr><th>" << Text(name) << "</th><td>" << Text(value) << "</td></tr>\n";
        m_Out << "</table>\n</section>\n";
        return;
    }
}

// Writes the filter box along with the contents. Without sections both are left out, and the
// script then stops at once because it finds no box.
void HtmlReport::WriteContents() {
    if (m_Facts.m_Commands.empty())
        return;
    m_Out
        << "<nav class=\"toc\" id=\"contents\" aria-label=\"Contents\">\n<h2>Contents</h2>\n<ol>\n";
    for (std::size_t i = 0; i < m_Facts.m_Commands.size(); ++i) {
        const TraceFacts::Command& c = m_Facts.m_Commands[i];
        // The link must match the id OpenSection gave: index 0 goes to "s1". The position is used
        // rather than the command number, since several sections may carry the number 0.
        m_Out << "<li><a href=\"#s" << i + 1 << "\">" << SectionTitle(c.m_Number)
              << "</a> <span class=\"sub\">" << Plural(c.m_Cards, "card", "cards");
        if (!c.m_FirstDate.empty())
            m_Out << ", " << Text(c.m_FirstDate);
        m_Out << "</span></li>\n";
    }
    // The box starts hidden and the script reveals it, so a reader without scripts is not offered
    // an input that does nothing.
    m_Out << "</ol>\n</nav>\n"
          << "<div id=\"filter\" hidden><label for=\"filter-text\">Filter cards</label>"
             "<input type=\"search\" id=\"filter-text\" placeholder=\"a code, a value, a tag\">"
             "<output id=\"filter-count\" for=\"filter-text\"></output></div>\n";
}

// Only keeps the two texts, as the heading can't be written before the facts are known. Counters
// and facts are not reset here, so one object makes one page.
void HtmlReport::Begin(const std::string& title, const std::string& path) {
    m_Title = title;
    m_ShownPath = path;
}

// Ends the block that ties a section's heading to its first item; the print style forbids a page
// break inside it. The flag makes repeated calls harmless, which Add relies on by calling this
// after each card and context.
void HtmlReport::CloseKeep() {
    if (m_KeepOpen)
        m_Body << "</div>\n";
    m_KeepOpen = false;
}

// The inner block is closed before the section, or the elements would be wrongly nested. With
// nothing open it writes nothing, so it can be called before the first section and at the end of
// an empty trace.
void HtmlReport::CloseSection() {
    CloseKeep();
    if (m_SectionOpen)
        m_Body << "</section>\n";
    m_SectionOpen = false;
}

void HtmlReport::OpenSection(const sesmark::Entry& e) {
    CloseSection();
    // Counted before use, so the first section gets the id "s1".
    ++m_Sections;
    // The command number is read from a command's start only. A section opened by an entry of
    // another kind gets 0 and so the title "Outside commands".
    const int number = e.kind == sesmark::EntryKind::CommandStart ? e.command : 0;
    m_Body << "<section class=\"command\" id=\"s" << m_Sections << "\" data-command=\"" << number
           << "\">\n<div class=\"keep\">\n<h2>" << SectionTitle(number);
    // The mark must be taken between the title and the end of the heading, as the count is
    // inserted exactly there. One mark is pushed per section, which makes a mark's index the
    // section's index in m_Commands.
    m_CountMarks.push_back(m_Body.Size()); // its card count, once the section is read
    m_Body << "</h2>\n";
    m_SectionOpen = true;
    m_KeepOpen = true;
}

// Renders one card into the spool. The running number gives the card the id "c1", "c2" and so on,
// and names its frame toggle "f1", "f2", so it must rise for each card, even one with no frames.
void HtmlReport::WriteCard(const sesmark::Card& card) {
    ++m_CardsWritten;
    const std::string id = std::string("c").append(std::to_string(m_CardsWritten));
    m_Body << "<article class=\"card\" id=\"" << id << "\" data-type=\"" << card.type
           << "\" data-line=\"" << card.line << "\">\n<h3>" << CardTitle(card.type);
    const std::string date = TrimRight(card.dateHour);
    if (!date.empty())
        m_Body << " " << TimeElement(date);
    m_Body << "</h3>\n";

    // Single fields as a table of name and value; the lists side by side as
    // the columns of one table, an entry a row.
    std::string single;
    // Appends a table row and escapes name and value itself, so it takes raw trace text. A
    // negative number means that there is none to show; 0 is shown.
    auto row = [&single](const std::string& name, int number, const std::string& value) {
        single += "<tr><th>";
        AppendShown(single, name, true);
        if (number >= 0) {
            single += " <small>";
            single += std::to_string(number);
            single += "</small>";
        }
        single += "</th><td>";
        AppendShown(single, value, true);
        single += "</td></tr>\n";
    };
    if (!card.caller.empty())
        row("caller", -1, card.caller);
    if (!card.recipient.empty())
        row("recipient", -1, card.recipient);
    // One column of the list table: the parameters that share a tag. The number shown is that of
    // the first of them.
    struct Column {
        std::string m_Tag;
        int m_Number;
        std::vector<std::string> m_Values;
        bool m_Filled = false;
    };
    std::vector<Column> columns;
    for (const sesmark::Parameter& p : card.parameters) {
        if (!p.list) {
            if (!p.value.empty())
                row(p.tag, p.number, p.value);
            continue;
        }
        // Columns are matched by tag alone and stay in the order in which their tags first appear
        // on the card.
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&p](const Column& c) { return c.m_Tag == p.tag; });
        if (it == columns.end())
            it = columns.insert(columns.end(), Column{p.tag, p.number, {}, false});
        // Empty values are kept too, because the position is the row: "A", "", "C" must fill rows
        // 0, 1 and 2 to stay level with the other columns.
        it->m_Values.push_back(p.value);
        it->m_Filled = it->m_Filled || !p.value.empty();
    }
    for (const std::string& s : card.status)
        if (!s.empty())
            row("status", -1, s);
    if (!single.empty())
        m_Body << "<table class=\"kv\">\n" << single << "</table>\n";
    // Columns without a single value are dropped only now, since any later parameter could still
    // have filled them. It also has to precede the row count, or a long empty column would add
    // blank rows.
    std::erase_if(columns, [](const Column& c) { return !c.m_Filled; });
    if (!columns.empty()) {
        std::size_t rows = 0;
        m_Body << "<table class=\"list\">\n<thead><tr>";
        for (const Column& c : columns) {
            m_Body << "<th>" << Text(c.m_Tag);
            if (c.m_Number >= 0)
                m_Body << " <small>" << c.m_Number << "</small>";
            m_Body << "</th>";
            rows = std::max(rows, c.m_Values.size());
        }
        m_Body << "</tr></thead>\n<tbody>\n";
        // A column that is shorter than the longest gets empty cells at its end: with 3 values
        // beside 1, the table has 3 rows and the second column is empty in the last two.
        for (std::size_t r = 0; r < rows; ++r) {
            m_Body << "<tr>";
            for (const Column& c : columns)
                m_Body << "<td>" << (r < c.m_Values.size() ? Text(c.m_Values[r]) : std::string())
                       << "</td>";
            m_Body << "</tr>\n";
        }
        m_Body << "</tbody>\n</table>\n";
    }
    if (!card.frames.empty()) {
        // Takes frames from the start of the card until 200 are taken or the next would exceed the
        // page's 4194304 bytes. With 4194000 bytes used, a frame of 400 is left out and ends this
        // card's list, even if a shorter one follows. m_FrameBytes runs on across cards and counts
        // the text before escaping.
        std::size_t shown = 0;
        while (shown < card.frames.size() && shown < kFramesShown &&
               m_FrameBytes + card.frames[shown].size() <= kFrameBytesShown)
            m_FrameBytes += card.frames[shown++].size();
        // The checkbox opens and closes the frames without a script. The style rules select the
        // label right after the input and the text block as a later sibling, so this order of
        // elements must stay.
        m_Body << "<div class=\"frames\"><input type=\"checkbox\" class=\"toggle\" id=\"f"
               << m_CardsWritten << "\"><label for=\"f" << m_CardsWritten << "\">"
               << Plural(card.frames.size(), "frame", "frames")
               << " <small>COMTRAME 100</small></label>\n";
        if (shown > 0) {
            m_Body << "<pre>";
            for (std::size_t i = 0; i < shown; ++i)
                m_Body << Text(card.frames[i]) << (i + 1 < shown ? "\n" : "");
            m_Body << "</pre>";
        }
        // Of 250 frames that fit the byte limit, 200 are shown and the note says "50 more frames".
        // Fewer than 200 shown means that the byte limit stopped the list, and the note then gives
        // that reason. Its "4 MiB" is plain text and has to follow kFrameBytesShown when that
        // changes. The total kept in m_FramesLeftOut goes into the footer.
        if (shown < card.frames.size()) {
            m_FramesLeftOut += card.frames.size() - shown;
            m_Body << "\n<p class=\"more\">" << card.frames.size() - shown
                   << (shown == kFramesShown ? " more frames" : " frames")
                   << " are in the trace file, not on this page"
                   << (shown < kFramesShown ? " (the page holds 4 MiB of frames at most)" : "")
                   << ".</p>";
        }
        m_Body << "</div>\n";
    }
    m_Body << "</article>\n";
}

void HtmlReport::WriteContext(const sesmark::Context& context) {
    m_Body << "<p class=\"context\">Context <b>" << Text(context.name)
           << "</b>: " << Text(context.text) << "</p>\n";
}

void HtmlReport::WriteProblem(const sesmark::Problem& problem) {
    m_Body << "<p class=\"problem\">Line " << problem.line << ": "
           << Text(sesmark::ProblemKindName(problem.kind)) << ": " << Text(problem.message)
           << "</p>\n";
}

// Serves the header blocks that turn up after the trace's opening ones. A block with no filled
// attribute writes nothing.
void HtmlReport::WriteBlock(const sesmark::HeaderBlock& block) {
    const auto filled = FilledAttributes(block);
    if (filled.empty())
        return;
    m_Body << "<table class=\"kv\">\n<tr><th colspan=\"2\">" << Text(BlockLabel(block.tag))
           << "</th></tr>\n";
    for (const auto& [name, value] : filled)
        m_Body << "<tr><th>" << Text(name) << "</th><td>" << Text(value) << "</td></tr>\n";
    m_Body << "</table>\n";
}

void HtmlReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    // Gathering comes first and takes in every entry, including the header blocks skipped just
    // below: the heading, summary and footer find them only in the facts.
    m_Gather.Add(e);
    if (e.kind == EntryKind::HeaderBlock && m_InHeader)
        return; // shown in the heading, the summary and the footer
    // The first entry that is not a header block ends the header for good; a header block that
    // comes later is shown within the session.
    m_InHeader = false;
    // The section is opened before the entry is rendered, so the entry that opens it lands inside
    // it. A command's start has no case of its own below: it shows only as the section's heading.
    if (m_Walk.Opens(e))
        OpenSection(e);
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        WriteBlock(e.block);
        break;
    case EntryKind::Card:
        WriteCard(e.card);
        CloseKeep();
        break;
    case EntryKind::Context:
        WriteContext(e.context);
        CloseKeep();
        break;
    case EntryKind::Problem:
        // The heading's block stays open here, as it does after a header block, so the heading and
        // a problem stay together with the first card or context that follows.
        WriteProblem(e.problem);
        break;
    default:
        break;
    }
}

// Writes the whole page, since nothing has gone to m_Out until now. The last section must be
// closed first, because the spool is copied as it stands.
void HtmlReport::End() {
    CloseSection();
    WriteHead(m_Title);
    WriteHeading(m_ShownPath);
    WriteSummary();
    WriteCustomer();
    WriteContents();
    m_Out << "<main id=\"session\">\n";
    // The callback runs at each mark and writes the section's card count to the page between two
    // stretches of the body, inside the heading. The bounds test leaves the count out if the facts
    // hold no such section.
    m_Body.CopyTo(m_Out, m_CountMarks, [this](std::size_t section) {
        if (section < m_Facts.m_Commands.size())
            m_Out << " <span class=\"sub\">"
                  << Plural(m_Facts.m_Commands[section].m_Cards, "card", "cards") << "</span>";
    });
    m_Out << "</main>\n<footer>\n";
    std::string version;
    // Joins the versions that are present with a comma; the sentence is dropped when both are
    // empty.
    for (const char* name : {"VERSION_TRACE", "VERSION_CD"}) {
        const std::string v = m_Facts.Value("VERSION", name);
        if (!v.empty())
            version += (version.empty() ? "" : ", ") + Text(v);
    }
    if (!version.empty())
        m_Out << "Recorded with " << version << ". ";
    const std::string serial = m_Facts.Value("WORKPLACE", "NOSERIEPPI");
    if (!serial.empty())
        m_Out << "Tool serial " << Text(serial) << ". ";
    if (!m_ShownPath.empty())
        m_Out << "Trace file <code>" << Path(m_ShownPath) << "</code>. ";
    if (m_FramesLeftOut > 0)
        m_Out << Plural(m_FramesLeftOut, "frame is", "frames are") << " in the trace file only. ";
    // The script stands at the end of the body because it runs as soon as it is read and looks up
    // the filter box, the cards and the sections, which must exist by then.
    m_Out << "Report made by sesmark " SESMARK_CLI_VERSION ".\n</footer>\n<script>\n"
          << kScript << "\n</script>\n</body>\n</html>\n";
}

} // namespace cli
