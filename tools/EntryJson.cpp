/*
 * Turns the reader's header blocks, cards, contexts and problems into JSON members, written
 * straight to the JsonWriter in a fixed order. A key must be followed by one value, array or
 * object, so the branches here write null where nothing is known instead of leaving the value out.
 * Cards have two shapes, chosen by ParameterForm: one keeps the parameters' rows as they are, the
 * other groups them by tag.
 */
#include "EntryJson.h"

#include "Common.h"
#include "ReaderOutput.h"

#include <algorithm>

namespace cli {

namespace {
void DateMember(JsonWriter& w, std::string_view name, const std::string& text) {
    w.Key(name);
    // The key is written whether or not the text is a date, so that the member's presence does not
    // depend on the value.
    w.StringOrNull(IsoDateTime(text));
}
} // namespace

void WriteBlockMembers(JsonWriter& w, const sesmark::HeaderBlock& block) {
    w.Member("tag", block.tag);
    w.MemberUnsigned("offset", block.offset);
    w.MemberUnsigned("line", block.line);
    w.MemberUnsigned("length", block.length);
    w.MemberUnsigned("expected_length", block.expectedLength);
    w.Key("attributes");
    w.BeginObject();
    for (const sesmark::Attribute& a : block.attributes) {
        // Trimmed once, so that the attribute and its "_iso" member are made from the same text.
        const std::string value = TrimRight(a.value);
        w.Member(a.name, value);
        if (a.name == "DATE_HOUR")
            DateMember(w, a.name + "_iso", value);
    }
    w.EndObject();
}

void WriteCardMembers(JsonWriter& w, const sesmark::Card& card, int command, ParameterForm form) {
    const sesmark::CardClass* cls = sesmark::FindCardClass(card.type);
    w.MemberNumber("type", card.type);
    w.Key("class");
    // A type that FindCardClass does not know gives null for both class and label; the type number
    // above still tells which card it was.
    if (cls != nullptr)
        w.String(cls->className);
    else
        w.Null();
    w.Key("label");
    if (cls != nullptr)
        w.String(cls->label);
    else
        w.Null();
    w.MemberNumber("command", command);
    w.MemberUnsigned("offset", card.offset);
    w.MemberUnsigned("line", card.line);
    w.Member("caller", card.caller);
    w.Member("recipient", card.recipient);
    w.Member("date_hour", card.dateHour);
    DateMember(w, "date_hour_iso", card.dateHour);
    w.Key("status");
    w.BeginArray();
    for (const std::string& s : card.status)
        w.String(s);
    w.EndArray();
    const std::vector<sesmark::Parameter>& params = card.parameters;
    w.Key("parameters");
    if (form == ParameterForm::kList) {
        w.BeginArray();
        for (const sesmark::Parameter& p : params) {
            w.BeginObject();
            w.Member("tag", p.tag);
            w.Key("number");
            // A negative number marks a parameter without one. It is null in this form and left
            // out of "numbers" in the other.
            if (p.number >= 0)
                w.Number(p.number);
            else
                w.Null();
            w.MemberBool("list", p.list);
            w.Member("value", p.value);
            w.EndObject();
        }
        w.EndArray();
    } else {
        // Each tag once, where it first appears: a list row, or a tag met more
        // than once, with every value in file order.
        w.BeginObject();
        // These views point into the card's own tags, which do not change while the list is in
        // use.
        std::vector<std::string_view> done;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string& tag = params[i].tag;
            if (std::find(done.begin(), done.end(), tag) != done.end())
                continue;
            done.push_back(tag);
            // The first row's list flag or a second row of the same tag makes an array: A=1, B=2,
            // A=3 gives "A": ["1", "3"] and "B": "2". A list tag with a single row is still an
            // array.
            bool many = params[i].list;
            for (std::size_t j = i + 1; j < params.size() && !many; ++j)
                many = params[j].tag == tag;
            w.Key(tag);
            if (!many) {
                w.String(params[i].value);
                continue;
            }
            w.BeginArray();
            // Starting at i loses nothing: an earlier row with this tag would have put it in done.
            for (std::size_t j = i; j < params.size(); ++j)
                if (params[j].tag == tag)
                    w.String(params[j].value);
            w.EndArray();
        }
        w.EndObject();
        w.Key("numbers");
        w.BeginObject();
        done.clear();
        for (const sesmark::Parameter& p : params) {
            // The first number that is not negative stands for the tag. A row without one is not
            // entered in done, so a later row of the same tag can still supply it.
            if (p.number < 0 || std::find(done.begin(), done.end(), p.tag) != done.end())
                continue;
            done.push_back(p.tag);
            w.MemberNumber(p.tag, p.number);
        }
        w.EndObject();
    }
    // Written in both forms; in the by-tag form it is all that is told of the frames.
    w.MemberUnsigned("frame_count", card.frames.size());
    if (form == ParameterForm::kList) {
        w.Key("frames");
        w.BeginArray();
        for (const std::string& f : card.frames)
            w.String(f);
        w.EndArray();
    }
}

void WriteContextMembers(JsonWriter& w, const sesmark::Context& context, int command) {
    w.MemberNumber("command", command);
    w.MemberUnsigned("offset", context.offset);
    w.MemberUnsigned("line", context.line);
    w.Member("name", context.name);
    w.Member("text", context.text);
}

void WriteProblemMembers(JsonWriter& w, const sesmark::Problem& problem) {
    w.Member("problem", sesmark::ProblemKindName(problem.kind));
    w.MemberUnsigned("offset", problem.offset);
    w.MemberUnsigned("line", problem.line);
    w.Member("message", problem.message);
}

} // namespace cli
