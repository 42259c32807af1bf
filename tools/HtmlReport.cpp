#include "HtmlReport.h"

#include "Common.h"
#include "ReaderOutput.h"

namespace cli {

std::string HtmlReport::Text(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size() + 16);
    AppendShown(out, latin1, true);
    return out;
}

void HtmlReport::WriteHead(const std::string& title) {
    const std::string t = Text(title);
    m_Out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          << "<title>Trace " << t << "</title>\n<style>\n"
          << "body{font-family:sans-serif;margin:2em;color:#222}\n"
          << "table{border-collapse:collapse;margin-bottom:1em}\n"
          << "th,td{border:1px solid #999;padding:2px 8px;text-align:left;vertical-align:top}\n"
          << "th{background:#eee}\n.block{display:inline-block;margin-right:1em;"
             "vertical-align:top}\n"
          << ".timeline{border-left:3px solid #468;padding-left:1em}\n"
          << ".command{font-weight:bold;margin-top:.8em}\n"
          << ".card{margin:.4em 0 .4em 1em;border:1px solid #bbb;padding:.3em .6em}\n"
          << ".context{margin:.3em 0 .3em 1em;font-style:italic}\n"
          << ".problem{margin:.3em 0;color:#a00;font-weight:bold}\n"
          << "code{font-family:monospace}\n"
          << "@media print{details{display:block}.card{break-inside:avoid}}\n"
          << "</style>\n</head>\n<body>\n<h1>Trace " << t << "</h1>\n";
}

void HtmlReport::Begin(const std::string& title, const std::string&) {
    WriteHead(title);
    m_Out << "<section id=\"header\">\n";
    m_InHeader = true;
}

void HtmlReport::OpenBody() {
    if (m_InBody)
        return;
    if (m_InHeader)
        m_Out << "</section>\n";
    m_InHeader = false;
    m_Out << "<h2>Session</h2>\n<section class=\"timeline\" id=\"body\">\n";
    m_InBody = true;
}

void HtmlReport::WriteBlock(const sesmark::HeaderBlock& block) {
    const std::string label = BlockLabel(block.tag);
    m_Out << "<table class=\"block\" id=\"" << Text(label) << "\">\n<tr><th colspan=\"2\">"
          << Text(label) << "</th></tr>\n";
    for (const sesmark::Attribute& a : block.attributes)
        m_Out << "<tr><th>" << Text(a.name) << "</th><td>" << Text(TrimRight(a.value))
              << "</td></tr>\n";
    m_Out << "</table>\n";
}

void HtmlReport::WriteCard(const sesmark::Entry& e) {
    const sesmark::Card& card = e.card;
    const sesmark::CardClass* cls = sesmark::FindCardClass(card.type);
    m_Out << "<div class=\"card\" data-type=\"" << card.type << "\" data-line=\"" << card.line
          << "\">\n<div>card " << card.type;
    if (cls != nullptr)
        m_Out << " (" << Text(cls->label) << ")";
    const std::string date = TrimRight(card.dateHour);
    if (!date.empty())
        m_Out << " <time>" << Text(date) << "</time>";
    m_Out << "</div>\n<table>\n";
    if (!card.caller.empty())
        m_Out << "<tr><th>caller</th><td>" << Text(card.caller) << "</td></tr>\n";
    if (!card.recipient.empty())
        m_Out << "<tr><th>recipient</th><td>" << Text(card.recipient) << "</td></tr>\n";
    for (const sesmark::Parameter& p : card.parameters) {
        if (p.value.empty())
            continue;
        m_Out << "<tr><th>" << Text(p.tag);
        if (p.number >= 0)
            m_Out << " <small>(" << p.number << ")</small>";
        m_Out << "</th><td>" << Text(p.value) << "</td></tr>\n";
    }
    for (const std::string& s : card.status)
        if (!s.empty())
            m_Out << "<tr><th>status</th><td>" << Text(s) << "</td></tr>\n";
    if (!card.frames.empty()) {
        m_Out << "<tr><th>COMTRAME <small>(100)</small></th><td><details><summary>"
              << card.frames.size() << (card.frames.size() == 1 ? " frame" : " frames")
              << "</summary>\n";
        for (const std::string& frame : card.frames)
            m_Out << "<div><code>" << Text(frame) << "</code></div>\n";
        m_Out << "</details></td></tr>\n";
    }
    m_Out << "</table>\n</div>\n";
}

void HtmlReport::WriteContext(const sesmark::Entry& e) {
    m_Out << "<div class=\"context\">context <b>" << Text(e.context.name)
          << "</b>: " << Text(e.context.text) << "</div>\n";
}

void HtmlReport::WriteProblem(const sesmark::Problem& problem) {
    m_Out << "<div class=\"problem\">line " << problem.line << ": "
          << Text(sesmark::ProblemKindName(problem.kind)) << ": " << Text(problem.message)
          << "</div>\n";
}

void HtmlReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    if (e.kind == EntryKind::HeaderBlock && m_InHeader) {
        WriteBlock(e.block);
        return;
    }
    OpenBody();
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        WriteBlock(e.block);
        break;
    case EntryKind::CommandStart:
        m_Out << "<div class=\"command\">command " << e.command << "</div>\n";
        break;
    case EntryKind::CommandEnd:
        break;
    case EntryKind::Card:
        WriteCard(e);
        break;
    case EntryKind::Context:
        WriteContext(e);
        break;
    case EntryKind::Problem:
        WriteProblem(e.problem);
        break;
    default:
        break;
    }
}

void HtmlReport::End() {
    OpenBody();
    m_Out << "</section>\n</body>\n</html>\n";
}

} // namespace cli
