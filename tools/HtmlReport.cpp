/*
 * Builds one self-contained HTML page from a trace read entry by entry. Add hands each entry to
 * m_Gather and, once the header is past, renders it at once into m_Body, noting in m_CountMarks
 * where each section's card count belongs. The title, summary and contents need facts known only
 * at the end, so End writes them to m_Out first and then copies the body behind them, filling in
 * the counts. The calls are therefore Begin, Add for each entry in order, then End. The language
 * is settled once, before the first section is rendered.
 */
#include "HtmlReport.h"

#include "Common.h"
#include "ReaderOutput.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>

namespace cli {

namespace {

// Screen and print styles: compact on screen; words wrap at blanks only
// (a code is never cut, a word longer than its cell is broken only when it
// cannot fit); below 40em the tables become label and value rows (a list
// cell's value in a span of its own, the grid's second item); in print
// the frames expanded, no heading left alone at a page's foot, no card cut
// across pages when it fits on one. The page's margins (VIN, date, page
// numbers) follow the style, made from the trace.
constexpr const char* kStyle =
    R"css(:root{--ink:#1c2530;--muted:#5a6675;--line:#c8d0da;--head:#edf1f5;--accent:#1f5c88}
*{box-sizing:border-box}
body{font:14px/1.45 system-ui,"Segoe UI",Helvetica,Arial,sans-serif;color:var(--ink);margin:0 auto;max-width:64em;padding:1.2em 1.5em;overflow-wrap:break-word}
a{color:var(--accent)}
.nw,time,.vin{white-space:nowrap}
small.tag{font-weight:normal;color:var(--muted);font-size:.75em;margin-left:.35em;white-space:nowrap}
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
dl.facts dd{margin:0;font-weight:600}
p.memo{margin:.6em 0 0;color:var(--muted)}
table{border-collapse:collapse;width:100%;margin:.25em 0 .5em}
th,td{border:1px solid var(--line);padding:2px 7px;text-align:left;vertical-align:top}
th{background:var(--head);font-weight:600}
table.kv th{width:32%}
nav.toc ol{margin:.2em 0;padding-left:1.6em;columns:2 18em}
nav.toc li{break-inside:avoid}
nav.toc .sub{color:var(--muted);font-size:.85em}
#filter{margin:.8em 0;padding:.4em .6em;background:var(--head);border-radius:4px}
#filter input{font:inherit;width:18em;max-width:100%;margin-left:.4em}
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
.frames pre{font:12px/1.35 ui-monospace,"DejaVu Sans Mono",monospace;background:#f5f7f9;border:1px solid var(--line);padding:.35em .5em;margin:.2em 0;white-space:pre-wrap}
.more{color:var(--muted);font-size:.85em}
footer{margin-top:1.5em;border-top:1px solid var(--line);padding-top:.4em;color:var(--muted);font-size:.85em}
[hidden]{display:none!important}
@media screen and (max-width:40em){
body{padding:.8em .7em}
#fact-workshop{grid-column:auto}
table.kv,table.kv tbody,table.kv tr,table.kv th,table.kv td{display:block;width:auto}
table.kv tr{border:1px solid var(--line);margin-bottom:-1px}
table.kv th,table.kv td{border:0}
table.list,table.list tbody,table.list tr{display:block}
table.list thead{display:none}
table.list tr{border:1px solid var(--line);margin:0 0 .4em;padding:.15em 0}
table.list td{display:grid;grid-template-columns:minmax(6em,36%) 1fr;gap:.6em;border:0;padding:1px 7px}
table.list td::before{content:attr(data-label);font-weight:600;color:var(--muted)}
nav.toc ol{columns:1}
}
@page{size:A4;margin:14mm 12mm}
@media print{
body{max-width:none;padding:0;font-size:9pt;line-height:1.3}
h1{font-size:1.45em}
h2{margin:.5em 0 .25em}
th,td{padding:0 5px}
.card{margin:.25em 0;padding:.15em .5em .05em}
table{margin:.1em 0 .25em}
footer{margin-top:.6em}
.frames pre{font-size:8pt;padding:.2em .4em}
a{color:inherit;text-decoration:none}
#filter{display:none!important}
.frames label{display:none}
.frames .toggle~pre{display:block!important}
h1,h2,h3{break-after:avoid;page-break-after:avoid}
.card,tr,dl.facts{break-inside:avoid;page-break-inside:avoid}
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
count.textContent=q?shown+" "+box.dataset.of+" "+cards.length+" "+box.dataset.cards:"";}
input.addEventListener("input",apply);
var m=/^#filter=(.*)$/.exec(location.hash);if(m){input.value=decodeURIComponent(m[1]);}
apply();})();)js";

// The header block's attributes that hold a value.
std::vector<std::pair<std::string, std::string>>
FilledAttributes(const sesmark::HeaderBlock& block) {
    // Attributes come out in the block's own order with trailing blanks removed, so a fixed-width
    // value made of blanks only counts as empty and is dropped. WriteBlock and WriteCustomer leave
    // out the whole table when nothing remains.
    std::vector<std::pair<std::string, std::string>> filled;
    for (const sesmark::Attribute& a : block.attributes) {
        const std::string value = TrimRight(a.value);
        if (!value.empty())
            filled.emplace_back(a.name, value);
    }
    return filled;
}

} // namespace

namespace {

// The first letter of one of the report's own words as a capital (ASCII and
// "é").
std::string Capital(std::string word) {
    // The words are UTF-8, where "é" is the bytes C3 A9 and "É" is C3 89, so changing the second
    // byte is enough. A word that starts with anything else is returned as it is.
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    else if (word.rfind("\xC3\xA9", 0) == 0)
        word[1] = '\x89';
    return word;
}

// True for a byte after or before which a browser may break a line inside a
// word: hyphens and dashes (the soft hyphen and the Windows-1252 dashes
// too), slashes and the punctuation that may end a line. Apostrophes and
// letters never break a word.
bool BreaksInside(unsigned char c) {
    // strchr() also finds the closing NUL of its list, so a NUL byte has to be ruled out first.
    return (c != 0 && std::strchr("-/\\?!|)]}%+,.:;", c) != nullptr) || c == 0xAD || c == 0x96 ||
           c == 0x97;
}

// A text for a CSS string: every character but letters, digits and the blank
// as a hexadecimal escape, so that nothing of it can close the string or the
// style element.
std::string CssString(const std::string& utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Letters, digits and the blank cannot end a string or begin a tag. A quote becomes "\22 "
        // and "<" becomes "\3c ", so "</style>" cannot appear in the result.
        if (std::isalnum(c) || c == ' ') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The code point of the UTF-8 sequence (the report's own texts and
        // Text's output are valid UTF-8).
        std::uint32_t cp = c;
        // The lead byte gives the length of the sequence and the first bits of the code point;
        // each byte after it adds six. For C2 B7, the middle dot, 02 shifted by six is 80, and
        // with 37 from the second byte that makes B7, written "\b7 ".
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        // The second condition keeps a sequence cut off at the end of the text from reading past
        // it.
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        out += '\\';
        std::string hex;
        // Digits are found from the lowest up, so each goes in at the front. The loop runs at
        // least once, which gives zero a digit too.
        do {
            hex.insert(hex.begin(), kHex[cp & 0xF]);
            cp >>= 4;
        } while (cp != 0);
        out += hex;
        // The blank ends the escape and is not shown. Without it a following digit or letter from
        // a to f would be read as part of the code: "\b7" before "2" would become "\b72".
        out += ' ';
    }
    return out + "\"";
}

} // namespace

std::string HtmlReport::Path(const std::string& path) {
    std::string out;
    // Only a starting size: the string grows by itself when the shown form is longer.
    out.reserve(path.size() + 16);
    AppendShownPath(out, path, true);
    return out;
}

std::string HtmlReport::Text(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size() + 16);
    AppendShown(out, latin1, true);
    return out;
}

// Wraps in a no-break span each word that a browser could split at its punctuation, such as
// "AB-12/3"; a word without such a character needs no span. Blanks stay outside the spans, so
// lines still break between words.
std::string HtmlReport::Words(const std::string& latin1) {
    // Longer words are left to break where they must: kept whole they would
    // run out of a narrow cell.
    constexpr std::size_t kLongestKept = 40;
    std::string out;
    out.reserve(latin1.size() + 16);
    std::size_t at = 0;
    while (at < latin1.size()) {
        std::size_t end = latin1.find(' ', at);
        if (end == std::string::npos)
            end = latin1.size();
        const std::string_view word(latin1.data() + at, end - at);
        // A single character has nothing to be split from. The length is counted in Latin-1 bytes,
        // one a character, before any escaping makes the word longer.
        const bool keep = word.size() > 1 && word.size() <= kLongestKept &&
                          std::any_of(word.begin(), word.end(), [](char c) {
                              return BreaksInside(static_cast<unsigned char>(c));
                          });
        if (keep)
            out += "<span class=\"nw\">";
        AppendShown(out, word, true);
        if (keep)
            out += "</span>";
        // Each blank is copied, so runs of blanks and one at the end survive; two in a row simply
        // give an empty word between them. After the last word, end + 1 lies past the size and
        // ends the loop.
        if (end < latin1.size())
            out += ' ';
        at = end + 1;
    }
    return out;
}

// The first entry after the header and End both call this, and only the first call counts. A
// second choice later on could leave the body in one language and the heading in another.
void HtmlReport::TakeLanguage() {
    if (m_LanguageTaken)
        return;
    m_Words = ReportWords(m_Facts.Value("WORKPLACE", "LANGUAGE"));
    m_LanguageTaken = true;
}

// A date of the trace in the page's one format, its ISO form in the datetime
// attribute; a text that is no date is shown as it stands.
std::string HtmlReport::TimeElement(const std::string& date) const {
    // An empty result from Date means that the text is not a date it can format. It then goes
    // through Words, without a time element, so nothing of the trace is lost.
    const std::string shown = m_Words.Date(date);
    if (shown.empty())
        return Words(date);
    return "<time datetime=\"" + IsoDateTime(date) + "\">" + shown + "</time>";
}

// A parameter's or an attribute's heading: its meaning, with the tag (and its
// number) in small print for support; the tag alone when it means nothing
// the table knows.
std::string HtmlReport::FieldHead(const std::string& tag, int number) const {
    const std::string meaning = m_Words.Meaning(tag);
    // With a meaning, tag T and number 12 give the meaning and "T 12" in small print; without one,
    // T is the heading and only "12" is small. A negative number, as passed for attributes, is
    // left out.
    std::string head = meaning.empty() ? Text(tag) : meaning;
    std::string small = meaning.empty() ? std::string() : Text(tag);
    if (number >= 0) {
        if (!small.empty())
            small += ' ';
        small += std::to_string(number);
    }
    if (!small.empty())
        head += "<small class=\"tag\">" + small + "</small>";
    return head;
}

// A value as the page shows it: a date of a date's tag in the page's format,
// any other value as Words gives it.
std::string HtmlReport::FieldValue(const std::string& tag, const std::string& value) const {
    // Date values are trimmed first so that the blanks of a fixed-width field do not reach the
    // date conversion.
    return ReportWords::IsDateTag(tag) ? TimeElement(TrimRight(value)) : Words(value);
}

// A known kind is the title, with "card" and the type number in small print behind it; an unknown
// kind leaves that number as the whole title. The summary's downloads use the same title, so a row
// there can be matched to its card.
std::string HtmlReport::CardTitle(int type) const {
    const std::string kind = m_Words.CardKind(type);
    const std::string number = std::string(m_Words(Word::Card)) + " " + std::to_string(type);
    if (kind.empty())
        return Capital(number);
    return Capital(kind) + "<small class=\"tag\">" + number + "</small>";
}

// Number 0 stands for the entries that belong to no command, as OpenSection passes it for a
// section not begun by a CommandStart.
std::string HtmlReport::SectionTitle(int number) const {
    return number == 0 ? std::string(m_Words(Word::OutsideCommands))
                       : Capital(m_Words(Word::Command)) + " " + std::to_string(number);
}

// The printed page's margins: the VIN and the session's date at the head of
// every page, "page N of M" at its foot.
std::string HtmlReport::PageMargins() const {
    std::string head;
    const std::string vin = m_Facts.Value("VEHICLE", "VIN");
    // This text ends up in a style element, where HTML entities are not decoded. It is therefore
    // taken from ShownText and quoted by CssString, not made with Text as for the page itself.
    if (!vin.empty())
        head = std::string(m_Words(Word::Vin)) + " " + ShownText(vin);
    if (!m_Facts.m_SessionDate.empty()) {
        std::string date = m_Words.Date(m_Facts.m_SessionDate);
        // A session date that cannot be formatted is printed as it was recorded.
        if (date.empty())
            date = ShownText(m_Facts.m_SessionDate);
        head +=
            (head.empty() ? "" : " \xC2\xB7 ") + std::string(m_Words(Word::Session)) + " " + date;
    }
    std::string css = "@page{\n@bottom-right{content:";
    // The blanks round the page numbers are inside the quoted strings; those between the parts of
    // the content value only separate them and do not print.
    css += CssString(std::string(m_Words(Word::Page)) + " ");
    css += " counter(page) ";
    css += CssString(std::string(" ") + m_Words(Word::PageOf) + " ");
    css += " counter(pages);font:8pt system-ui,sans-serif;color:#5a6675}\n";
    // Without a VIN and a session date the top margin gets no box, and the page numbers stand
    // alone.
    if (!head.empty())
        css += "@top-left{content:" + CssString(head) +
               ";font:8pt system-ui,sans-serif;color:#5a6675}\n";
    return css + "}\n";
}

// Called from End, since the title is made from the vehicle's type, its VIN and the session date,
// each left out when empty. The page margins come after kStyle in the same style element.
void HtmlReport::WriteHead(const std::string& title) {
    const std::string type = m_Facts.Value("VEHICLE", "TYPE");
    const std::string vin = m_Facts.Value("VEHICLE", "VIN");
    std::string pageTitle = m_Words(Word::Report);
    for (const std::string& part : {type, vin})
        if (!part.empty())
            pageTitle += " \xE2\x80\x93 " + Text(part);
    if (!m_Facts.m_SessionDate.empty()) {
        const std::string date = m_Words.Date(m_Facts.m_SessionDate);
        pageTitle += " \xE2\x80\x93 " + (date.empty() ? Text(m_Facts.m_SessionDate) : date);
    }
    // The customer's copy names the file without its directory.
    if (type.empty() && vin.empty())
        pageTitle += " \xE2\x80\x93 " +
                     Path(m_Support ? title : std::filesystem::path(title).filename().string());
    m_Out << "<!DOCTYPE html>\n<html lang=\"" << m_Words.Lang() << "\">\n<head>\n"
          << "<meta charset=\"utf-8\">\n"
          << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          << "<meta name=\"generator\" content=\"sesmark " SESMARK_CLI_VERSION "\">\n"
          << "<title>" << pageTitle << "</title>\n<style>\n"
          << kStyle << "\n"
          << PageMargins() << "</style>\n</head>\n<body>\n";
}

void HtmlReport::WriteHeading() {
    const TraceFacts& f = m_Facts;
    const ReportWords& w = m_Words;
    const std::string type = f.Value("VEHICLE", "TYPE");
    const std::string vin = f.Value("VEHICLE", "VIN");
    m_Out << "<header class=\"doc\" id=\"top\">\n<p class=\"kicker\">" << w(Word::SessionReport)
          << "</p>\n<h1>" << (type.empty() ? std::string(w(Word::Vehicle)) : Words(type));
    if (!vin.empty())
        m_Out << " <span class=\"vin\">" << Text(vin) << "</span>";
    m_Out << "</h1>\n<dl class=\"facts\">\n";
    // Leaves out a fact whose value is empty, label included. That is why the calls below hand on
    // the empty text itself instead of wrapping it in a span, which would no longer be empty.
    auto fact = [this](const char* label, const std::string& html, const char* id) {
        if (!html.empty())
            m_Out << "<div id=\"" << id << "\"><dt>" << label << "</dt><dd>" << html
                  << "</dd></div>\n";
    };
    fact(w(Word::Vin), vin.empty() ? vin : "<span class=\"nw\">" + Text(vin) + "</span>",
         "fact-vin");
    const std::string km = f.Value("VEHICLE", "KM");
    fact(w(Word::Mileage), km.empty() ? km : "<span class=\"nw\">" + Text(km) + " km</span>",
         "fact-km");
    const std::string dam = f.Value("VEHICLE", "DAM");
    // Tested before TimeElement, so that an absent date is left out and not handed to the date
    // conversion.
    fact(w(Word::FirstRegistration), dam.empty() ? dam : TimeElement(dam), "fact-dam");
    fact(w(Word::Session), f.m_SessionDate.empty() ? std::string() : TimeElement(f.m_SessionDate),
         "fact-session");
    std::string workshop;
    // Joins the lines that hold something, with a break only between two of them, so a missing
    // trade name does not leave a blank line at the top.
    auto line = [&workshop](const std::string& html) {
        if (!html.empty())
            workshop += (workshop.empty() ? "" : "<br>") + html;
    };
    line(Words(f.Value("WORKPLACE", "TRADE_NAME")));
    std::string place = Words(f.Value("WORKPLACE", "ADDRESS"));
    // The joining blank stays at the end when there is no city and at the front when there is no
    // postcode. TrimRight takes off the first, and substr(1) below the second.
    const std::string town =
        TrimRight(f.Value("WORKPLACE", "POSTCODE") + " " + f.Value("WORKPLACE", "CITY"));
    if (!town.empty() && town != " ")
        place += (place.empty() ? "" : ", ") + Words(town.front() == ' ' ? town.substr(1) : town);
    line(place);
    const std::string tel = f.Value("WORKPLACE", "TEL");
    line(tel.empty() ? tel
                     : std::string(w(Word::Tel)) + " <span class=\"nw\">" + Text(tel) + "</span>");
    fact(w(Word::Workshop), workshop, "fact-workshop");
    m_Out << "</dl>\n";

    // A memo slot's own data: the slot, when it was kept, the companion and
    // the registration.
    std::vector<std::string> memo;
    const std::string slot = f.Value("INFO_MEMO", "MEMO_PLACE");
    if (!slot.empty())
        memo.push_back(std::string(w(Word::MemoSlot)) + " " + Words(slot));
    const std::string kept = f.Value("INFO_MEMO", "DATE_HOUR");
    if (!kept.empty())
        memo.push_back(std::string(w(Word::Kept)) + " " + TimeElement(kept));
    const std::string companion = f.Value("INFO_MEMO", "COMPANION");
    if (!companion.empty())
        memo.push_back(std::string(w(Word::Companion)) + " <b>" + Words(companion) + "</b>");
    const std::string registration = f.Value("INFO_MEMO", "REGISTRATION");
    if (!registration.empty())
        memo.push_back(std::string(w(Word::Registration)) + " <b>" + Words(registration) + "</b>");
    const std::string model = f.Value("INFO_MEMO", "MODELE_OF_VEHICLE");
    // The slot's model is shown only when it says something else than the type already in the
    // heading.
    if (!model.empty() && model != type)
        memo.push_back(std::string(w(Word::VehicleModel)) + " " + Words(model));
    // The parts are collected first because it is known only now whether the paragraph is needed,
    // and the middle dot goes between parts, not before the first.
    if (!memo.empty()) {
        m_Out << "<p class=\"memo\" id=\"memo\">";
        for (std::size_t i = 0; i < memo.size(); ++i)
            m_Out << (i == 0 ? "" : " \xC2\xB7 ") << memo[i];
        m_Out << "</p>\n";
    }
    m_Out << "</header>\n";
}

void HtmlReport::WriteSummary() {
    const TraceFacts& f = m_Facts;
    const ReportWords& w = m_Words;
    m_Out << "<section id=\"summary\">\n<h2>" << w(Word::Summary) << "</h2>\n<table class=\"kv\">\n"
          << "<tr><th>" << w(Word::CommandsRun) << "</th><td>"
          << w.Count(f.m_CommandCount, Word::Command, Word::Commands);
    std::string numbers;
    std::size_t listed = 0;
    for (const TraceFacts::Command& c : f.m_Commands)
        if (c.m_Number != 0) {
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(c.m_Number);
            ++listed;
        }
    // The kept commands may be fewer than those counted. With 5 counted and 1, 2 and 3 kept, the
    // cell ends in "(1, 2, 3, …)".
    if (!numbers.empty())
        m_Out << " (" << numbers << (listed < f.m_CommandCount ? ", \xE2\x80\xA6" : "") << ")";
    m_Out << "; " << w.Count(f.m_Cards, Word::Card, Word::Cards) << ", "
          << w.Count(f.m_Frames, Word::Frame, Word::Frames) << "</td></tr>\n"
          << "<tr><th>" << w(Word::FaultCodes) << "</th><td>" << f.m_FaultCount << "</td></tr>\n"
          << "<tr><th>" << w(Word::DataSetFiles) << "</th><td>" << f.m_DataSetCount
          << "</td></tr>\n"
          << "<tr><th>" << w(Word::Downloads) << "</th><td>" << f.m_DownloadCount << "</td></tr>\n";
    // This row appears only when there are problems; the problems themselves stand in the body, at
    // the place where they were met.
    if (f.m_Problems > 0)
        m_Out << "<tr><th>" << w(Word::Problems) << "</th><td class=\"problem\">" << f.m_Problems
              << " (" << w(Word::ShownWhere) << ")</td></tr>\n";
    m_Out << "</table>\n";

    // A cell of a list table, labelled for the narrow layout.
    auto cell = [](const char* label, const std::string& html) {
        return std::string("<td data-label=\"") + label + "\"><span>" + html + "</span></td>";
    };
    // Says how many rows a list lacks when more were counted than kept: 120 counted and 100 kept
    // give 20. The comparison comes first because the sizes are unsigned and the difference must
    // not go below zero.
    auto more = [this, &w](std::size_t all, std::size_t shown) {
        if (all > shown)
            m_Out << "<p class=\"more\">" << all - shown << " " << w(Word::MoreRows) << ".</p>\n";
    };
    // The table depends on the rows kept, while the count in the summary above comes from
    // m_FaultCount. The data sets and downloads below are handled the same way.
    if (!f.m_Faults.empty()) {
        m_Out << "<h3 id=\"faults\">" << w(Word::FaultCodes)
              << "</h3>\n<table class=\"list\">\n<thead><tr><th>" << w(Word::Code) << "</th><th>"
              << w(Word::Ecu) << "</th><th>" << w(Word::Family) << "</th><th>"
              << w(Word::Description) << "</th><th>" << w(Word::Kind)
              << "</th></tr></thead>\n<tbody>\n";
        // m_Command is a section's index from 0, while OpenSection numbers its ids from 1, so a
        // fault in section 0 links to "#s1". The "+ 1" here, in the downloads and in the contents
        // must stay in step with those ids.
        for (const TraceFacts::Fault& fault : f.m_Faults)
            m_Out << "<tr>"
                  << cell(w(Word::Code), "<a href=\"#s" + std::to_string(fault.m_Command + 1) +
                                             "\">" + Words(fault.m_Code) + "</a>")
                  << cell(w(Word::Ecu), Words(fault.m_Ecu))
                  << cell(w(Word::Family), Words(fault.m_Family))
                  << cell(w(Word::Description), Words(fault.m_Text))
                  << cell(w(Word::Kind), Words(fault.m_Kind)) << "</tr>\n";
        m_Out << "</tbody>\n</table>\n";
        more(f.m_FaultCount, f.m_Faults.size());
    }
    if (!f.m_DataSets.empty()) {
        m_Out << "<h3 id=\"data-sets\">" << w(Word::DataSetFiles)
              << "</h3>\n<table class=\"list\">\n<tbody>\n";
        for (const std::string& file : f.m_DataSets)
            m_Out << "<tr>" << cell(w(Word::DataSetFiles), Words(file)) << "</tr>\n";
        m_Out << "</tbody>\n</table>\n";
        more(f.m_DataSetCount, f.m_DataSets.size());
    }
    if (!f.m_Downloads.empty()) {
        m_Out << "<h3 id=\"downloads\">" << w(Word::Downloads)
              << "</h3>\n<table class=\"list\">\n<thead><tr><th>" << w(Word::CardColumn)
              << "</th><th>" << w(Word::Ecu) << "</th><th>" << w(Word::Reference) << "</th><th>"
              << w(Word::Result) << "</th></tr></thead>\n<tbody>\n";
        for (const TraceFacts::Download& d : f.m_Downloads)
            m_Out << "<tr>"
                  << cell(w(Word::CardColumn), "<a href=\"#s" + std::to_string(d.m_Command + 1) +
                                                   "\">" + CardTitle(d.m_CardType) + "</a>")
                  << cell(w(Word::Ecu), Words(d.m_Ecu))
                  << cell(w(Word::Reference), Words(d.m_Reference))
                  << cell(w(Word::Result), Words(d.m_Result)) << "</tr>\n";
        m_Out << "</tbody>\n</table>\n";
        more(f.m_DownloadCount, f.m_Downloads.size());
    }
    m_Out << "</section>\n";
}

// Shows the first CLIENT block only: the method returns after it, whether it was written or empty.
// The block comes from the facts, because Add does not render the header's blocks.
void HtmlReport::WriteCustomer() {
    for (const sesmark::HeaderBlock& block : m_Facts.m_Blocks) {
        if (block.tag != "CLIENT")
            continue;
        const auto filled = FilledAttributes(block);
        if (filled.empty())
            return; // an empty customer block is left out
        m_Out << "<section id=\"customer\">\n<h2>" << m_Words(Word::Customer)
              << "</h2>\n<table class=\"kv\">\n";
        for (const auto& [name, value] : filled)
            m_Out << "<tr><th>" << FieldHead(name, -1) << "</th><td>" << FieldValue(name, value)
                  << "</td></tr>\n";
        m_Out << "</table>\n</section>\n";
        return;
    }
}

void HtmlReport::WriteContents() {
    const ReportWords& w = m_Words;
    // A report without sections has neither contents nor filter box; the script looks for the box
    // first and ends when it is not there.
    if (m_Facts.m_Commands.empty())
        return;
    m_Out << "<nav class=\"toc\" id=\"contents\" aria-label=\"" << w(Word::Contents) << "\">\n<h2>"
          << w(Word::Contents) << "</h2>\n<ol>\n";
    // The entries follow the order of the sections, which makes i + 1 the number in the section's
    // id.
    for (std::size_t i = 0; i < m_Facts.m_Commands.size(); ++i) {
        const TraceFacts::Command& c = m_Facts.m_Commands[i];
        m_Out << "<li><a href=\"#s" << i + 1 << "\">" << SectionTitle(c.m_Number)
              << "</a> <span class=\"sub\">" << w.Count(c.m_Cards, Word::Card, Word::Cards);
        if (!c.m_FirstDate.empty())
            m_Out << ", " << TimeElement(c.m_FirstDate);
        m_Out << "</span></li>\n";
    }
    m_Out << "</ol>\n";
    // m_SectionCards also covers sections beyond those kept in m_Commands. The difference is told
    // below the list, since those sections are in the body but have no link here.
    const std::size_t sections = m_Facts.m_SectionCards.size();
    if (sections > m_Facts.m_Commands.size())
        m_Out << "<p class=\"more\">" << sections - m_Facts.m_Commands.size() << " "
              << w(Word::MoreRows) << ".</p>\n";
    // The box is written hidden and the script uncovers it, so a reader without scripts does not
    // see a field that does nothing. The two data attributes carry the report's words for the
    // script's counter, which thus follows the report's language.
    m_Out << "</nav>\n"
          << "<div id=\"filter\" hidden data-of=\"" << w(Word::FilterOf) << "\" data-cards=\""
          << w(Word::Cards) << "\"><label for=\"filter-text\">" << w(Word::FilterCards)
          << "</label><input type=\"search\" id=\"filter-text\" placeholder=\""
          << w(Word::FilterHint)
          << "\"><output id=\"filter-count\" for=\"filter-text\"></output></div>\n";
}

void HtmlReport::Begin(const std::string& title, const std::string& path) {
    // Only kept for End; nothing is written yet. The counters, marks and flags are not reset here,
    // so one object makes one report.
    m_Title = title;
    m_ShownPath = path;
}

// Ends the div that holds a section's heading and all up to its first card or context. The flag
// makes further calls harmless, so Add can call this after each card without knowing whether it
// was the first.
void HtmlReport::CloseKeep() {
    if (m_KeepOpen)
        m_Body << "</div>\n";
    m_KeepOpen = false;
}

void HtmlReport::CloseSection() {
    // The div lies inside the section, so it has to be closed first. It is still open here when
    // the section held no card and no context.
    CloseKeep();
    if (m_SectionOpen)
        m_Body << "</section>\n";
    m_SectionOpen = false;
}

void HtmlReport::OpenSection(const sesmark::Entry& e) {
    // Sections do not nest: opening one ends the one before. For the first section the flags make
    // this do nothing.
    CloseSection();
    ++m_Sections;
    // Only a CommandStart brings a command number; a section opened by another kind of entry gets
    // 0 and the title for entries outside commands.
    const int number = e.kind == sesmark::EntryKind::CommandStart ? e.command : 0;
    m_Body << "<section class=\"command\" id=\"s" << m_Sections << "\" data-command=\"" << number
           << "\">\n<div class=\"keep\">\n<h2>" << SectionTitle(number);
    // The position must be taken between the title and the closing tag, as the count is inserted
    // exactly there. Each section adds one mark, so a mark's index is also the index of its
    // section in m_SectionCards.
    m_CountMarks.push_back(m_Body.Size()); // its card count, once the section is read
    m_Body << "</h2>\n";
    m_SectionOpen = true;
    m_KeepOpen = true;
}

void HtmlReport::WriteCard(const sesmark::Card& card) {
    const ReportWords& w = m_Words;
    // Numbers the cards over the whole report, not per section, so that the ids "c1", "c2" and the
    // frames' "f1", "f2" are unique on the page.
    ++m_CardsWritten;
    const std::string id = std::string("c").append(std::to_string(m_CardsWritten));
    m_Body << "<article class=\"card\" id=\"" << id << "\" data-type=\"" << card.type;
    // The attribute before is still open: this text starts with its closing quote, and the quote
    // for the last attribute comes with the end of the tag below.
    if (m_Support)
        m_Body << "\" data-line=\"" << card.line;
    m_Body << "\">\n<h3>" << CardTitle(card.type);
    const std::string date = TrimRight(card.dateHour);
    if (!date.empty())
        m_Body << " " << TimeElement(date);
    if (m_Support)
        m_Body << " <small class=\"tag\">" << w(Word::Line) << " " << card.line << "</small>";
    m_Body << "</h3>\n";

    // Single fields as a table of name and value; the lists side by side as
    // the columns of one table, an entry a row.
    std::string single;
    auto row = [&single](const std::string& head, const std::string& valueHtml) {
        single += "<tr><th>";
        single += head;
        single += "</th><td>";
        single += valueHtml;
        single += "</td></tr>\n";
    };
    if (!card.caller.empty())
        row(w(Word::Caller), Words(card.caller));
    if (!card.recipient.empty())
        row(w(Word::Recipient), Words(card.recipient));
    struct Column {
        std::string m_Tag;
        int m_Number;
        std::vector<std::string> m_Values;
        bool m_Filled = false;
    };
    std::vector<Column> columns;
    // A parameter that is not a list becomes a row at once, unless it is empty. List values are
    // gathered by tag, in the order in which the tags first appear.
    for (const sesmark::Parameter& p : card.parameters) {
        if (!p.list) {
            if (!p.value.empty())
                row(FieldHead(p.tag, p.number), FieldValue(p.tag, p.value));
            continue;
        }
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&p](const Column& c) { return c.m_Tag == p.tag; });
        // The column takes its number from the tag's first row; insert() returns the new column,
        // so both cases go on with a valid iterator.
        if (it == columns.end())
            it = columns.insert(columns.end(), Column{p.tag, p.number, {}, false});
        // Empty values are kept here, because an entry's values stand on the same row by their
        // position; dropping one would move the values below it up beside the wrong entry.
        it->m_Values.push_back(p.value);
        it->m_Filled = it->m_Filled || !p.value.empty();
    }
    for (const std::string& s : card.status)
        if (!s.empty())
            row(w(Word::Status), Words(s));
    if (!single.empty())
        m_Body << "<table class=\"kv\">\n" << single << "</table>\n";
    // A column without a single value goes as a whole, which does not disturb the rows of the
    // others.
    std::erase_if(columns, [](const Column& c) { return !c.m_Filled; });
    if (!columns.empty()) {
        std::size_t rows = 0;
        std::vector<std::string> labels;
        m_Body << "<table class=\"list\">\n<thead><tr>";
        for (const Column& c : columns) {
            m_Body << "<th>" << FieldHead(c.m_Tag, c.m_Number) << "</th>";
            const std::string meaning = w.Meaning(c.m_Tag);
            labels.push_back(meaning.empty() ? Text(c.m_Tag) : meaning);
            // The longest column sets the number of rows: with 3 values for one tag and 2 for
            // another there are 3 rows, and the second tag's last cell is empty.
            rows = std::max(rows, c.m_Values.size());
        }
        m_Body << "</tr></thead>\n<tbody>\n";
        for (std::size_t r = 0; r < rows; ++r) {
            m_Body << "<tr>";
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const Column& c = columns[k];
                m_Body << "<td data-label=\"" << labels[k] << "\"><span>"
                       << (r < c.m_Values.size() ? FieldValue(c.m_Tag, c.m_Values[r])
                                                 : std::string())
                       << "</span></td>";
            }
            m_Body << "</tr>\n";
        }
        m_Body << "</tbody>\n</table>\n";
    }
    if (!card.frames.empty()) {
        // Two limits apply: kFramesShown for each card, and kFrameBytesShown for the whole report,
        // as m_FrameBytes runs on from card to card. The first frame that does not fit ends the
        // loop, so those shown are the first ones without gaps. Sizes are counted as recorded,
        // before escaping.
        std::size_t shown = 0;
        while (shown < card.frames.size() && shown < kFramesShown &&
               m_FrameBytes + card.frames[shown].size() <= kFrameBytesShown)
            m_FrameBytes += card.frames[shown++].size();
        // The checkbox folds the frames by style alone, without a script. The style reaches the
        // label and the pre as later siblings of the box, so the box has to come first and all
        // three must share one parent.
        m_Body << "<div class=\"frames\"><input type=\"checkbox\" class=\"toggle\" id=\"f"
               << m_CardsWritten << "\"><label for=\"f" << m_CardsWritten << "\">"
               << w.Count(card.frames.size(), Word::Frame, Word::Frames)
               << "<small class=\"tag\">COMTRAME 100</small></label>\n";
        if (shown > 0) {
            m_Body << "<pre>";
            // The line end goes between frames only, as the pre would show one after the last.
            for (std::size_t i = 0; i < shown; ++i)
                m_Body << Text(card.frames[i]) << (i + 1 < shown ? "\n" : "");
            m_Body << "</pre>";
        }
        if (shown < card.frames.size()) {
            // With 9 frames and 4 shown, 5 are added here and named below; End gives the report's
            // total in the footer.
            m_FramesLeftOut += card.frames.size() - shown;
            // When the card's own limit was reached the wording is MoreFrames; when the loop
            // stopped sooner the report's byte limit was the cause, and the note in brackets says
            // so.
            m_Body << "\n<p class=\"more\">" << card.frames.size() - shown << " "
                   << w(shown == kFramesShown ? Word::MoreFrames : Word::FramesNotHere);
            if (shown < kFramesShown)
                m_Body << " (" << w(Word::FramesPageLimit) << ")";
            m_Body << ".</p>";
        }
        m_Body << "</div>\n";
    }
    m_Body << "</article>\n";
}

void HtmlReport::WriteContext(const sesmark::Context& context) {
    m_Body << "<p class=\"context\">" << m_Words(Word::Context) << " <b>" << Words(context.name)
           << "</b>: " << Words(context.text) << "</p>\n";
}

void HtmlReport::WriteProblem(const sesmark::Problem& problem) {
    m_Body << "<p class=\"problem\">";
    // The trace's line is given only in the support form, as for the cards; the customer's copy
    // has the problem's kind and message alone.
    if (m_Support)
        m_Body << Capital(m_Words(Word::Line)) << " " << problem.line << ": ";
    m_Body << Text(sesmark::ProblemKindName(problem.kind)) << ": " << Text(problem.message)
           << "</p>\n";
}

void HtmlReport::WriteBlock(const sesmark::HeaderBlock& block) {
    // Reached for a block that comes after the header has ended. One with nothing filled in leaves
    // no trace in the body.
    const auto filled = FilledAttributes(block);
    if (filled.empty())
        return;
    m_Body << "<table class=\"kv\">\n<tr><th colspan=\"2\">" << Text(BlockLabel(block.tag))
           << "</th></tr>\n";
    for (const auto& [name, value] : filled)
        m_Body << "<tr><th>" << FieldHead(name, -1) << "</th><td>" << FieldValue(name, value)
               << "</td></tr>\n";
    m_Body << "</table>\n";
}

void HtmlReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    // Comes first, before any return, so that the facts also cover the header's blocks, which are
    // not rendered here, and so that the language can be read from them below.
    m_Gather.Add(e);
    if (e.kind == EntryKind::HeaderBlock && m_InHeader)
        return; // shown in the heading, the summary and the footer
    // The first entry that is not a header block ends the header for good; a block met later is
    // shown in the body, where it stands.
    m_InHeader = false;
    TakeLanguage(); // the header, where the workplace's language is, is read
    // The section must be open before the entry is written, as the entry's own text belongs inside
    // it.
    if (m_Walk.Opens(e))
        OpenSection(e);
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        WriteBlock(e.block);
        break;
    case EntryKind::Card:
        WriteCard(e.card);
        // The heading's div ends after the first card or context. A problem or a block does not
        // end it, so one that comes before the first card stays with the heading.
        CloseKeep();
        break;
    case EntryKind::Context:
        WriteContext(e.context);
        CloseKeep();
        break;
    case EntryKind::Problem:
        WriteProblem(e.problem);
        break;
    // Other kinds, such as a CommandStart, have no text of their own; their effect is the section
    // that may have been opened above.
    default:
        break;
    }
}

void HtmlReport::End() {
    const ReportWords& w = m_Words;
    // Needed for a trace that held nothing but header blocks, for which Add returned before it
    // chose the language.
    TakeLanguage();
    // Closes what the last entry left open in m_Body, so that the copied body is balanced inside
    // the main element.
    CloseSection();
    WriteHead(m_Title);
    WriteHeading();
    WriteSummary();
    WriteCustomer();
    WriteContents();
    m_Out << "<main id=\"session\">\n";
    // The body is copied in pieces, and at each mark the function is called with the section's
    // index to write the count into the heading. The test leaves a heading without a count when
    // the facts hold none for it.
    m_Body.CopyTo(m_Out, m_CountMarks, [this, &w](std::size_t section) {
        if (section < m_Facts.m_SectionCards.size())
            m_Out << " <span class=\"sub\">"
                  << w.Count(m_Facts.m_SectionCards[section], Word::Card, Word::Cards) << "</span>";
    });
    m_Out << "</main>\n<footer>\n";
    std::string version;
    // Either version may be missing; the comma is put only between two that are there, and the
    // whole sentence is left out when both are empty.
    for (const char* name : {"VERSION_TRACE", "VERSION_CD"}) {
        const std::string v = m_Facts.Value("VERSION", name);
        if (!v.empty())
            version += (version.empty() ? "" : ", ") + Words(v);
    }
    if (!version.empty())
        m_Out << w(Word::RecordedWith) << " " << version << ". ";
    const std::string serial = m_Facts.Value("WORKPLACE", "NOSERIEPPI");
    if (!serial.empty())
        m_Out << w(Word::ToolSerial) << " <span class=\"nw\">" << Text(serial) << "</span>. ";
    // The full path is given only in the support form; the customer's copy does not show the
    // directory.
    if (m_Support && !m_ShownPath.empty())
        m_Out << w(Word::TraceFile) << " <code>"
              << Path(std::filesystem::absolute(m_ShownPath).string()) << "</code>. ";
    if (m_FramesLeftOut > 0)
        m_Out << w.Count(m_FramesLeftOut, Word::Frame, Word::Frames) << " "
              << w(Word::FramesInFileOnly) << ". ";
    // The script stands at the end of the body because it looks up the cards and the filter box as
    // soon as it runs, and they must already be on the page.
    m_Out << w(Word::MadeBy) << " sesmark " SESMARK_CLI_VERSION ".\n</footer>\n<script>\n"
          << kScript << "\n</script>\n</body>\n</html>\n";
}

} // namespace cli
