// sesmark pdv show [--json]; sesmark pdv set KEY=VALUE...; sesmark pdv form
// [--site]; sesmark pdv apply TRACE: the point-of-sale record (InfoPointDeVente)
// and its identification form (TEvSaisieIdPdv).
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "PathText.h"
#include "ReaderOutput.h"
#include "ShownText.h"
#include "ValueChecks.h"

#include <sesmark/InfoPointDeVente.h>
#include <sesmark/TEvSaisieIdPdv.h>
#include <sesmark/forms.h>
#include <sesmark/host.h>

#include "JsonWriter.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// One field of the record under its key in "infopdv.xml": a text, or a number
// (the two options hold 0 or 1 only).
struct PdvField {
    // The name that "pdv set" matches, "pdv show" prints and the JSON output uses as member name,
    // so a change here changes all three.
    const char* m_Key;
    // Either the text pair or the number pair is set and the other pair is null. Code that handles
    // a field tests one of these pointers to learn its kind, so a field with both pairs null would
    // end in a call through a null member pointer.
    const std::string& (InfoPointDeVente::*m_GetText)() const;
    void (InfoPointDeVente::*m_SetText)(const std::string&);
    int (InfoPointDeVente::*m_GetNumber)() const;
    void (InfoPointDeVente::*m_SetNumber)(int);
    // Limits what "pdv set" accepts for a number field: 2 is refused where this is true and taken
    // where it is false. Showing a field does not look at it.
    bool m_Option;
};

// Builds a text field; the null number accessors are what mark it as text.
constexpr PdvField Text(const char* key, const std::string& (InfoPointDeVente::*get)() const,
                        void (InfoPointDeVente::*set)(const std::string&)) {
    return {key, get, set, nullptr, nullptr, false};
}
// Builds a number field; the null text accessors send FieldText and the JSON output to the number
// getter.
constexpr PdvField Number(const char* key, int (InfoPointDeVente::*get)() const,
                          void (InfoPointDeVente::*set)(int), bool option) {
    return {key, nullptr, nullptr, get, set, option};
}

using P = InfoPointDeVente;
// In the order of the file.
constexpr PdvField kFields[] = {
    Text("CodeClient", &P::GetClientCode, &P::SetClientCode),
    Text("Pays", &P::GetCountry, &P::SetCountry),
    Text("Langue", &P::GetLanguage, &P::SetLanguage),
    Text("TypeClient", &P::GetClientType, &P::SetClientType),
    Text("RaisonSociale", &P::GetCorporateName, &P::SetCorporateName),
    Text("Adresse", &P::GetAddress, &P::SetAddress),
    Text("CodePostal", &P::GetZipCode, &P::SetZipCode),
    Text("BoitePostale", &P::GetPOBox, &P::SetPOBox),
    Text("Ville", &P::GetCity, &P::SetCity),
    Text("Interlocuteur", &P::GetInterlocutor, &P::SetInterlocutor),
    Text("PrefixeInternational", &P::GetPrefixNumberCountry, &P::SetPrefixNumberCountry),
    Text("TelephoneCT", &P::GetPhoneNumber, &P::SetPhoneNumber),
    Text("FaxCT", &P::GetFaxNumber, &P::SetFaxNumber),
    Text("Email", &P::GetEmail, &P::SetEmail),
    Number("TypeAppareil", &P::GetDeviceType, &P::SetDeviceType, false),
    Number("OptionImprimante", &P::GetOptionImprimante, &P::SetOptionImprimante, true),
    Number("OptionClavier", &P::GetOptionClavier, &P::SetOptionClavier, true),
    Text("IdentifiantPC", &P::GetIdentifiantPC, &P::SetIdentifiantPC),
    Text("NiveauVersion", &P::GetVersionLevel, &P::SetVersionLevel),
    Text("TypeModem", &P::GetModemType, &P::SetModemType),
    Text("InitDorrant", &P::GetInitDorrant, &P::SetInitDorrant),
    Text("TelHTDorrant", &P::GetPhoneNumberVoiceDorrant, &P::SetPhoneNumberVoiceDorrant),
    Text("TelDorrant", &P::GetPhoneNumberDataDorrant, &P::SetPhoneNumberDataDorrant),
    Text("SAVBrenix", &P::GetSAVBrenix, &P::SetSAVBrenix),
    Text("TelSAVBrenix", &P::GetPhoneNumberSAVBrenix, &P::SetPhoneNumberSAVBrenix),
    Text("VersionFirmwareCarteQZ", &P::GetVersionFirmwareQZ, &P::SetVersionFirmwareQZ),
    Text("PPISerialNumber", &P::GetPPISerialNumber, &P::SetPPISerialNumber),
    Text("PPIDate", &P::GetPPIDate, &P::SetPPIDate),
    Text("TelephoneTech", &P::GetTelephoneTech, &P::SetTelephoneTech),
};

// The match is exact, case included: "ville" does not find "Ville". The pointer returned leads
// into kFields, so a key given twice yields the same address, which RunPdvSet relies on to use it
// as a map key.
const PdvField* FindField(const std::string& key) {
    for (const PdvField& f : kFields)
        if (key == f.m_Key)
            return &f;
    return nullptr;
}

// The field's value as the file writes it.
std::string FieldText(const InfoPointDeVente& record, const PdvField& f) {
    // Numbers come out in plain decimal, so two records can be compared field by field as strings
    // whatever the kind of field.
    return f.m_GetText ? (record.*f.m_GetText)() : std::to_string((record.*f.m_GetNumber)());
}

// Prints the whole record in the order of kFields, as JSON or as KEY=VALUE lines. An empty record
// ends in an error before anything is printed.
int RunPdvShow(const CliContext& context, bool json) {
    context.AttachedToolDir();
    const InfoPointDeVente record;
    if (record.EstVide() == 1)
        throw CliError(kExitRefused, record.GetFilePath() + ": no point-of-sale record");
    if (json) {
        std::string out;
        JsonWriter w(out);
        w.SetIndent(2);
        w.BeginObject();
        w.MemberNumber("schema_version", kJsonSchemaVersion);
        // The path goes through PathText and the UTF-8 form because its bytes are not a trace's
        // text; the field values below take the Latin-1 form, which converts them.
        w.MemberUtf8("path", PathText(record.GetFilePath()));
        w.Key("fields");
        w.BeginObject();
        for (const PdvField& f : kFields) {
            // An empty text is written as "" and not as null, and an option as the number 0 or 1,
            // not as a boolean, so a field keeps one JSON type whatever it holds.
            if (f.m_GetText)
                w.Member(std::string_view(f.m_Key), (record.*f.m_GetText)());
            else
                w.MemberNumber(std::string_view(f.m_Key), (record.*f.m_GetNumber)());
        }
        w.EndObject();
        w.EndObject();
        std::cout << out << '\n';
        return kExitDone;
    }
    std::cout << "point-of-sale record " << ShownPath(record.GetFilePath()) << '\n';
    for (const PdvField& f : kFields)
        std::cout << f.m_Key << '=' << ShownText(FieldText(record, f)) << '\n';
    return kExitDone;
}

// A decimal integer with an optional sign, the whole text, within int.
bool ParseInt(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // "12a" fails because the scan ends before the last character, "99999999999" because it is out
    // of range for a 32-bit int, and "" or "+" because no digit is left to read.
    return ec == std::errc() && end == last && first != last;
}

// Works in stages: check the arguments, take the lock, load the record, set the fields, save, read
// back, report. A dry run leaves after the load, having passed the same argument checks as a real
// one.
int RunPdvSet(const CliContext& context, const std::vector<std::string>& assignments, bool dryRun) {
    context.AttachedToolDir();
    // Every assignment is checked before the record is touched: a bad one
    // leaves the file as it was.
    std::map<const PdvField*, std::string> values;
    // The map is sorted by address, which is the order of kFields; this list keeps the order of
    // the command line for what is printed.
    std::vector<const PdvField*> order;
    for (const std::string& assignment : assignments) {
        // The first "=" splits the argument, so "Email=a=b" sets Email to "a=b". "Ville=" is valid
        // and gives an empty text, while "=x" has an empty key and is refused as unknown.
        const auto eq = assignment.find('=');
        if (eq == std::string::npos)
            throw CliError(kExitBadInput, "\"" + assignment + "\": not KEY=VALUE");
        const std::string key = assignment.substr(0, eq);
        const PdvField* field = FindField(key);
        if (field == nullptr)
            throw CliError(kExitBadInput,
                           "unknown key \"" + key + "\" (the keys are those of \"pdv show\")");
        const std::string value = ArgumentToLatin1(key, assignment.substr(eq + 1));
        // A line of the file ends at its line end, and its value at the next
        // "<": such a value would not read back. The workplace fields are
        // written into traces between double quotes ("pdv apply").
        if (value.find('<') != std::string::npos)
            throw CliError(kExitBadInput, key + ": a value cannot hold \"<\" in infopdv.xml");
        // Applied to every field, not just those that end up in a trace.
        if (value.find('"') != std::string::npos)
            throw CliError(kExitBadInput,
                           key + ": a value cannot hold a double quote (a trace holds it "
                                 "between double quotes)");
        if (const std::string problem = ControlCharacterProblem(value); !problem.empty())
            throw CliError(kExitBadInput,
                           key + ": \"" + assignment.substr(eq + 1) + "\" " + problem);
        // For a text field m_SetNumber is null and the test stops there, so ParseInt runs for
        // number fields only. An empty value is therefore fine for a text and refused for a
        // number.
        int number = 0;
        if (field->m_SetNumber &&
            (!ParseInt(value, number) || (field->m_Option && number != 0 && number != 1)))
            throw CliError(kExitBadInput, key + ": \"" + assignment.substr(eq + 1) + "\" is not " +
                                              (field->m_Option ? "0 or 1" : "a number"));
        // A repeated key keeps its first place and takes its last value: "Ville=A Pays=F Ville=B"
        // reports Ville=B, then Pays=F.
        if (values.find(field) == values.end())
            order.push_back(field);
        values[field] = value;
    }

    // Held from the read to the save and its check: two processes setting
    // fields at once each keep the other's.
    std::unique_ptr<sesmark::FilesLock> lock;
    // The temporary record serves only to give the path to lock. A dry run writes nothing and
    // takes no lock.
    if (!dryRun)
        lock = std::make_unique<sesmark::FilesLock>(InfoPointDeVente().GetFilePath());
    // Must be constructed after the lock is taken: a record loaded earlier could miss what another
    // process saves while this one waits, and the save below would then undo it.
    InfoPointDeVente record;
    if (dryRun) {
        for (const PdvField* field : order)
            std::cout << field->m_Key << ": " << ShownText(FieldText(record, *field)) << " -> "
                      << ShownText(values[field]) << '\n';
        std::cout << ShownPath(record.GetFilePath()) << ": not saved (--dry-run)\n";
        return kExitDone;
    }
    for (const auto& [field, value] : values) {
        if (field->m_SetText) {
            (record.*field->m_SetText)(value);
        } else {
            int number = 0;
            // The result can be ignored because the checking loop has already parsed this same
            // text with success.
            ParseInt(value, number);
            (record.*field->m_SetNumber)(number);
        }
    }
    record.SauveGarder();

    // The save reports nothing: read the file back to know it was written.
    InfoPointDeVente saved;
    // Loaded into a second object, so that the comparison below is with what the file holds and
    // not with what is in memory.
    if (saved.Charger_(record.GetFilePath()) != 1)
        throw CliError(kExitRefused, record.GetFilePath() + ": cannot be written");
    // Compares the whole table, not just the fields that were set, so a field lost or altered by
    // the save is noticed too.
    for (const PdvField& f : kFields)
        if (FieldText(saved, f) != FieldText(record, f))
            throw CliError(kExitRefused, record.GetFilePath() + ": cannot be written");

    for (const PdvField* field : order) {
        std::cout << field->m_Key << '=' << ShownText(values[field]) << '\n';
        // The two fields are recognised by their getters; a number field has a null getter here
        // and matches neither. The note goes to standard error, which keeps standard output to the
        // results.
        if (field->m_GetText == &P::GetVersionLevel || field->m_GetText == &P::GetModemType)
            std::cerr << "sesmark: note: " << field->m_Key
                      << " is saved, but the record takes it from "
                      << (field->m_GetText == &P::GetVersionLevel ? "version.txt" : "tele.ini")
                      << " when it is loaded\n";
    }
    std::cout << ShownPath(record.GetFilePath()) << ": saved\n";
    return kExitDone;
}

// Gives the key's name with its code for the four keys listed, and the bare number for another
// one.
std::string KeyName(int key) {
    switch (key) {
    case sesmark::kFormKeyEnter:
        return "Enter (13)";
    case sesmark::kFormKeyEscape:
        return "Escape (27)";
    case sesmark::kFormKeyF1:
        return "F1 (112)";
    case sesmark::kFormKeyF7:
        return "F7 (118)";
    default:
        return std::to_string(key);
    }
}

// Whichever key closes the form, Escape included, the exit code is the same; a caller has to read
// the printed line to tell them apart.
int RunPdvForm(const CliContext& context, bool site) {
    context.AttachedToolDir();
    // Comes before the form is constructed and run, so that the front end is settled by then.
    ChooseFormFrontEnd();
    TEvSaisieIdPdv form(nullptr, "sesmark", "Point of sale", 0, site ? 1 : 0, 0);
    const int key = form.Execute();
    std::cout << "closed by " << KeyName(key) << '\n';
    return kExitDone;
}

// Whether the file begins as a trace does, with a workplace block in its
// header (which lies in the first few kilobytes of every trace).
bool HasWorkplaceBlock(const std::string& trace) {
    // A file that cannot be opened needs no test of its own: nothing is read, the text shrinks to
    // empty, the searches fail and the answer is false.
    std::ifstream in(trace, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was read, since a file shorter than 64 KiB leaves zeros at its end.
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t root = head.find("<SESMARK>");
    // The line break before the tag demands that it start a line, and the blank after it keeps out
    // longer tag names that begin the same way.
    const std::size_t block = head.find("\n<WORKPLACE ");
    // The block has to lie after the root tag and before the first "</INFO>". When that end tag is
    // not within the part read, its absence is not held against the file.
    const std::size_t end = head.find("</INFO>");
    return root != std::string::npos && block != std::string::npos && block > root &&
           (end == std::string::npos || block < end);
}

// The trace and the record are both checked before the rewrite, so a refusal by one of these
// checks leaves the trace as it was.
int RunPdvApply(const CliContext& context, const std::string& trace) {
    if (!context.HasToolDir())
        context.NeedToolDir("the point-of-sale record it writes into the trace");
    context.AttachedToolDir();
    RequireTraceAt(trace, trace); // a file that is no trace is bad input (exit 2)
    if (!HasWorkplaceBlock(trace))
        throw CliError(kExitRefused, trace + ": no trace with a workplace block");
    InfoPointDeVente record;
    if (record.EstVide() == 1)
        throw CliError(kExitRefused, record.GetFilePath() + ": no point-of-sale record");
    // A record that names no workshop (an empty or unreadable file) would blank
    // the trace's workplace.
    if (record.GetCorporateName().empty() && record.GetAddress().empty() &&
        record.GetCity().empty() && record.GetClientCode().empty())
        throw CliError(kExitRefused, record.GetFilePath() +
                                         ": the point-of-sale record holds no workshop "
                                         "(no trade name, address, city or client code)");
    // A result of 1 means the trace was rewritten; any other value is reported as a refusal.
    if (record.SauveGarder_Trace(trace) != 1)
        throw CliError(kExitRefused,
                       trace + ": the workplace lines could not be rewritten (the trace is being "
                               "recorded or rewritten by another process, or cannot be replaced; "
                               "SESMARK_DEBUG=stderr tells why)");
    std::cout << ShownPath(trace) << ": workplace rewritten from "
              << ShownPath(record.GetFilePath()) << '\n';
    return kExitDone;
}

} // namespace

// Parsing only stores the chosen command in context.m_Action, to be run later. The option values
// are shared pointers because the parser fills them after this function has returned; the
// callbacks' copies keep them alive. The context is captured by reference and must outlive both
// the parsing and the action.
void AddPdvCommands(CLI::App& app, CliContext& context) {
    auto* pdv = app.add_subcommand("pdv", "the point-of-sale record (infopdv.xml) and its form");
    // One subcommand has to be named: "pdv" alone is a usage error.
    pdv->require_subcommand(1);

    auto* show = pdv->add_subcommand("show", "every field of the record with its key");
    auto json = std::make_shared<bool>(false);
    show->add_flag("--json", *json, "as a JSON object");
    show->callback([&context, json] {
        context.m_Action = [&context, json] { return RunPdvShow(context, *json); };
    });

    auto* set = pdv->add_subcommand("set", "set fields by their keys, then save the record");
    auto assignments = std::make_shared<std::vector<std::string>>();
    // Without leading dashes the name makes this a positional argument, and the vector behind it
    // lets several assignments follow one another; at least one is required.
    set->add_option("KEY=VALUE", *assignments, "a key of the record and its new value")->required();
    auto dryRun = std::make_shared<bool>(false);
    set->add_flag("--dry-run", *dryRun, "show each field's value before and after, save nothing");
    set->callback([&context, assignments, dryRun] {
        // Captures the pointers and reads them when the action runs, by which time the parser has
        // filled them.
        context.m_Action = [&context, assignments, dryRun] {
            return RunPdvSet(context, *assignments, *dryRun);
        };
    });

    auto* form = pdv->add_subcommand(
        "form",
        "the point-of-sale identification form, in the terminal when standard input is one");
    auto site = std::make_shared<bool>(false);
    form->add_flag("--site", *site, "site display: the site rows of the PathInfoCs file");
    form->callback([&context, site] {
        context.m_Action = [&context, site] { return RunPdvForm(context, *site); };
    });

    auto* apply = pdv->add_subcommand(
        "apply", "rewrite the workplace lines of a stored trace from the record");
    auto trace = std::make_shared<std::string>();
    apply->add_option("TRACE", *trace, "the trace file")->required();
    apply->callback([&context, trace] {
        context.m_Action = [&context, trace] { return RunPdvApply(context, *trace); };
    });
}

} // namespace cli
