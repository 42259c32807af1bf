// sesmark init [DIR]: a working tool directory with every file the library reads.
#include "Commands.h"
#include "Common.h"
#include "ShownText.h"

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Where the shipped phrase dictionaries are: installed beside the executable
// ("<prefix>/bin/sesmark" and "<prefix>/share/sesmark/phrases"), else the
// source tree the executable was built from.
fs::path PhraseSourceDirectory() {
    // On Linux this link names the running executable. For "/opt/x/bin/sesmark" the two parent
    // steps give "/opt/x", and "share/sesmark/phrases" is looked for there. If the link can't be
    // read or that directory is absent, the source path is returned without a check; the caller
    // copes with a missing directory.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = self.parent_path().parent_path() / "share/sesmark/phrases";
        if (fs::is_directory(installed, ec))
            return installed;
    }
    return fs::path(SESMARK_CLI_SOURCE_DATA) / "phrases";
}

// Nothing is put between dir and "hist/", so dir has to end with a slash: "/t/" gives "/t/hist/".
std::string SetupText(const std::string& dir) {
    return "PathTraceHistorise=" + dir + "hist/\n" + "PathTraceMemorise=" + dir + "memo/\n" +
           "PathPreservedFiles=" + dir + "\n" + "Language=en\n";
}

std::string SettingsText() {
    return "[FichierFIFO]\nFifoLength=5\n\n[InfoTrace]\nVersion=SESMARK " SESMARK_CLI_VERSION "\n";
}

// The sample tool user: a workshop of the tool's own look (ISO-8859-1 bytes).
std::string ToolUserText() {
    // SerialNumber is the two serial parts joined: "ZV01" and "004217" give "ZV01004217". A hex
    // escape takes in all hex digits after it, so a letter a to f or a digit following one would
    // need a split literal; the t, l and n used here end it.
    return "[ToolUser]\n"
           "UserName=Atelier\n"
           "CustomerCode=AT0042\n"
           "CustomerType=AG\n"
           "Country=FR\n"
           "TradeName=Garage de l'\xC9toile\n"
           "Address=12 rue des Lilas\n"
           "PostCode=69003\n"
           "PostBox=BP 17\n"
           "City=Lyon\n"
           "Contact=H\xE9l\xE8ne Martin\n"
           "Telephone=0478000000\n"
           "Fax=0478000001\n"
           "Email=atelier@example.org\n"
           "Language=fr\n"
           "SoftwareVersion=" SESMARK_CLI_VERSION "\n"
           "SerialPart1=ZV01\n"
           "SerialPart2=004217\n"
           "DialPrefix=+33\n"
           "SerialNumber=ZV01004217\n";
}

// The point-of-sale record in its line format: one "<Key>value</Key>" a line.
std::string PointOfSaleText() {
    // The order here is the order of the lines. The workshop's name, address and code repeat those
    // in ToolUserText, so a change belongs in both. A key with an empty value still gets its line.
    const std::pair<const char*, const char*> fields[] = {
        {"DateModif", "20240105"},
        {"HeureModif", "093000"},
        {"CodeClient", "AT0042"},
        {"Pays", "FR"},
        {"Langue", "fr"},
        {"TypeClient", "AG"},
        {"RaisonSociale", "Garage de l'\xC9toile"},
        {"Adresse", "12 rue des Lilas"},
        {"CodePostal", "69003"},
        {"BoitePostale", "BP 17"},
        {"Ville", "Lyon"},
        {"Interlocuteur", "H\xE9l\xE8ne Martin"},
        {"PrefixeInternational", "+33"},
        {"TelephoneCT", "0478000000"},
        {"FaxCT", "0478000001"},
        {"Email", "atelier@example.org"},
        {"TypeAppareil", "1"},
        {"OptionImprimante", "1"},
        {"OptionClavier", "0"},
        {"IdentifiantPC", "PC-ATELIER-1"},
        {"NiveauVersion", ""},
        {"TypeModem", ""},
        {"InitDorrant", ""},
        {"TelHTDorrant", ""},
        {"TelDorrant", ""},
        {"SAVBrenix", ""},
        {"TelSAVBrenix", ""},
        {"VersionFirmwareCarteQZ", ""},
        {"PPISerialNumber", ""},
        {"PPIDate", ""},
        {"TelephoneTech", ""},
    };
    std::string text;
    for (const auto& [key, value] : fields)
        text += std::string("<") + key + ">" + value + "</" + key + ">\n";
    return text;
}

// A DIR argument wins over the tool directory option. A second run on a complete directory creates
// nothing and says so.
int RunInit(const CliContext& context, const std::string& dirArgument) {
    const std::string dir =
        ResolveToolDirectory(dirArgument.empty() ? context.m_ToolDirOption : dirArgument);
    const std::vector<std::string> written = InitToolDirectory(dir);
    std::cout << "tool directory " << ShownPath(dir) << '\n';
    if (written.empty())
        std::cout << "  complete already: nothing written\n";
    for (const std::string& name : written)
        std::cout << "  created " << name << '\n';
    return kExitDone;
}

} // namespace

// Adds what is absent and returns the names of what it made, directories with a slash at the end.
// It can be run again on a partly filled directory. The directories come first because the files
// are written into them.
std::vector<std::string> InitToolDirectory(const std::string& dir) {
    std::vector<std::string> written;
    std::error_code ec;
    for (const char* sub : {"", "hist", "memo", "phrases"}) {
        const fs::path path = fs::path(dir) / sub;
        // A directory that exists is left alone, including its permissions.
        if (fs::is_directory(path, ec))
            continue;
        // create_directories also returns false when it had nothing to create, so only a path that
        // is still no directory counts as a failure.
        if (!fs::create_directories(path, ec) && !fs::is_directory(path))
            throw CliError(kExitRefused, path.string() + ": cannot create the directory" +
                                             (ec ? " (" + ec.message() + ")" : std::string()));
        // Traces hold customer and vehicle data: whatever the umask, no other
        // user may write into the directories made here.
        fs::permissions(path, fs::perms::others_write, fs::perm_options::remove, ec);
        // The empty name is the tool directory itself, which is not listed.
        if (*sub != '\0')
            written.push_back(std::string(sub) + "/");
    }
    const std::pair<std::string, std::string> files[] = {
        {"SETUP.CAD", SetupText(dir)},
        {"Kelvamo.ini", SettingsText()},
        {"version.txt", "VSOFTVISU=SESMARK-CLI " SESMARK_CLI_VERSION "\n"},
        {"ToolUser.ini", ToolUserText()},
        {"infopdv.xml", PointOfSaleText()},
    };
    // A file already there keeps its content and is not listed.
    for (const auto& [name, text] : files)
        if (WriteIfAbsent(fs::path(dir) / name, text))
            written.push_back(name);
    const fs::path phrases = PhraseSourceDirectory();
    // With an error code given, a directory that can't be opened yields an empty range, so the
    // phrases are skipped without an exception.
    for (const auto& entry : fs::directory_iterator(phrases, ec)) {
        if (entry.path().extension() != ".txt")
            continue;
        const fs::path target = fs::path(dir) / "phrases" / entry.path().filename();
        if (WriteIfAbsent(target, ReadBytes(entry.path())))
            written.push_back("phrases/" + entry.path().filename().string());
    }
    return written;
}

void AddInitCommands(CLI::App& app, CliContext& context) {
    auto* init = app.add_subcommand(
        "init", "create a working tool directory (never overwrites an existing file)");
    // The option writes into this string during parsing, after this function has returned. The
    // shared pointer held by the callbacks keeps it alive until the action runs.
    auto dir = std::make_shared<std::string>();
    init->add_option("DIR", *dir, "the directory (default: the tool directory)");
    init->callback(
        [&context, dir] { context.m_Action = [&context, dir] { return RunInit(context, *dir); }; });
}

} // namespace cli
