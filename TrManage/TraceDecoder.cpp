#include "TrManage/TraceDecoder.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/CXMLElt.h"
#include "platform/Text.h"
#include "platform/TraceStream.h"

#include <algorithm>
#include <cstring>

using namespace std::string_view_literals;

namespace {

bool Is(const std::string& text, std::string_view expected) {
    return std::string_view(text) == expected;
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next place of a list filled in place (count: the places filled so far):
// one left from an earlier card when there is one, in the list or among the
// spare places a shorter card left (with the room of their texts).
template <class T> T& Place(std::vector<T>& list, std::size_t& count, std::vector<T>& spare) {
    if (count == list.size()) {
        if (spare.empty()) {
            list.emplace_back();
        } else {
            list.push_back(std::move(spare.back()));
            spare.pop_back();
        }
    }
    return list[count++];
}

// Cuts a list to count, its places beyond kept aside for the next cards.
template <class T> void Cut(std::vector<T>& list, std::size_t count, std::vector<T>& spare) {
    while (list.size() > count) {
        spare.push_back(std::move(list.back()));
        list.pop_back();
    }
}

// The first byte after the blanks and NUL bytes that follow a start tag, as
// the element reader skips them; -1 at the end of the stream.
int SkipBlanksGet(TraceStream& s) {
    int c;
    while ((c = s.Get()) >= 0 && (IsBlank(c) || c == '\0')) {
    }
    return c;
}

// A start tag's attributes after its name, read by the element reader's rules
// (the name up to "=", one character taken as the opening quote, the value up
// to the next double quote); take(index, name, value) for each. 1 at ">", 0 at
// "/" (an empty element), -1 at the end of the stream.
template <class Take>
int ReadAttributes(TraceStream& s, std::string& name, std::string& value, Take take,
                   int index = 0) {
    for (;;) {
        const int c = s.Get();
        if (c < 0)
            return -1;
        if (c == '>')
            return 1;
        if (c == '/')
            return 0;
        if (IsBlank(c))
            continue;
        s.Back(1);
        name.clear();
        value.clear();
        if (!s.AppendUntil('=', name))
            return -1;
        s.Get(); // "="
        s.Get(); // the opening quote, whatever it is
        if (!s.AppendUntil('"', value))
            return -1;
        s.Get(); // the closing quote
        take(index++, name, value);
    }
}

// The tag after a "<", as the element reader reads it: an end tag as "/" and
// everything up to its ">" (consumed), a start tag's name up to a blank or
// ">" (left in the stream). False at the end of the stream, and for a start
// tag whose first byte is a blank or ">", which no writer of a card makes.
bool ReadTag(TraceStream& s, std::string& word, bool& end) {
    word.clear();
    const int c = s.Get();
    if (c < 0 || IsBlank(c) || c == '>')
        return false;
    word.push_back(static_cast<char>(c));
    end = c == '/';
    if (end) {
        if (!s.AppendUntil('>', word))
            return false;
        s.Get(); // ">"
        return true;
    }
    return s.AppendUntilBlankOr('>', word);
}

// Past the bytes before the next "<" (the element reader passes over them
// between the children of an element); false at the end of the stream.
bool ToNextTag(TraceStream& s) {
    int c;
    while ((c = s.Get()) >= 0 && c != '<') {
    }
    return c == '<';
}

const auto kNoAttribute = [](int, const std::string&, const std::string&) {};

} // namespace

void TraceDecoder::Begin(CardRecord& r) {
    sesmark::Card& card = r.card;
    card.type = 0;
    card.caller.clear();
    card.recipient.clear();
    card.dateHour.clear();
    r.hasKind = r.hasCaller = r.hasRecipient = r.hasParam = false;
    std::memset(r.dateField, ' ', 19);
    r.dateField[19] = '\0';
    r.dateCovered = 0;
    r.lastParamLines = r.lastParamFrames = 0;
    m_Statuses = m_Parameters = m_Frames = 0;
}

void TraceDecoder::Finish(CardRecord& r) {
    sesmark::Card& card = r.card;
    Cut(card.status, m_Statuses, m_SpareTexts);
    Cut(card.parameters, m_Parameters, m_SpareParameters);
    Cut(card.frames, m_Frames, m_SpareTexts);
    // Numbered by the card's type as the file gives it in the end.
    const sesmark::CardClass* cls = sesmark::FindCardClass(card.type);
    std::size_t cursor = 0;
    for (sesmark::Parameter& parameter : card.parameters) {
        const sesmark::CatalogueRow* row =
            cls != nullptr ? FindRowFrom(*cls, parameter.tag, cursor) : nullptr;
        parameter.number = row != nullptr ? row->number : -1;
        parameter.list = row != nullptr && row->list;
    }
}

void TraceDecoder::TakeRootAttribute(CardRecord& r, const std::string& name,
                                     const std::string& value) {
    if (Is(name, "NAME")) {
        r.card.type = CTrCard::ValidateCardKind(text::LeadingNumber(value));
        r.hasKind = true;
    } else if (Is(name, "CALLER")) {
        r.card.caller = value;
        r.hasCaller = true;
    } else if (Is(name, "RECIPIENT")) {
        r.card.recipient = value;
        r.hasRecipient = true;
    } else if (Is(name, "DATE_HOUR")) {
        r.card.dateHour = value;
        // Each value overlays the start of the field; what it does not cover stays.
        const std::size_t length = std::min<std::size_t>(value.size(), 19);
        std::memcpy(r.dateField, value.data(), length);
        r.dateCovered = std::max(r.dateCovered, length);
    }
}

std::string& TraceDecoder::LineValue(CardRecord& r, std::string& tag) {
    if (Is(tag, "COMTRAME")) {
        std::string& frame = Place(r.card.frames, m_Frames, m_SpareTexts);
        frame.clear();
        return frame;
    }
    sesmark::Parameter& parameter = Place(r.card.parameters, m_Parameters, m_SpareParameters);
    parameter.tag.swap(tag); // taken over; the caller's text keeps the old room
    parameter.value.clear();
    return parameter.value;
}

void TraceDecoder::Decode(TraceStream& stream, CardRecord& record) {
    const long start = stream.Tell();
    Begin(record);
    if (!DecodeWritten(stream, record)) {
        // Read again from the start, by the element reader: what it met on
        // the way (the end of the file) is for that reading to tell.
        stream.TakeEndMet();
        stream.Seek(start);
        Begin(record);
        DecodeAny(stream, record);
        ++m_TreeReads;
    }
    Finish(record);
}

void TraceDecoder::DecodeByTree(TraceStream& stream, CardRecord& record) {
    Begin(record);
    DecodeAny(stream, record);
    Finish(record);
}

// The card as the recorder writes it, in either line end:
//   <CARD NAME=".." CALLER=".." RECIPIENT=".." DATE_HOUR="..">
//   <PARAM>
//   <ATTRIBUT NAME="..">value</ATTRIBUT>      (any number of lines)
//   </PARAM>
//   <STATUS>text</STATUS>                      (PARAM and STATUS children in any order)
//   </CARD>
// Every step reads exactly what the element reader reads at that place and
// builds the tree it would build (the children of the card and the lines of
// each PARAM as siblings); anything else ends this path.
bool TraceDecoder::DecodeWritten(TraceStream& s, CardRecord& r) {
    if (!ToNextTag(s))
        return false;
    m_Word.clear();
    if (!s.AppendUntilBlankOr('>', m_Word) || !Is(m_Word, "CARD"))
        return false;
    const auto root = [&](int, const std::string& name, const std::string& value) {
        TakeRootAttribute(r, name, value);
    };
    if (ReadAttributes(s, m_Name, m_Value, root) != 1 || SkipBlanksGet(s) != '<')
        return false;
    for (;;) {
        // The tags the recorder writes are taken as they stand, without a
        // copy; the name's terminator stays for the attributes' reading.
        if (s.TakeIf("PARAM>"sv)) {
            s.Back(1);
            if (!ReadParam(s, r))
                return false;
        } else if (s.TakeIf("STATUS>"sv)) {
            s.Back(1);
            if (!ReadStatus(s, r))
                return false;
        } else if (s.TakeIf("/CARD>"sv)) {
            return true;
        } else {
            bool end = false;
            if (!ReadTag(s, m_Word, end))
                return false;
            if (end)
                return Is(m_Word, "/CARD");
            if (Is(m_Word, "PARAM")) {
                if (!ReadParam(s, r))
                    return false;
            } else if (Is(m_Word, "STATUS")) {
                if (!ReadStatus(s, r))
                    return false;
            } else {
                return false;
            }
        }
        if (!ToNextTag(s))
            return false;
    }
}

bool TraceDecoder::ReadParam(TraceStream& s, CardRecord& r) {
    if (ReadAttributes(s, m_Name, m_Value, kNoAttribute) != 1 || SkipBlanksGet(s) != '<')
        return false;
    r.hasParam = true;
    r.lastParamLines = m_Parameters;
    r.lastParamFrames = m_Frames;
    for (;;) {
        if (s.TakeIf("ATTRIBUT "sv)) {
            // The blank after the name is one the attributes' reading passes over.
            if (!ReadLine(s, r))
                return false;
        } else if (s.TakeIf("/PARAM>"sv)) {
            return true;
        } else {
            bool end = false;
            if (!ReadTag(s, m_Word, end))
                return false;
            if (end)
                return Is(m_Word, "/PARAM");
            if (!Is(m_Word, "ATTRIBUT") || !ReadLine(s, r))
                return false;
        }
        if (!ToNextTag(s))
            return false;
    }
}

bool TraceDecoder::ReadLine(TraceStream& s, CardRecord& r) {
    // The first attribute's value names the row, whatever the attribute is called.
    m_Tag.clear();
    const auto first = [&](int index, const std::string&, std::string& value) {
        if (index == 0)
            m_Tag.swap(value);
    };
    int index = 0;
    if (s.TakeIf("NAME=\""sv)) {
        // The first attribute as the recorder writes it: its name, "=" and
        // the opening quote taken at once.
        if (!s.AppendUntil('"', m_Tag))
            return false;
        s.Get(); // the closing quote
        index = 1;
    }
    if (ReadAttributes(s, m_Name, m_Value, first, index) != 1)
        return false;
    return ReadContent(s, LineValue(r, m_Tag), "/ATTRIBUT>"sv);
}

bool TraceDecoder::ReadStatus(TraceStream& s, CardRecord& r) {
    if (ReadAttributes(s, m_Name, m_Value, kNoAttribute) != 1)
        return false;
    std::string& text = Place(r.card.status, m_Statuses, m_SpareTexts);
    text.clear();
    return ReadContent(s, text, "/STATUS>"sv);
}

bool TraceDecoder::ReadContent(TraceStream& s, std::string& text, std::string_view endTag) {
    // Past the blanks the element reader skips, the text up to the next "<",
    // then the end tag (endTag: its text after the "<", with its ">").
    const int c = SkipBlanksGet(s);
    if (c < 0)
        return false;
    if (c != '<') {
        s.Back(1);
        if (!s.AppendUntil('<', text))
            return false;
        s.Get(); // "<"
    }
    if (s.TakeIf(endTag))
        return true;
    bool end = false;
    return ReadTag(s, m_Word, end) && end && Is(m_Word, endTag.substr(0, endTag.size() - 1));
}

void TraceDecoder::DecodeAny(TraceStream& stream, CardRecord& r) {
    CXMLElt root(&stream, 0, m_ParseState);
    root.Parse("CARD");
    for (int i = 0; i < root.GetAttrCount(); ++i)
        TakeRootAttribute(r, root.GetAttrName(i), root.GetAttrValue(i));
    for (CXMLElt* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const std::string& name = child->GetName();
        if (Is(name, "PARAM")) {
            r.hasParam = true;
            r.lastParamLines = m_Parameters;
            r.lastParamFrames = m_Frames;
            for (CXMLElt* line = child->GetFirstChild(); line != nullptr;
                 line = line->GetNextSibling()) {
                m_Tag = line->GetAttrValue(0);
                line->SwapText(LineValue(r, m_Tag)); // the tree goes next
            }
        } else if (Is(name, "STATUS")) {
            Place(r.card.status, m_Statuses, m_SpareTexts) = child->GetText();
        }
    }
    root.DeleteTree();
}

void TraceDecoder::DecodeContext(TraceStream& stream, ContextRecord& record) {
    stream.Back(11); // "<CONTEXT " and one more: at or before the "<"
    CXMLElt element(&stream, 0, m_ParseState);
    element.Parse("CONTEXT");
    record.hasName = false;
    record.name.clear();
    for (int i = 0; i < element.GetAttrCount(); ++i) {
        if (Is(element.GetAttrName(i), "NAME")) {
            record.name = element.GetAttrValue(i);
            record.hasName = true;
        }
    }
    record.text.clear();
    element.SwapText(record.text);
    element.DeleteTree();
}

void TraceDecoder::DecodeBlock(TraceStream& stream, long stepBack, const std::string& name,
                               std::vector<sesmark::Attribute>& attributes) {
    stream.Back(stepBack);
    CXMLElt element(&stream, 0, m_ParseState);
    element.Parse(name);
    attributes.clear();
    for (int i = 0; i < element.GetAttrCount(); ++i)
        attributes.push_back({element.GetAttrName(i), element.GetAttrValue(i)});
    element.DeleteTree();
}

void TraceDecoder::DecodeStartTag(TraceStream& stream,
                                  std::vector<sesmark::Attribute>& attributes) {
    CXMLElt element(&stream, 0, m_ParseState);
    element.ParseStartTag();
    attributes.clear();
    for (int i = 0; i < element.GetAttrCount(); ++i)
        attributes.push_back({element.GetAttrName(i), element.GetAttrValue(i)});
    element.DeleteTree();
}

const CardRecord& TraceDecoder::DecodeCard(TraceStream& stream) {
    Decode(stream, m_Record);
    return m_Record;
}
