// The tool user's identity: who owns the tool and the workshop it works in.
// Stored in the tool directory as "\ToolUser.ini", section "[ToolUser]", one key
// per field (the keys are listed in host/ToolUserInfo.cpp). Fields are addressed by index.
#pragma once

#include <string>

class ToolUserInfo {
public:
    // Field indexes. The numbering is the settings component's own; the
    // point-of-sale form addresses the fields by these numbers.
    enum Field {
        UserName = 1,
        CustomerCode = 2,
        CustomerType = 3,
        Country = 4,
        TradeName = 5,
        Address = 6,
        PostCode = 7,
        City = 8,
        Contact = 9,
        Telephone = 10,
        Fax = 11,
        Email = 12,
        Language = 13,
        SoftwareVersion = 14,
        SerialPart1 = 15,
        SerialPart2 = 16,
        PostBox = 17,
        DialPrefix = 18,
        SerialNumber = 19,
        FieldCount = 20 // one more than the highest index
    };

    // source: the empty text for the tool's own user file, or the full path of
    // another identity file.
    explicit ToolUserInfo(const std::string& source = std::string());

    // Reads the identity file; fields it lacks are empty. A missing file leaves
    // every field empty.
    void Load();

    // The text of a field; the empty text for an index out of range.
    const std::string& Get(int field) const;
    void Set(int field, const std::string& value);

    // The key under which a field is stored, or "" for an unused index.
    static const char* KeyOf(int field);

private:
    std::string m_Source;
    std::string m_Fields[FieldCount];
};
