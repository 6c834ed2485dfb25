// bunzora-cli: compose, read and check Bunzora readme texts from a script
// (and read what a Windows program says of itself, for compose --from-exe),
// with the same rules and the same bytes as the windows' create, open and
// save commands, through the same document core. No toolkit: it starts fast
// and needs no display.
//
// The command line is parsed by CLI11: subcommands with their own --help,
// "--opt V" and "--opt=V", "--" to end the options, and "-" taken as a value
// (standard input or output). Every usage error is one line and a pointer to
// --help; every other failure is a Failure from the commands, printed as
// "bunzora-cli: FILE: what" with its own exit code.
#include "cli/commands.h"
#include "cli/exitcodes.h"
#include "cli/messages.h"
#include "cli/os.h"
#include "core/document.h"

#include <CLI/CLI.hpp>

#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kTryHelp = "Try 'bunzora-cli --help'.";
constexpr std::string_view kManual = "Each command has its own help: bunzora-cli COMMAND --help. The manual "
                                     "page bunzora-cli(1) describes the\n"
                                     "keys, messages and exit codes.";

struct UsageError {
    std::string message;
};

// The arguments as CLI11 takes them. "--name=" gives --name an empty value
// (CLI11 would call it missing), so it is split into "--name" and "".
std::vector<std::string> argumentsOf(int argc, char** argv)
{
    std::vector<std::string> args;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--")
            options = false;
        if (options && a.starts_with("--") && a.find('=') == a.size() - 1) {
            args.push_back(a.substr(0, a.size() - 1));
            args.emplace_back();
        } else {
            args.push_back(a);
        }
    }
    return args;
}

// The first argument that no option took, as a usage error.
void refuseExtras(const CLI::App& command)
{
    const std::vector<std::string> extras = command.remaining();
    if (extras.empty())
        return;
    const std::string& first = extras.front();
    if (first == "--version")
        throw UsageError{"unknown option --version for " + command.get_name() +
                         " (--version is the program's; the version field is --software-version)"};
    if (first.size() > 1 && first[0] == '-')
        throw UsageError{"unknown option " + core::displayName(first) + " for " + command.get_name()};
    throw UsageError{"unexpected argument " + core::displayName(first) + " for " + command.get_name()};
}

int run(int argc, char** argv)
{
    CLI::App app{"Composes, reads and checks the Shift-JIS readme texts that Bunzora writes.\n"
                 "Input and output text is UTF-8; - names standard input or output.",
                 "bunzora-cli"};
    app.set_version_flag("--version", "bunzora-cli " BUNZORA_VERSION, "Print the program's version and exit");
    app.footer(std::string(kManual));

    cli::ComposeOptions compose;
    CLI::App* composeCommand = app.add_subcommand(
        "compose", "Write a readme text (Shift-JIS, CR LF) from UTF-8 values, as the create command does");
    composeCommand->allow_extras();
    const std::array<const char*, readme::kFieldCount> fieldHelp = {
        "software name",          "version (the JSON key is \"version\")",
        "copyright holder",       "purpose",
        "operating environment",  "last update; \"today\" writes today's date as yyyy/mm/dd",
        "extraction method",      "kind",
        "development environment"};
    for (std::size_t i = 0; i < readme::kFieldCount; ++i) {
        const std::string name = i == 1 ? "--software-version" : "--" + std::string(core::kFieldKeys[i]);
        composeCommand->add_option(name, compose.fields[i], fieldHelp[i])
            ->type_name("TEXT")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    composeCommand
        ->add_option("--fields-json", compose.fieldsJson, "a JSON object of the values under their keys")
        ->type_name("FILE|-")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    composeCommand->add_option("--explanation", compose.explanation, "the explanation, UTF-8 text")
        ->type_name("FILE|-")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    composeCommand->add_flag("--fit", compose.fit, "write \"?\" for a character without a Shift-JIS code");
    composeCommand
        ->add_option("--from-exe", compose.fromExe,
                     "fill the fields no option or JSON value gives from a Windows program or DLL")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    composeCommand
        ->add_option("-o,--output", compose.output, "replace FILE safely (- or none: standard output)")
        ->type_name("FILE|-")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    composeCommand->footer(std::string(kManual));

    std::string readPath;
    bool json = false;
    CLI::App* readCommand = app.add_subcommand(
        "read", "Print the values and the explanation of FILE as the open command reads them");
    readCommand->allow_extras();
    readCommand->add_option("FILE", readPath, "the readme text, or - for standard input")->required();
    readCommand->add_flag("--json", json, "print a JSON object of the ten keys");
    bool fromUnicode = false;
    readCommand->add_flag("--from-unicode", fromUnicode,
                          "convert a file of UTF-8 or UTF-16 (with its mark) text to Shift-JIS first");
    readCommand->footer(std::string(kManual));

    std::string checkPath;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Exit 0 when FILE opens and has the shape compose writes; else list what is wrong");
    checkCommand->allow_extras();
    checkCommand->add_option("FILE", checkPath, "the readme text, or - for standard input")->required();
    checkCommand->footer(std::string(kManual));

    std::string exePath;
    bool exeJson = false;
    CLI::App* exeCommand = app.add_subcommand(
        "exe-info", "Print what a Windows program or DLL says of itself and the values --from-exe takes");
    exeCommand->allow_extras();
    exeCommand->add_option("FILE", exePath, "the program (.exe) or library (.dll)")->required();
    exeCommand->add_flag("--json", exeJson, "print a JSON object");
    exeCommand->footer(std::string(kManual));

    std::vector<std::string> args = argumentsOf(argc, argv);
    if (args.empty())
        throw UsageError{"no command given (compose, read, check or exe-info)"};
    if (args.front() == "help")
        args.front() = "--help";
    const std::string& first = args.front();
    if (!first.starts_with("-") && first != "compose" && first != "read" && first != "check" &&
        first != "exe-info")
        throw UsageError{"unknown command " + core::displayName(args.front()) +
                         " (compose, read, check or exe-info)"};

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        cli::os::writeStandardOutput(app.help());
        return cli::Ok;
    } catch (const CLI::CallForAllHelp&) {
        cli::os::writeStandardOutput(app.help());
        return cli::Ok;
    } catch (const CLI::CallForVersion&) {
        cli::os::writeStandardOutput("bunzora-cli " BUNZORA_VERSION "\n");
        return cli::Ok;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--name: 1 required TEXT missing"
        const std::string what = e.what();
        throw UsageError{what.substr(0, what.find(':')) + " needs a value"};
    } catch (const CLI::RequiredError&) {
        throw UsageError{first + " needs a FILE (- for standard input)"};
    } catch (const CLI::ParseError& e) {
        throw UsageError{e.what()};  // CLI11's own sentence
    }
    for (CLI::App* command : {composeCommand, readCommand, checkCommand, exeCommand}) {
        if (!command->parsed())
            continue;
        refuseExtras(*command);
    }
    if (composeCommand->parsed())
        return cli::compose(compose);
    if (readCommand->parsed())
        return cli::read(readPath, json, fromUnicode);
    if (checkCommand->parsed())
        return cli::check(checkPath);
    if (exeCommand->parsed())
        return cli::exeInfo(exePath, exeJson);
    throw UsageError{"no command given (compose, read, check or exe-info)"};
}

}  // namespace

// The program's entry, called by each system's own (main in main_posix.cpp,
// wmain in main_win.cpp, which hands the arguments on as UTF-8).
int bunzoraMain(int argc, char** argv)
{
    cli::os::prepare();
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        cli::printError(e.message);
        cli::printLine(kTryHelp);
        return cli::Usage;
    } catch (const cli::Failure& f) {
        for (const std::string& line : f.lines)
            cli::printError(line);
        return f.exit;
    } catch (const core::Failure& f) {
        // The commands turn the core's refusals into their own; one that
        // slips through still ends with its words and exit code.
        cli::printError(cli::about(core::displayName(f.path), cli::refusalText(f)));
        return cli::exitOf(f.kind);
    } catch (const cli::os::WriteError& e) {
        cli::printError(std::string("standard output: Write error. ") + e.what() + ".");
        return cli::CannotWrite;
    } catch (const std::bad_alloc&) {
        cli::printError("out of memory");
        return cli::OutOfMemory;
    } catch (const std::length_error&) {
        cli::printError("out of memory");
        return cli::OutOfMemory;
    } catch (const std::exception& e) {
        cli::printError(std::string("internal error: ") + e.what());
        return cli::OutOfMemory;
    } catch (...) {
        cli::printError("internal error");
        return cli::OutOfMemory;
    }
}
