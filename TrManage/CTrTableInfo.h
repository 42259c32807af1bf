// An information block described by a table: one attribute line per row, in
// the order written, each with the text before its name, its name and the
// width of its value. The operations every block shares work from the table;
// a block adds only what is its own (flags, where its values come from).
#pragma once

#include "TrManage/CTrInfo.h"

#include <span>
#include <vector>

// One line of a block's text.
struct InfoLine {
    int number;       // the attribute number the line shows
    const char* lead; // the text before the name
    const char* name; // the attribute name, also the name read back from a file
    int width;        // width of the value; 0: the line always shows an empty value

    // The line as the block writes it, without its line feed: lead, name, "=",
    // the value cut or padded to the width and sanitised, between double quotes.
    std::string Text(const std::string& value) const;
    // What a reader of the file's lines finds before the line's "=", blanks
    // around aside: "<VEHICLE TYPE", "VIN".
    std::string Key() const;
};

// How a block is written and read back.
struct InfoLayout {
    std::span<const InfoLine> lines;
    const char* element;       // the element name, "VEHICLE"
    long stepBack;             // how far the loader steps back to the "<"
    bool firstFormHoldsValues; // false: the first writing shows blanks only
    // Stored traces may hold this block rewritten line by line with its values
    // whole, wider than their fields (the point-of-sale record writes the
    // workplace lines so): such a block is whole at the length of its values.
    bool rewrittenWhole = false;

    // The length of the block's text, from its "<" to the line feed after its
    // "/>": the same in both forms, whatever the values.
    std::size_t TextLength() const;
    // The line of that attribute name, or null.
    const InfoLine* Find(std::string_view name) const;
};

class CTrTableInfo : public CTrInfo {
public:
    std::string XMLFormatAt(long pos) override;
    std::string XMLFormat(long& pos) override;
    void CopyFrom(CTrInfo& other) override;
    void SetAttribut(int n, const std::string& value) override;
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void LoadWith(TraceDecoder& decoder, TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;

protected:
    explicit CTrTableInfo(const InfoLayout& layout);
    // Copies the values and the remembered position.
    CTrTableInfo(const CTrTableInfo& other) = default;

    int Count() const { return static_cast<int>(m_Values.size()); }
    FixedValue& Value(int n) { return m_Values[static_cast<std::size_t>(n)]; }
    const FixedValue& Value(int n) const { return m_Values[static_cast<std::size_t>(n)]; }

private:
    std::string Render(bool withValues);

    const InfoLayout* m_Layout;
    std::vector<FixedValue> m_Values; // by attribute number
};
