// The parameter of a card: ordered rows of attribute number, XML tag and value,
// rendered as the content of the card's PARAM element. The parameter classes of
// the catalogue (CTrParamCatalogue.h) derive from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CTrParam {
public:
    // A limited rendering appends a line only while the text stays below this
    // many characters.
    static constexpr std::size_t kLineLimit = 60000;

    // A parameter without rows (a card whose kind has no class of its own).
    CTrParam() = default;
    // rowCount rows with empty numbers, tags and values, filled by the class.
    explicit CTrParam(int rowCount);
    virtual ~CTrParam() = default;

    // One "<ATTRIBUT NAME=\"tag\">value</ATTRIBUT>\n" line, the value sanitised.
    virtual std::string XMLFormatAttribut(const std::string& tag, const std::string& value);
    // The whole PARAM content; pos becomes CTrElmt::kAtEnd.
    virtual std::string XMLFormat(long& pos);
    virtual void SetAttribut(int p_NAttr, const std::string& p_Value);
    virtual int GetAttribut(int p_NAttr, std::string& p_Value);

    // Index of the first row with that tag (exact), or the row count.
    int IndexOfTag(const std::string& tag) const;
    int NAttrAt(int index) const;
    int GetNbAttr() const { return m_NbAttr; }

protected:
    int m_NbAttr = 0;
    std::vector<int> m_SetOfNAttr;
    std::vector<std::string> m_SetOfTag;
    std::vector<std::string> m_SetOfValue;
};
