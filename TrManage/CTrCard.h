// A card: one screen or operation of the diagnosis, written as one CARD element
// with its parameter (PARAM) and two STATUS children.
#pragma once

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrParam.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

struct CardRecord;

class CTrCard : public CTrElmt {
public:
    // An empty card of kind 0 without parameter (the reader loads it).
    CTrCard();
    // A card of that kind (validated) with the parameter of its class, as the
    // recorder creates it.
    explicit CTrCard(int kind);
    ~CTrCard() override;

    // n when it is 1 to 20 or 100 to 141, else 0.
    static int ValidateCardKind(int n);
    // A new parameter of the class of the card's kind, or null.
    std::unique_ptr<CTrParam> CreateParam() const;
    int GetKind() const { return m_Kind; }
    // The 19-character date field, up to its terminator: a shorter stamp ends
    // there; a card never closed gives 19 blanks.
    std::string GetDateHour() const;

    std::string XMLFormat(long& pos) override;
    void AppendXML(TextBuffer& out, long& pos) override;
    void SetAttribut(int n, const std::string& value) override;
    int GetAttribut(int n, std::string& value) override;
    // Reads the card at the stream with the card decoder and loads it.
    void XMLLoad(TraceStream& stream) override;
    // Loads what the card decoder read (TraceDecoder.h): the values of the
    // stored card as the card's own setters take them, the last PARAM child's
    // lines through its parameter.
    void Load(const CardRecord& record);
    void LoadWith(TraceDecoder& decoder, TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 2; }
    CTrParam* GetParam() override { return m_Param.get(); }
    // Empties the card for a new recording of its kind: caller, recipient,
    // statuses, stamp and every parameter value go; the parameter and the room
    // its values took stay.
    void Empty();
    // Makes the card as new (kind 0, no values, no parameter) for the reader
    // to load another card into it; its parameter, emptied, is kept aside for
    // the next card it loads of the same kind.
    void ClearForLoad();
    // Stamps DATE_HOUR with the current local time.
    void Close() override;

private:
    // SetAttributByName without copies of its own, for the card's loader.
    void SetAttributFromFile(std::string_view name, std::string_view value);
    // The parameter to load for the card's kind: the one kept aside when it
    // is of that kind, else a new one (null for a kind without class).
    std::unique_ptr<CTrParam> ParamToLoad();

    std::optional<std::string> m_Caller;
    std::optional<std::string> m_Recipient;
    std::optional<std::string> m_Status1;
    std::optional<std::string> m_Status2;
    std::unique_ptr<CTrParam> m_Param;
    std::unique_ptr<CTrParam> m_SpareParam; // of kind m_SpareKind, emptied
    int m_Kind = 0;
    int m_SpareKind = 0;
    char m_DateHour[20];
};
