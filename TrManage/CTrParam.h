// The parameter of a card: ordered rows of attribute number, XML tag and value,
// rendered as the content of the card's PARAM element. The parameter classes of
// the catalogue (CTrParamCatalogue.h) derive from it.
#pragma once

#include "TrManage/XmlClean.h"
#include "platform/Text.h"
#include "platform/TextList.h"

#include <sesmark/reader.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One row of a parameter class: attribute number, XML tag, and whether it holds
// a list of values (appended on setting, read back as every entry followed by
// "#"). A class's rows are a static table that its parameters refer to; the
// public catalogue hands out these very rows.
using ParamRow = sesmark::CatalogueRow;
struct ParamDescription;
inline constexpr bool kList = true;

class CTrParam {
public:
    // A limited rendering appends a line only while the text stays below this
    // many characters.
    static constexpr std::size_t kLineLimit = 60000;

    // A parameter without rows (a card whose kind has no class of its own).
    CTrParam() = default;
    virtual ~CTrParam() = default;

    // One "<ATTRIBUT NAME=\"tag\">value</ATTRIBUT>\n" line, the value sanitised.
    std::string XMLFormatAttribut(const std::string& tag, const std::string& value) const;
    // The same line appended to out (inline: a card writes a line for every
    // value and frame).
    static void AppendAttribut(TextBuffer& out, std::string_view tag, std::string_view value) {
        // The document is built by concatenation and read back without entity
        // decoding: a value holding "<" or "&" is written in its cleaned form.
        // The line is made for the value as it is, in one growth of the text,
        // the value checked while it is copied in; in the rare other case the
        // line is made again, cleaned.
        const std::size_t at = out.size();
        char* to = out.Extend(kLineStart.size() + tag.size() + kLineMiddle.size() + value.size() +
                              kLineEnd.size());
        text::CopyPiece(to, kLineStart);
        text::CopyPiece(to, tag);
        text::CopyPiece(to, kLineMiddle);
        if (!CopyIfXMLClean(to, value)) {
            out.Truncate(at);
            AppendCleanedAttribut(out, tag, value);
            return;
        }
        to += value.size();
        text::CopyPiece(to, kLineEnd);
    }
    // The whole PARAM content; pos becomes CTrElmt::kAtEnd.
    std::string XMLFormat(long& pos);
    // The PARAM content appended to out: the card writes its text in one
    // buffer, without a copy of the content of its own.
    virtual void AppendXML(TextBuffer& out);
    // Copies the value into the room the row keeps from one card to the next
    // (a list row: one more entry), so that setting a value allocates nothing
    // once the row has held one as long.
    virtual void SetAttribut(int p_NAttr, std::string_view p_Value);
    // Takes the frames held for the card, oldest first, as SetAttribut(100, ...)
    // of each in turn would; frames is left empty.
    virtual void TakeFrames(TextList& frames);
    virtual int GetAttribut(int p_NAttr, std::string& p_Value);
    // Every value emptied, as a new parameter of the class has them; the rows
    // and the room the values took stay. A class keeping values of its own
    // empties them too.
    virtual void Empty();

    // Index of the first row with that tag (exact), or the row count.
    int IndexOfTag(std::string_view tag) const;
    int NAttrAt(int index) const;
    int GetNbAttr() const { return m_NbAttr; }
    // The catalogue's description of the parameter's class, or null for a
    // parameter without one. A virtual call: the recorder asks at every value.
    virtual const ParamDescription* Description() const { return nullptr; }

private:
    static void AppendCleanedAttribut(TextBuffer& out, std::string_view tag,
                                      std::string_view value);
    static constexpr std::string_view kLineStart = "<ATTRIBUT NAME=\"";
    static constexpr std::string_view kLineMiddle = "\">";
    static constexpr std::string_view kLineEnd = "</ATTRIBUT>\n";
    static void AppendLine(TextBuffer& out, std::string_view tag, std::string_view value) {
        text::AppendPieces(out, kLineStart, tag, kLineMiddle, value, kLineEnd);
    }

protected:
    // Gives the parameter its rows, with empty values. The rows are the same
    // for every parameter of a class: they are not copied, and must live as
    // long as the parameter.
    void SetRows(std::span<const ParamRow> rows);

    int m_NbAttr = 0;
    std::span<const ParamRow> m_Rows;
    // Each row's tag as a view, measured once: every line written and every
    // line loaded needs the tag's length.
    std::vector<std::string_view> m_Tags;
    std::vector<std::string> m_SetOfValue;
};
