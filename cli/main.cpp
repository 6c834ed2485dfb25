// bunzora-cli: compose, read and check Bunzora readme texts from a script,
// with the same rules and the same bytes as the windows' create, open and
// save commands. Qt Core only; no application object is made, so it starts
// fast and needs no display.
#include "commands.h"
#include "exitcodes.h"
#include "fields.h"
#include "io.h"

#include <QString>

#include <cstring>
#include <malloc.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char kUsage[] = "Usage:\n"
                      "  bunzora-cli compose [--name V] [--version V] [--copyright V] [--purpose V]\n"
                      "                      [--environment V] [--updated V|today] [--extraction V]\n"
                      "                      [--kind V] [--development V] [--fields-json FILE]\n"
                      "                      [--explanation FILE|-] [--fit] [-o FILE]\n"
                      "      Writes the readme text (Shift-JIS, CR LF) as the create command composes\n"
                      "      it, to standard output or, with -o, replacing FILE safely.\n"
                      "  bunzora-cli read FILE [--json]\n"
                      "      Prints the nine values and the explanation as the open command reads them.\n"
                      "  bunzora-cli check FILE\n"
                      "      Exits 0 when FILE opens and has Compose's shape; else lists what is wrong.\n"
                      "Input text is UTF-8. See cli/README.md for the keys, messages and exit codes.\n";

struct UsageError {
    QString message;
};

// The arguments after the command: options (--key V, --key=V, -o V) and
// plain arguments, with "--" ending the options.
class Arguments {
public:
    Arguments(int argc, char** argv, int from)
    {
        for (int i = from; i < argc; ++i)
            args_.emplace_back(argv[i]);
    }

    bool done() const { return pos_ >= args_.size(); }

    // The next argument: sets option (without its value) or plain.
    bool next(std::string& option, std::string& plain)
    {
        option.clear();
        plain.clear();
        if (done())
            return false;
        const std::string& a = args_[pos_++];
        if (!endOfOptions_ && a == "--") {
            endOfOptions_ = true;
            return next(option, plain);
        }
        if (!endOfOptions_ && a.size() > 1 && a[0] == '-') {
            const std::size_t eq = a.find('=');
            if (a.starts_with("--") && eq != std::string::npos) {
                option = a.substr(0, eq);
                inlineValue_ = a.substr(eq + 1);
            } else {
                option = a;
                inlineValue_.reset();
            }
            return true;
        }
        plain = a;
        return true;
    }

    std::string value(const std::string& option)
    {
        if (inlineValue_) {
            std::string v = *inlineValue_;
            inlineValue_.reset();
            return v;
        }
        if (done())
            throw UsageError{QStringLiteral("%1 needs a value").arg(QString::fromStdString(option))};
        return args_[pos_++];
    }

    void noValue(const std::string& option)
    {
        if (inlineValue_)
            throw UsageError{QStringLiteral("%1 takes no value").arg(QString::fromStdString(option))};
    }

private:
    std::vector<std::string> args_;
    std::size_t pos_ = 0;
    bool endOfOptions_ = false;
    std::optional<std::string> inlineValue_;
};

QString unknown(const std::string& option, const std::string& plain)
{
    if (!option.empty())
        return QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(option.c_str()));
    return QStringLiteral("unexpected argument %1").arg(QString::fromLocal8Bit(plain.c_str()));
}

cli::Exit runCompose(Arguments& args)
{
    cli::ComposeOptions options;
    std::string option, plain;
    while (args.next(option, plain)) {
        bool known = false;
        for (std::size_t i = 0; i < cli::kFieldKeys.size(); ++i) {
            if (option == "--" + std::string(cli::kFieldKeys[i])) {
                options.fields[i] = args.value(option);
                known = true;
            }
        }
        if (known)
            continue;
        if (option == "--fields-json")
            options.fieldsJson = args.value(option);
        else if (option == "--explanation")
            options.explanation = args.value(option);
        else if (option == "-o" || option == "--output")
            options.output = args.value(option);
        else if (option == "--fit") {
            args.noValue(option);
            options.fit = true;
        } else
            throw UsageError{unknown(option, plain)};
    }
    return cli::compose(options);
}

cli::Exit runRead(Arguments& args, bool isCheck)
{
    std::optional<std::string> path;
    bool json = false;
    std::string option, plain;
    while (args.next(option, plain)) {
        if (!isCheck && option == "--json") {
            args.noValue(option);
            json = true;
        } else if (option.empty() && !path)
            path = plain;
        else
            throw UsageError{unknown(option, plain)};
    }
    if (!path)
        throw UsageError{QStringLiteral("%1 needs a FILE").arg(isCheck ? "check" : "read")};
    return isCheck ? cli::check(*path) : cli::read(*path, json);
}

// The command works on a few buffers the size of the text (the input, its
// characters, the bytes, the readme text), one after the other. Fresh memory
// is faulted in a page at a time, which for a text of a megabyte costs more
// than the work on it; so large blocks come from the heap, where a block
// freed is used again by the next one, instead of mappings of their own.
void keepLargeBlocksOnTheHeap()
{
    constexpr int kLarge = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kLarge);
    mallopt(M_TRIM_THRESHOLD, kLarge);
}

}  // namespace

int main(int argc, char** argv)
{
    keepLargeBlocksOnTheHeap();
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        Arguments args(argc, argv, 2);
        if (command == "compose")
            return runCompose(args);
        if (command == "read")
            return runRead(args, false);
        if (command == "check")
            return runRead(args, true);
        if (command == "help" || command == "--help" || command == "-h") {
            cli::writeStandardOutput(kUsage);
            return cli::Ok;
        }
        if (command == "--version") {
            cli::writeStandardOutput("bunzora-cli " BUNZORA_VERSION "\n");
            return cli::Ok;
        }
        throw UsageError{
            command.empty()
                ? QStringLiteral("no command given")
                : QStringLiteral("unknown command %1").arg(QString::fromLocal8Bit(command.c_str()))};
    } catch (const UsageError& e) {
        cli::printError(QStringLiteral("bunzora-cli: ") + e.message);
        cli::printError(QString::fromLatin1(kUsage).trimmed());
        return cli::Usage;
    } catch (const cli::Failure& f) {
        cli::printError(f.message);
        return f.exit;
    }
}
