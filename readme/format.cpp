// The fixed parts of the readme text format: the field table with its labels,
// the separator line, the signature line, and the signature step that the
// create command runs on the explanation before Compose.

#include "readme/readme.h"

namespace readme {

namespace {

// "※このReadmeはBunzoraで作成されています。" (41 bytes). A macro so that the
// two appendices below can be joined from string literals at compile time.
#define BUNZORA_SIGNATURE                                                                                    \
    "\x81\xa6\x82\xb1\x82\xcc\x52\x65\x61\x64\x6d\x65\x82\xcd\x42\x75\x6e\x7a"                               \
    "\x6f\x72\x61\x82\xc5\x8d\xec\x90\xac\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82"                               \
    "\xdc\x82\xb7\x81\x42"

constexpr char kSignatureBytes[] = BUNZORA_SIGNATURE;
constexpr char kAppendAfterBreak[] = "\r\n" BUNZORA_SIGNATURE "\r\n";
constexpr char kAppendInsideLine[] = "\r\n\r\n" BUNZORA_SIGNATURE;
#undef BUNZORA_SIGNATURE

constexpr std::string_view kSignature{kSignatureBytes, sizeof kSignatureBytes - 1};
static_assert(kSignature.size() == 41);

constexpr char kSeparatorBytes[] = "----------------------------------------------------------------";
static_assert(sizeof kSeparatorBytes - 1 == 64);

// "【その他説明】"
constexpr char kExplanationLabelBytes[] = "\x81\x79\x82\xbb\x82\xcc\x91\xbc\x90\xe0\x96\xbe\x81\x7a";

// The field labels, 14 bytes each.
// "【ソ フト 名】" (two half-width spaces)
constexpr char kLabel1[] = "\x81\x79\x83\x5c\x20\x83\x74\x83\x67\x20\x96\xbc\x81\x7a";
// "【バージョン】"
constexpr char kLabel2[] = "\x81\x79\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x81\x7a";
// "【著作権　者】"
constexpr char kLabel3[] = "\x81\x79\x92\x98\x8d\xec\x8c\xa0\x81\x40\x8e\xd2\x81\x7a";
// "【用　　　途】"
constexpr char kLabel4[] = "\x81\x79\x97\x70\x81\x40\x81\x40\x81\x40\x93\x72\x81\x7a";
// "【動作　環境】"
constexpr char kLabel5[] = "\x81\x79\x93\xae\x8d\xec\x81\x40\x8a\xc2\x8b\xab\x81\x7a";
// "【最終更新日】"
constexpr char kLabel6[] = "\x81\x79\x8d\xc5\x8f\x49\x8d\x58\x90\x56\x93\xfa\x81\x7a";
// "【解凍　方法】"
constexpr char kLabel7[] = "\x81\x79\x89\xf0\x93\x80\x81\x40\x95\xfb\x96\x40\x81\x7a";
// "【種　　　別】"
constexpr char kLabel8[] = "\x81\x79\x8e\xed\x81\x40\x81\x40\x81\x40\x95\xca\x81\x7a";
// "【開発　環境】"
constexpr char kLabel9[] = "\x81\x79\x8a\x4a\x94\xad\x81\x40\x8a\xc2\x8b\xab\x81\x7a";

constexpr std::string_view label(const char (&bytes)[kLabelBytes + 1])
{
    return {bytes, kLabelBytes};
}

}  // namespace

const std::array<Field, kFieldCount> kFields = {{
    {1, label(kLabel1), InputMethod::On, {}},
    {2, label(kLabel2), InputMethod::Off, {}},
    {3, label(kLabel3), InputMethod::On, "cyosaku"},
    {4, label(kLabel4), InputMethod::On, {}},
    {5, label(kLabel5), InputMethod::Off, {}},
    {6, label(kLabel6), InputMethod::Off, {}},
    {7, label(kLabel7), InputMethod::On, "kaitou"},
    {8, label(kLabel8), InputMethod::On, {}},
    {9, label(kLabel9), InputMethod::On, "kaihatu"},
}};

const std::string_view kSeparatorLine{kSeparatorBytes, sizeof kSeparatorBytes - 1};
const std::string_view kSignatureLine = kSignature;
const std::string_view kExplanationLabel{kExplanationLabelBytes, sizeof kExplanationLabelBytes - 1};

std::string_view signatureAppendix(std::string_view explanation)
{
    constexpr std::string_view crlf = "\r\n";
    const bool endsWithBreak = explanation.ends_with(crlf);
    // The last logical line ends before a final CR LF and starts after the CR LF
    // before that; it is the signature line when the text there ends with the
    // signature and the signature starts the line.
    std::string_view body = explanation;
    if (endsWithBreak)
        body.remove_suffix(crlf.size());
    if (body.ends_with(kSignature)) {
        const std::string_view before = body.substr(0, body.size() - kSignature.size());
        if (before.empty() || before.ends_with(crlf))
            return {};
    }
    if (explanation.empty() || endsWithBreak)
        return {kAppendAfterBreak, sizeof kAppendAfterBreak - 1};
    return {kAppendInsideLine, sizeof kAppendInsideLine - 1};
}

std::vector<Line> splitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        const std::size_t breakLength =
            (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(start, i - start), bytes.substr(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back({bytes.substr(start), {}});
    return lines;
}

}  // namespace readme
