#include "CliDocs.h"

#include "Common.h"
#include "TextTrim.h"

#include <algorithm>
#include <sstream>

namespace cli {

namespace {

// The environment variables the command and the library read.
struct EnvVar {
    const char* m_Name;
    const char* m_Meaning;
};
constexpr EnvVar kEnvironment[] = {
    {"ZOLVANE_DIR", "the tool directory when the option --tool-dir DIR (given before the "
                    "command) is not (default: $XDG_DATA_HOME/sesmark/tool/, else "
                    "~/.local/share/sesmark/tool/)"},
    {"SESMARK_FORMS",
     "how the entry windows are shown when standard input is not a terminal: none (they "
     "close at once; the default), terminal, script=KEYS (typed keys, e.g. "
     "script=12345{ENTER}) or script:FILE"},
    {"SESMARK_DATA_DIR", "a directory whose phrases/ is searched for the phrase file of the "
                         "tool's language after the tool directory's phrases/"},
    {"SESMARK_DEBUG", "where the library writes its debug lines: stderr or a file (default: "
                      "nowhere)"},
    {"PG*", "for a postgresql:// archive, the PostgreSQL client's PGHOST, PGPORT, PGUSER, "
            "PGPASSWORD, ... give what the URI leaves out"},
};

struct Example {
    const char* m_Command;
    const char* m_What;
};

// Per sub-command (its words after "sesmark"): the environment variables it
// reads, space-separated, and one or two examples. A new sub-command gets a
// row here; the CLI tests require one for every sub-command.
struct CommandDoc {
    const char* m_Path;
    const char* m_Environment;
    Example m_Examples[2];
};
constexpr const char* kToolEnv = "ZOLVANE_DIR SESMARK_DEBUG";
constexpr const char* kRecordEnv = "ZOLVANE_DIR SESMARK_FORMS SESMARK_DATA_DIR SESMARK_DEBUG";
constexpr const char* kArchiveEnv = "ZOLVANE_DIR PG* SESMARK_DEBUG";
constexpr CommandDoc kCommands[] = {
    {"init",
     "ZOLVANE_DIR",
     {{"sesmark init", "create the default tool directory"},
      {"sesmark init /tmp/tool", "create a tool directory of its own"}}},
    {"demo",
     kRecordEnv,
     {{"sesmark demo", "record, memorise, print and list the sample sessions"},
      {"ZOLVANE_DIR=/tmp/tool sesmark demo", "the same in a scratch tool directory"}}},
    {"record",
     kRecordEnv,
     {{"sesmark record session.txt", "check the script whole, then record it"},
      {"printf 'NewTrace\\nEndTrace\\t1\\n' | sesmark record -", "a script on standard input"}}},
    {"replay",
     kToolEnv,
     {{"sesmark replay hist/trace1.xml", "every command, card and parameter as a host sees them"},
      {"sesmark replay --json hist/trace1.xml", "the same as JSON"}}},
    {"print",
     "ZOLVANE_DIR SESMARK_DATA_DIR SESMARK_DEBUG",
     {{"sesmark print 1", "memo slot 1 as text: header, cards by tag, contexts, frames"},
      {"sesmark print hist/trace2.xml --json", "a trace file as JSON"}}},
    {"list",
     kToolEnv,
     {{"sesmark list", "the history and memo slots"},
      {"sesmark list --vin QZXABCDEF12345678 --json", "the traces of one vehicle as JSON"}}},
    {"memo", kToolEnv, {{"sesmark memo delete 2", "empty memo slot 2"}, {nullptr, nullptr}}},
    {"memo delete",
     kToolEnv,
     {{"sesmark memo delete 2", "delete memo slot 2 and its data-set file"}, {nullptr, nullptr}}},
    {"vehicle",
     kToolEnv,
     {{"sesmark vehicle get hist/trace2.xml", "the vehicle data of a trace"},
      {"sesmark vehicle set hist/trace2.xml --km 12500", "correct the mileage only"}}},
    {"vehicle get",
     kToolEnv,
     {{"sesmark vehicle get hist/trace2.xml", "type, VIN, mileage and first-registration date"},
      {nullptr, nullptr}}},
    {"vehicle set",
     kToolEnv,
     {{"sesmark vehicle set hist/trace2.xml --km 12500 --dry-run",
       "show the vehicle block before and after, change nothing"},
      {"sesmark vehicle set hist/trace2.xml --vin QZXABCDEF12345678 --dam 120319",
       "correct the VIN and first-registration date, keep the mileage"}}},
    {"check",
     kToolEnv,
     {{"sesmark check hist/*.xml", "what is wrong with each trace; exit 0 only when all are clean"},
      {"sesmark check - < trace.xml", "a trace given on standard input"}}},
    {"export",
     kToolEnv,
     {{"sesmark export --recursive /srv/traces > traces.jsonl",
       "every trace under a directory, one JSON record a line"},
      {"sesmark export --format csv hist/trace1.xml", "one trace as CSV rows"}}},
    {"vin-entry",
     kRecordEnv,
     {{"sesmark vin-entry --vin QZXABCDEF12345678", "the vehicle window with a VIN filled in"},
      {"SESMARK_FORMS='script={ENTER}84250{ENTER}' sesmark vin-entry --vin QZXABCDEF12345678 "
       "--vin-km-only",
       "without a terminal: Enter keeps the VIN, the mileage typed, Enter"}}},
    {"pdv",
     kToolEnv,
     {{"sesmark pdv show", "every field of the point-of-sale record"},
      {"sesmark pdv set Ville=Lyon --dry-run", "a change shown before it is saved"}}},
    {"pdv show",
     kToolEnv,
     {{"sesmark pdv show", "every field under its key"},
      {"sesmark pdv show --json", "the same as JSON"}}},
    {"pdv set",
     kToolEnv,
     {{"sesmark pdv set Ville=Besançon \"RaisonSociale=Garage Müller\"", "set two fields, save"},
      {"sesmark pdv set Ville=Lyon --dry-run", "show the value before and after, save nothing"}}},
    {"pdv form",
     kRecordEnv,
     {{"sesmark pdv form", "the point-of-sale identification form in the terminal"},
      {"SESMARK_FORMS='script={F7}' sesmark pdv form", "without a terminal, closed by F7"}}},
    {"pdv apply",
     kToolEnv,
     {{"sesmark pdv apply hist/trace2.xml", "the record's address into a trace's workplace lines"},
      {nullptr, nullptr}}},
    {"tool-id",
     kToolEnv,
     {{"sesmark tool-id", "write InfoTool.xml from the tool's own values"},
      {"sesmark tool-id --serial ZV01004217", "with another serial number"}}},
    {"archive",
     kArchiveEnv,
     {{"sesmark archive add --recursive /srv/traces", "index every trace under a directory"},
      {"sesmark archive search --vin QZX --fault P0420", "the fault cards of a vehicle"}}},
    {"archive add",
     kArchiveEnv,
     {{"sesmark archive add hist memo", "index the history and memo slots"},
      {"sesmark --tool-dir /tmp/tool archive add -r -j 4 /srv/traces",
       "a whole tree, four traces read at once"}}},
    {"archive search",
     kArchiveEnv,
     {{"sesmark archive search --vin QZX --from 2026-01-01", "the traces of one maker's VINs"},
      {"sesmark archive search --fault P0420 --json", "every card with that fault code, as JSON"}}},
    {"archive stats",
     kArchiveEnv,
     {{"sesmark archive stats", "counts over the whole archive"},
      {"sesmark archive stats --vin QZX --top 5 --json",
       "the five largest of each list for some vehicles, as JSON"}}},
    {"archive show",
     kArchiveEnv,
     {{"sesmark archive show 12", "print trace 12 of the archive"},
      {"sesmark archive show 3fa9c2e1", "the trace whose content hash starts so"}}},
    {"archive remove",
     kArchiveEnv,
     {{"sesmark archive remove 12", "forget trace 12 (the file stays)"},
      {"sesmark archive remove hist/trace3.xml", "the same by path"}}},
    {"archive prune",
     kArchiveEnv,
     {{"sesmark archive prune --dry-run", "list the paths whose file is gone"},
      {"sesmark archive prune", "and remove them (a trace with its last path)"}}},
    {"help",
     "",
     {{"sesmark help vehicle set", "the options, environment and examples of a command"},
      {"sesmark help --man | man -l -", "read the manual page"}}},
};

const CommandDoc* FindDoc(const std::string& path) {
    for (const CommandDoc& doc : kCommands)
        if (path == doc.m_Path)
            return &doc;
    return nullptr;
}

const EnvVar* FindEnv(const std::string& name) {
    for (const EnvVar& env : kEnvironment)
        if (name == env.m_Name)
            return &env;
    return nullptr;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<CLI::App*> Subcommands(CLI::App& app) {
    return app.get_subcommands([](CLI::App*) { return true; });
}

// The sub-commands under `app`, depth first, with their word paths.
void Walk(CLI::App& app, const std::string& path,
          std::vector<std::pair<std::string, CLI::App*>>& out) {
    for (CLI::App* sub : Subcommands(app)) {
        const std::string subPath = path.empty() ? sub->get_name() : path + " " + sub->get_name();
        out.emplace_back(subPath, sub);
        Walk(*sub, subPath, out);
    }
}

std::vector<std::pair<std::string, CLI::App*>> AllCommands(CLI::App& app) {
    std::vector<std::pair<std::string, CLI::App*>> all;
    Walk(app, std::string(), all);
    return all;
}

std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
    std::string out, line;
    for (const std::string& word : Words(text)) {
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

std::string EnvironmentText(const std::vector<std::string>& names) {
    if (names.empty())
        return "Environment: none read.\n";
    std::string out = "Environment:\n";
    for (const std::string& name : names)
        if (const EnvVar* env = FindEnv(name))
            out += "  " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') +
                   Wrap(env->m_Meaning, 20, 79) + "\n";
    return out;
}

constexpr const char* kExitTable = "Exit status (every command):\n"
                                   "  0  done\n"
                                   "  1  nothing matched, or a finding (check)\n"
                                   "  2  bad usage, or input missing, unreadable or damaged, or a "
                                   "failure (the message names the file and line)\n";

std::string Footer(const CommandDoc& doc) {
    std::string out = "\n" + EnvironmentText(Words(doc.m_Environment)) + "\nExamples:\n";
    for (const Example& example : doc.m_Examples)
        if (example.m_Command != nullptr)
            out += std::string("  ") + example.m_Command + "\n      " +
                   Wrap(example.m_What, 6, 79) + "\n";
    return out;
}

// Optimal string alignment distance: insertions, deletions, substitutions and
// swaps of neighbours each count 1.
std::size_t Distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// An option of `app` (or of the top level, whose options every sub-command
// takes) named `name`, nullptr when none.
const CLI::Option* FindOption(CLI::App& app, CLI::App& top, const std::string& name) {
    for (CLI::App* where : {&app, &top})
        for (const CLI::Option* opt : where->get_options())
            if (opt->nonpositional() && opt->check_name(name))
                return opt;
    return nullptr;
}

std::string RoffEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// "[--vin V]"-style usage of a command's options and positionals.
std::string Usage(CLI::App& app, const std::string& path) {
    std::string usage = "sesmark " + path;
    for (const CLI::Option* opt : app.get_options()) {
        if (opt->get_name() == "--help" || opt->get_name() == "-h,--help")
            continue;
        if (opt->get_positional() && !opt->nonpositional()) {
            const std::string name = opt->get_name(true);
            const bool many = opt->get_expected_max() > 1;
            usage += " " + (opt->get_required() ? name : "[" + name + "]") + (many ? "..." : "");
            continue;
        }
        const std::string name =
            opt->get_lnames().empty() ? opt->get_name() : "--" + opt->get_lnames().front();
        std::string text = name;
        if (opt->get_expected_max() > 0) {
            std::string metavar = opt->get_lnames().empty() ? "VALUE" : opt->get_lnames().front();
            std::transform(metavar.begin(), metavar.end(), metavar.begin(),
                           [](unsigned char c) { return c == '-' ? '_' : std::toupper(c); });
            text += " " + metavar;
        }
        usage += " " + (opt->get_required() ? text : "[" + text + "]");
    }
    if (!Subcommands(app).empty())
        usage += " COMMAND";
    return usage;
}

// Every word a command takes after its path: sub-command names and options.
std::string CompletionWords(CLI::App& app) {
    std::string words;
    for (CLI::App* sub : Subcommands(app))
        words += sub->get_name() + " ";
    for (const CLI::Option* opt : app.get_options())
        for (const std::string& name : opt->get_lnames())
            words += "--" + name + " ";
    return words.empty() ? words : words.substr(0, words.size() - 1);
}

// The top-level command names ("help" takes them).
std::string TopLevelNames(CLI::App& app) {
    std::string names;
    for (CLI::App* sub : Subcommands(app))
        names += (names.empty() ? "" : " ") + sub->get_name();
    return names;
}

// Options taking a value anywhere in the tree (their value is not a word of
// the command path). With files, only those whose value is a file (--html,
// --db); with skipFiles, only the others.
constexpr const char* kFileOptions[] = {"--html", "--db"};
bool IsFileOption(const std::string& name) {
    return std::find(std::begin(kFileOptions), std::end(kFileOptions), name) !=
           std::end(kFileOptions);
}

// The options' words of a set ("TEXT:{jsonl,csv}"), and --completion's
// shells, which are checked by the command itself.
std::vector<std::pair<std::string, std::string>> ChoiceOptions(CLI::App& app);

enum class ValueKind { Any, Files, Other };
std::string ValueOptions(CLI::App& app, ValueKind kind = ValueKind::Any) {
    std::vector<std::string> names;
    const auto choices = ChoiceOptions(app);
    auto add = [&](CLI::App& where) {
        for (const CLI::Option* opt : where.get_options())
            if (opt->nonpositional() && opt->get_expected_max() > 0)
                for (const std::string& lname : opt->get_lnames()) {
                    const std::string name = "--" + lname;
                    const bool choice = std::any_of(choices.begin(), choices.end(),
                                                    [&](const auto& c) { return c.first == name; });
                    if (kind == ValueKind::Files && !IsFileOption(name))
                        continue;
                    if (kind == ValueKind::Other &&
                        (IsFileOption(name) || choice || name == "--tool-dir"))
                        continue;
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(name);
                }
    };
    add(app);
    for (auto& [path, sub] : AllCommands(app))
        add(*sub);
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

std::vector<std::pair<std::string, std::string>> ChoiceOptions(CLI::App& app) {
    std::vector<std::pair<std::string, std::string>> choices{{"--completion", "bash zsh"}};
    auto add = [&choices](CLI::App& where) {
        for (const CLI::Option* opt : where.get_options()) {
            const std::string type = opt->get_type_name();
            const std::size_t open = type.find('{');
            const std::size_t close = type.rfind('}');
            if (!opt->nonpositional() || open == std::string::npos || close == std::string::npos ||
                close < open)
                continue;
            std::string words = type.substr(open + 1, close - open - 1);
            std::replace(words.begin(), words.end(), ',', ' ');
            for (const std::string& name : opt->get_lnames())
                if (std::none_of(choices.begin(), choices.end(),
                                 [&](const auto& c) { return c.first == "--" + name; }))
                    choices.emplace_back("--" + name, words);
        }
    };
    add(app);
    for (auto& [path, sub] : AllCommands(app))
        add(*sub);
    return choices;
}

bool TakesFiles(CLI::App& app) {
    for (const CLI::Option* opt : app.get_options())
        if (opt->get_positional() && !opt->nonpositional())
            return true;
    return false;
}

// The command paths, as the completions match them: " list"|" memo delete"|...
std::string PathPatterns(CLI::App& app) {
    std::string paths;
    for (const auto& [path, sub] : AllCommands(app))
        paths += (paths.empty() ? "\"" : "|\"") + std::string(" ") + path + "\"";
    return paths;
}

// Completion of bash. Words go through mapfile, one a line, so that a file
// name with blanks stays one word, and the file names are marked as such
// (compopt -o filenames) only where files are offered: bash then quotes
// them and marks directories, and a command word is never taken for a file.
// The word being completed is read as the shell will: a leading quote and
// backslash escapes ("my\ trace") taken off.
std::string BashCompletion(CLI::App& app) {
    const auto all = AllCommands(app);
    const std::string valueOptions = ValueOptions(app);
    std::ostringstream s;
    s << "# bash completion for sesmark (made by \"sesmark help --completion bash\")\n"
         "_sesmark_files() { # _sesmark_files -f|-d WORD: file or directory names\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    mapfile -t -O \"${#COMPREPLY[@]}\" COMPREPLY < <(compgen \"$1\" -- \"$2\")\n"
         "}\n"
         "_sesmark() {\n"
         "    local word=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "    local cur=\"\" cmd=\"\" i w words files=0\n"
         "    word=${word#[\\\"\\']}\n"
         "    for ((i = 0; i < ${#word}; i++)); do\n"
         "        if [[ ${word:i:1} == \\\\ ]]; then ((i++)); fi\n"
         "        cur+=${word:i:1}\n"
         "    done\n"
         "    COMPREPLY=()\n"
         "    case \"$prev\" in\n"
         "        --tool-dir) _sesmark_files -d \"$cur\"; return ;;\n"
         "        "
      << ValueOptions(app, ValueKind::Files) << ") _sesmark_files -f \"$cur\"; return ;;\n";
    for (const auto& [name, words] : ChoiceOptions(app))
        s << "        " << name << ") mapfile -t COMPREPLY < <(compgen -W \"" << words
          << "\" -- \"$cur\"); return ;;\n";
    s << "        " << ValueOptions(app, ValueKind::Other)
      << ") return ;; # a value of its own: no file names\n"
         "    esac\n"
         "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "        w=${COMP_WORDS[i]}\n"
         "        case \"$w\" in\n"
         "            "
      << valueOptions
      << ") ((i++)) ;;\n"
         "            -*) ;;\n"
         "            *) case \"$cmd $w\" in "
      << PathPatterns(app)
      << ") cmd=\"$cmd $w\" ;; esac ;;\n"
         "        esac\n"
         "    done\n"
         "    case \"$cmd\" in\n"
         "        \"\") words=\""
      << CompletionWords(app) << "\" ;;\n";
    for (const auto& [path, sub] : all)
        s << "        \" " << path << "\") words=\"" << CompletionWords(*sub)
          << (path == "help" ? " " + TopLevelNames(app) : std::string()) << "\""
          << (TakesFiles(*sub) && path != "help" ? "; files=1" : "") << " ;;\n";
    s << "    esac\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
         "    if [[ $files == 1 && $cur != -* ]]; then\n"
         "        _sesmark_files -f \"$cur\"\n"
         "    fi\n"
         "}\n"
         "complete -F _sesmark sesmark\n";
    return s.str();
}

// A text between single quotes for zsh.
std::string ZshQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The candidates of a command for zsh's _describe: "name:what it does", its
// sub-commands and options (a colon in a name escaped).
std::string ZshCandidates(CLI::App& app, bool withTopLevel, CLI::App& top) {
    std::string out;
    const auto add = [&out](const std::string& name, const std::string& what) {
        std::string escaped;
        for (const char c : name)
            escaped += c == ':' ? std::string("\\:") : std::string(1, c);
        std::string line = what.substr(0, what.find('\n'));
        out += (out.empty() ? "" : " ") + ZshQuoted(escaped + ":" + line);
    };
    for (CLI::App* sub : Subcommands(app))
        add(sub->get_name(), sub->get_description());
    for (const CLI::Option* opt : app.get_options())
        for (const std::string& name : opt->get_lnames())
            add("--" + name, opt->get_description());
    if (withTopLevel)
        for (CLI::App* sub : Subcommands(top))
            add(sub->get_name(), sub->get_description());
    return out;
}

// Completion of zsh: each command and option offered with what it does
// (_describe), file names (_files) only where a command takes them or an
// option's value is a file, and nothing for the options whose value is a
// text of their own.
std::string ZshCompletion(CLI::App& app) {
    const auto all = AllCommands(app);
    std::ostringstream s;
    s << "#compdef sesmark\n"
         "# zsh completion for sesmark (made by \"sesmark help --completion zsh\")\n"
         "_sesmark() {\n"
         "    local cmd=\"\" w i files=0\n"
         "    local -a cands\n"
         "    case \"${words[CURRENT-1]}\" in\n"
         "        --tool-dir) _files -/; return ;;\n"
         "        "
      << ValueOptions(app, ValueKind::Files) << ") _files; return ;;\n";
    for (const auto& [name, words] : ChoiceOptions(app))
        s << "        " << name << ") compadd -- " << words << "; return ;;\n";
    s << "        " << ValueOptions(app, ValueKind::Other)
      << ") _message -r 'a value of its own (no file name)'; return ;;\n"
         "    esac\n"
         "    for ((i = 2; i < CURRENT; i++)); do\n"
         "        w=${words[i]}\n"
         "        case \"$w\" in\n"
         "            "
      << ValueOptions(app)
      << ") ((i++)) ;;\n"
         "            -*) ;;\n"
         "            *) case \"$cmd $w\" in ("
      << PathPatterns(app)
      << ") cmd=\"$cmd $w\" ;; esac ;;\n"
         "        esac\n"
         "    done\n"
         "    case \"$cmd\" in\n"
         "        \"\") cands=("
      << ZshCandidates(app, false, app) << ") ;;\n";
    for (const auto& [path, sub] : all)
        s << "        \" " << path << "\") cands=(" << ZshCandidates(*sub, path == "help", app)
          << ")" << (TakesFiles(*sub) && path != "help" ? "; files=1" : "") << " ;;\n";
    s << "    esac\n"
         "    _describe -t commands 'sesmark' cands\n"
         "    if [[ $files == 1 && ${words[CURRENT]} != -* ]]; then\n"
         "        _files\n"
         "    fi\n"
         "}\n"
         "_sesmark \"$@\"\n";
    return s.str();
}

} // namespace

void DocumentCommands(CLI::App& app) {
    for (auto& [path, sub] : AllCommands(app)) {
        if (const CommandDoc* doc = FindDoc(path))
            sub->footer(Footer(*doc));
        else
            sub->footer("\n" + EnvironmentText(Words(kToolEnv)));
    }
    std::vector<std::string> names;
    for (const EnvVar& env : kEnvironment)
        names.emplace_back(env.m_Name);
    app.footer("\n" + EnvironmentText(names) + "\n" + kExitTable +
               "\nRun \"sesmark help COMMAND\" for a command's options, environment and "
               "examples.\n");
}

CLI::App* FindCommand(CLI::App& app, const std::vector<std::string>& words) {
    CLI::App* current = &app;
    for (const std::string& word : words) {
        CLI::App* next = nullptr;
        for (CLI::App* sub : Subcommands(*current))
            if (sub->get_name() == word)
                next = sub;
        if (next == nullptr)
            return nullptr;
        current = next;
    }
    return current;
}

namespace {

// The long names (--name) of the options `app` and the top level take.
std::vector<std::string> LongOptionNames(CLI::App& app, CLI::App& top) {
    std::vector<std::string> names;
    for (CLI::App* where : {&app, &top})
        for (const CLI::Option* opt : where->get_options())
            if (opt->nonpositional())
                for (const std::string& name : opt->get_lnames())
                    if (std::find(names.begin(), names.end(), "--" + name) == names.end())
                        names.push_back("--" + name);
    return names;
}

// An option no command of the path takes: the nearest long name, for a
// one-letter option ("-V") the one long name that begins with its letter.
std::string UnknownOptionMessage(CLI::App& current, CLI::App& top, const std::string& path,
                                 const std::string& name) {
    const std::vector<std::string> names = LongOptionNames(current, top);
    std::string best;
    if (name.size() == 2 && name[0] == '-') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[1])));
        for (const std::string& candidate : names)
            if (candidate[2] == letter)
                best = best.empty() ? candidate : std::string(1, '\0');
        if (!best.empty() && best[0] == '\0')
            best.clear(); // more than one: no guess
    } else {
        std::size_t bestDistance = 3;
        for (const std::string& candidate : names) {
            const std::size_t distance = Distance(name, candidate);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = candidate;
            }
        }
    }
    std::string message = "unknown option \"" + name + "\"";
    if (!path.empty())
        message += " for \"" + path + "\"";
    if (!best.empty())
        message += "; did you mean \"" + best + "\"?";
    return message + " (\"sesmark help" + (path.empty() ? "" : " " + path) +
           "\" lists its options)";
}

} // namespace

std::string UnknownCommandMessage(CLI::App& app, const std::vector<std::string>& args) {
    CLI::App* current = &app;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            return std::string();
        // An option; a negative number ("-1") is a command's argument.
        if (arg.size() > 1 && arg[0] == '-' &&
            std::isdigit(static_cast<unsigned char>(arg[1])) == 0) {
            const std::string name = arg.substr(0, arg.find('='));
            const CLI::Option* opt = FindOption(*current, app, name);
            if (opt == nullptr)
                return UnknownOptionMessage(*current, app, path, name);
            if (opt->get_expected_max() > 0 && name.size() == arg.size())
                ++i; // its value
            continue;
        }
        const std::vector<CLI::App*> subs = Subcommands(*current);
        if (subs.empty())
            continue; // a command's own argument; its options are still checked
        CLI::App* next = nullptr;
        for (CLI::App* sub : subs)
            if (sub->get_name() == arg)
                next = sub;
        if (next != nullptr) {
            current = next;
            path += (path.empty() ? "" : " ") + arg;
            continue;
        }
        const std::string prefix = path.empty() ? std::string() : path + " ";
        std::string best;
        std::size_t bestDistance = 3;
        for (CLI::App* sub : subs) {
            const std::string& name = sub->get_name();
            const std::size_t distance =
                name.rfind(arg, 0) == 0 && arg.size() >= 2 ? 1 : Distance(arg, name);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = name;
            }
        }
        std::string message = "unknown command \"" + prefix + arg + "\"";
        if (!best.empty())
            message += "; did you mean \"" + prefix + best + "\"?";
        return message + " (\"sesmark help" + (path.empty() ? "" : " " + path) +
               "\" lists the commands)";
    }
    // A group of commands given without one of them ("sesmark vehicle"): name
    // the ones it has, unless help was asked for.
    const std::vector<CLI::App*> subs = Subcommands(*current);
    const bool help = std::any_of(args.begin(), args.end(), [](const std::string& a) {
        return a == "--help" || a == "-h" || a == "--version";
    });
    if (subs.empty() || help)
        return std::string();
    if (path.empty())
        return "a command is needed (\"sesmark help\" lists them)";
    std::string names;
    for (CLI::App* sub : subs)
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return "\"" + path + "\" needs one of its commands: " + names + " (\"sesmark help " + path +
           "\")";
}

std::string ParserMessage(const CLI::ParseError& error, const std::string& path) {
    const std::string text = error.what();
    const auto after = [&text](const std::string& lead) {
        return text.rfind(lead, 0) == 0 ? text.substr(lead.size()) : std::string();
    };
    const auto endsWith = [&text](const std::string& tail) {
        return text.size() > tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    std::string message;
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        std::string extras = after("The following argument was not expected: ");
        if (extras.empty())
            extras = after("The following arguments were not expected: ");
        // CLI11 lists them last first.
        std::string quoted;
        std::istringstream words(extras);
        for (std::string word; words >> word;)
            quoted = "\"" + word + "\"" + (quoted.empty() ? "" : " ") + quoted;
        message = quoted.find(' ') == std::string::npos ? "unexpected argument " + quoted
                                                        : "unexpected arguments " + quoted;
    } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
               endsWith(" is required")) {
        message =
            std::string(text::TrimRight(text.substr(0, text.size() - 11), " ")) + " is missing";
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
               text.find(" required ") != std::string::npos && endsWith(" missing")) {
        message = text.substr(0, text.find(':')) + " needs a value";
    } else if (const std::string conversion = after("Could not convert: "); !conversion.empty()) {
        const std::size_t eq = conversion.find(" = ");
        message = eq == std::string::npos ? conversion
                                          : conversion.substr(0, eq) + ": \"" +
                                                conversion.substr(eq + 3) + "\" is not a number";
    } else if (const std::size_t in = text.find(" not in {");
               dynamic_cast<const CLI::ValidationError*>(&error) != nullptr &&
               in != std::string::npos && text.find(": ") < in && endsWith("}")) {
        const std::size_t colon = text.find(": ");
        std::string set = text.substr(in + 9, text.size() - in - 10);
        for (std::size_t at = set.find(','); at != std::string::npos; at = set.find(',', at + 2))
            set.replace(at, 1, ", ");
        message = text.substr(0, colon) + ": \"" + text.substr(colon + 2, in - colon - 2) +
                  "\" is none of " + set;
    } else if (const std::size_t excludes = text.find(" excludes ");
               dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr &&
               excludes != std::string::npos) {
        message = text.substr(0, excludes) + " and " + text.substr(excludes + 10) +
                  " cannot be given together";
    } else {
        message = text;
        if (!message.empty())
            message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    }
    return message + " (\"sesmark help" + (path.empty() ? "" : " " + path) + "\" shows the usage)";
}

std::string ManPage(CLI::App& app) {
    std::ostringstream s;
    s << ".TH SESMARK 1 \"\" \"sesmark " << SESMARK_CLI_VERSION << "\" \"User Commands\"\n"
      << ".SH NAME\nsesmark \\- record, replay, print, check and edit diagnostic session "
         "traces through libsesmark\n"
      << ".SH SYNOPSIS\n.B sesmark\n[\\fB\\-\\-tool\\-dir\\fR \\fIDIR\\fR] \\fICOMMAND\\fR "
         "[\\fIOPTIONS\\fR]\n.br\n.B sesmark \\-\\-version\n.br\n.B sesmark help\n"
         "[\\fICOMMAND\\fR...]\n"
      << ".SH DESCRIPTION\n"
      << RoffEscape(app.get_description()) << ".\n"
      << "Every command works on a tool directory: \\fB\\-\\-tool\\-dir\\fR, else "
         "\\fBZOLVANE_DIR\\fR, else the library's default. A script or trace argument of "
         "\\fB\\-\\fR reads standard input (\\fBrecord\\fR, \\fBreplay\\fR, \\fBprint\\fR, "
         "\\fBcheck\\fR, \\fBexport\\fR, \\fBvehicle get\\fR; not the commands that rewrite a "
         "trace in place), and \\fB\\-\\-html \\-\\fR writes the page to standard output.\n"
      << ".SH COMMANDS\n";
    for (auto& [path, sub] : AllCommands(app)) {
        s << ".SS \"" << RoffEscape(Usage(*sub, path)) << "\"\n"
          << RoffEscape(sub->get_description()) << ".\n";
        for (const CLI::Option* opt : sub->get_options()) {
            if (opt->get_description().empty() || opt->check_name("--help"))
                continue;
            const std::string name =
                opt->nonpositional() ? "--" + opt->get_lnames().front() : opt->get_name(true);
            s << ".TP\n\\fB" << RoffEscape(name) << "\\fR\n"
              << RoffEscape(opt->get_description()) << "\n";
        }
        if (const CommandDoc* doc = FindDoc(path)) {
            for (const Example& example : doc->m_Examples)
                if (example.m_Command != nullptr)
                    s << ".PP\nExample: " << RoffEscape(example.m_What) << ".\n.RS\n.nf\n"
                      << RoffEscape(example.m_Command) << "\n.fi\n.RE\n";
        }
    }
    s << ".SH ENVIRONMENT\n";
    for (const EnvVar& env : kEnvironment)
        s << ".TP\n\\fB" << env.m_Name << "\\fR\n" << RoffEscape(env.m_Meaning) << ".\n";
    s << ".SH EXIT STATUS\n.TP\n0\ndone\n.TP\n1\nnothing matched, or a finding (check)\n.TP\n2\n"
         "bad usage, or input missing, unreadable or damaged, or a failure (the message names the "
         "file and line)\n"
      << ".SH FILES\n.TP\n\\fISETUP.CAD\\fR, \\fIKelvamo.ini\\fR, \\fIhist/\\fR, "
         "\\fImemo/\\fR\nthe tool directory's setup, settings, history and memo slots "
         "(\\fBsesmark init\\fR creates them)\n";
    return s.str();
}

namespace {

// Text for a Markdown paragraph or list item: the characters Markdown would
// read as markup are escaped.
std::string MarkdownEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '`' || c == '*' || c == '_' || c == '<' || c == '>' || c == '[' ||
            c == ']' || c == '|')
            out += '\\';
        out += c;
    }
    return out;
}

// A description as a sentence: its first letter capitalised.
std::string MarkdownSentence(const std::string& text) {
    std::string out = MarkdownEscape(text);
    if (!out.empty() && out.front() >= 'a' && out.front() <= 'z')
        out.front() = static_cast<char>(out.front() - 'a' + 'A');
    return out + ".";
}

// A fenced code block of plain text.
std::string MarkdownCode(const std::string& text) {
    return "```text\n" + text + "\n```\n";
}

} // namespace

std::string MarkdownPage(CLI::App& app) {
    std::ostringstream s;
    s << "<!-- Made by \"sesmark help --markdown\" from the command's own table "
         "(tools/CliDocs.cpp); do not edit: scripts/update-docs.py rewrites it. -->\n"
      << "# The sesmark command\n\n"
      << MarkdownSentence(app.get_description()) << "\n\n"
      << MarkdownCode("sesmark [--tool-dir DIR] COMMAND [OPTIONS]\nsesmark --version\n"
                      "sesmark help [COMMAND...]")
      << "\nEvery command works on a tool directory: `--tool-dir DIR` (given before the "
         "command), else `ZOLVANE_DIR`, else the library's default. A script or trace argument "
         "of `-` reads standard input (`record`, `replay`, `print`, `check`, `export`, "
         "`vehicle get`; not the commands that rewrite a trace in place), and `--html -` "
         "writes the page to standard output. `sesmark help COMMAND` is `COMMAND --help`; "
         "`sesmark help --man` writes this reference as the manual page sesmark(1).\n\n"
      << "Options before the command:\n\n";
    for (const CLI::Option* opt : app.get_options()) {
        if (opt->get_description().empty() || opt->check_name("--help"))
            continue;
        s << "- `--" << opt->get_lnames().front() << "`: " << MarkdownEscape(opt->get_description())
          << "\n";
    }
    s << "\n## Commands\n\n";
    const auto all = AllCommands(app);
    for (const auto& [path, sub] : all) {
        std::string anchor = path;
        std::replace(anchor.begin(), anchor.end(), ' ', '-');
        s << "- [sesmark " << path << "](#sesmark-" << anchor
          << "): " << MarkdownEscape(sub->get_description()) << "\n";
    }
    for (const auto& [path, sub] : all) {
        s << "\n### sesmark " << path << "\n\n"
          << MarkdownSentence(sub->get_description()) << "\n\n"
          << MarkdownCode(Usage(*sub, path));
        bool first = true;
        for (const CLI::Option* opt : sub->get_options()) {
            if (opt->get_description().empty() || opt->check_name("--help"))
                continue;
            if (first)
                s << "\n";
            first = false;
            const std::string name =
                opt->nonpositional() ? "--" + opt->get_lnames().front() : opt->get_name(true);
            s << "- `" << name << "`: " << MarkdownEscape(opt->get_description()) << "\n";
        }
        if (const CommandDoc* doc = FindDoc(path)) {
            const std::vector<std::string> env = Words(doc->m_Environment);
            s << "\nEnvironment: ";
            if (env.empty())
                s << "none read.\n";
            for (std::size_t i = 0; i < env.size(); ++i)
                s << "`" << env[i] << "`" << (i + 1 < env.size() ? ", " : ".\n");
            for (const Example& example : doc->m_Examples)
                if (example.m_Command != nullptr)
                    s << "\nExample: " << MarkdownEscape(example.m_What) << ".\n\n"
                      << MarkdownCode(example.m_Command);
        }
    }
    s << "\n## Environment\n\n";
    for (const EnvVar& env : kEnvironment)
        s << "- `" << env.m_Name << "`: " << MarkdownEscape(env.m_Meaning) << ".\n";
    s << "\n## Exit status\n\nEvery command keeps it:\n\n"
         "| Status | Meaning |\n|---|---|\n"
         "| 0 | done |\n"
         "| 1 | nothing matched, or a finding (check) |\n"
         "| 2 | bad usage, or input missing, unreadable or damaged, or a failure (the message "
         "names the file and line) |\n";
    return s.str();
}

std::string CompletionScript(CLI::App& app, const std::string& shell) {
    if (shell == "bash")
        return BashCompletion(app);
    if (shell == "zsh")
        return ZshCompletion(app);
    return std::string();
}

} // namespace cli
