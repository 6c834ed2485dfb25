// The readme text format over Shift-JIS byte strings.
//
// Read never builds a list of lines. It drops trailing line breaks (the
// trailing empty lines), checks the last line against the signature from the
// end, walks at most the first eleven lines, and then takes the rest of the
// text as the explanation in one piece: when all its breaks are CR LF (the
// usual case, since Compose writes CR LF) the explanation is a plain copy of
// that region, made in the same pass that looks for lone breaks and for a NUL;
// otherwise it is joined once into a buffer of the exact size. A NUL found on
// the way ends the text there, and the shorter text is read again.

#include "readme.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace readme {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// "※このReadmeはBunzoraで作成されています。" (41 bytes). A macro so that the
// two appendices below can be joined from string literals at compile time.
#define BUNZORA_SIGNATURE                                                      \
    "\x81\xa6\x82\xb1\x82\xcc\x52\x65\x61\x64\x6d\x65\x82\xcd\x42\x75\x6e\x7a" \
    "\x6f\x72\x61\x82\xc5\x8d\xec\x90\xac\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82" \
    "\xdc\x82\xb7\x81\x42"

constexpr char kSignatureBytes[] = BUNZORA_SIGNATURE;
constexpr char kAppendAfterBreak[] = "\r\n" BUNZORA_SIGNATURE "\r\n";
constexpr char kAppendInsideLine[] = "\r\n\r\n" BUNZORA_SIGNATURE;
#undef BUNZORA_SIGNATURE

constexpr std::string_view kSignature{kSignatureBytes, sizeof kSignatureBytes - 1};
static_assert(kSignature.size() == 41);

constexpr char kSeparatorBytes[] =
    "----------------------------------------------------------------";
static_assert(sizeof kSeparatorBytes - 1 == 64);

// "【その他説明】"
constexpr char kExplanationLabelBytes[] =
    "\x81\x79\x82\xbb\x82\xcc\x91\xbc\x90\xe0\x96\xbe\x81\x7a";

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

constexpr bool isBreak(char c) { return c == kCR || c == kLF; }

// The first CR or LF in [p, end), or end.
const char* findBreak(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && !isBreak(*p))
        ++p;
    return p;
}

// Where the next line starts, given the break found at b (b < end).
const char* afterBreak(const char* b, const char* end)
{
    if (*b == kCR && b + 1 != end && b[1] == kLF)
        return b + 2;
    return b + 1;
}

// Walks a text line by line with the file rule: CR LF, lone CR and lone LF each
// end a line, and a break at the very end opens no further line.
struct LineCursor {
    const char* pos;
    const char* end;

    bool next(std::string_view& line)
    {
        if (pos == end)
            return false;
        const char* b = findBreak(pos, end);
        line = std::string_view(pos, static_cast<std::size_t>(b - pos));
        pos = b == end ? end : afterBreak(b, end);
        return true;
    }
};

// Scanning state carried from one block of bytes to the next.
struct ScanState {
    bool prevCR = false;    // the byte before the next block is a CR
    std::size_t lone = 0;   // CR and LF bytes seen so far that are not a CR LF pair
};

// Scans [p, end) for the first NUL and counts the line breaks that are not CR
// LF pairs. The scanned region starts at the start of a line, so a leading LF
// is a lone one; a CR at the end of the region is settled by the next call.
// Returns the first NUL, or nullptr.
const char* scan(const char* p, const char* end, ScanState& state)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    const __m128i nul = _mm_setzero_si128();
    while (end - p >= 64) {
        std::uint64_t crs = 0, lfs = 0, nuls = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const int shift = 16 * i;
            crs |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))} << shift;
            lfs |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))} << shift;
            nuls |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)))} << shift;
        }
        if (nuls != 0)
            break;  // the byte loop below finds it and counts up to it
        if ((crs | lfs) != 0 || state.prevCR) {
            // An LF not right after a CR, and a CR not right before an LF; the
            // top CR is settled with the next block.
            const std::uint64_t loneLF = lfs & ~(crs << 1 | std::uint64_t{state.prevCR});
            const std::uint64_t loneCR = crs & ~(lfs >> 1) & ~(std::uint64_t{1} << 63);
            if ((loneLF | loneCR) != 0)
                state.lone += static_cast<std::size_t>(std::popcount(loneLF) + std::popcount(loneCR));
            if (state.prevCR && (lfs & 1) == 0)
                ++state.lone;  // the previous block's top CR stood alone
            state.prevCR = (crs >> 63) != 0;
        }
        p += 64;
    }
#endif
    for (; p != end; ++p) {
        const char c = *p;
        if (c == '\0')
            return p;
        if (c == kLF) {
            if (!state.prevCR)
                ++state.lone;
        } else if (state.prevCR) {
            ++state.lone;
        }
        state.prevCR = c == kCR;
    }
    return nullptr;
}

#if defined(__linux__)
// Reserves room for n bytes. A large buffer is first touched page by page as
// it is written, and on Linux faulting in 4 KB pages costs as much as the
// copy itself; asking for transparent huge pages (advice only, the buffer's
// contents and ownership are untouched) makes a 100 MB text twice as fast.
void reserveOnce(std::string& s, std::size_t n)
{
    s.reserve(n);
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (n < 4 * kHuge)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(s.data()) + n) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
#else
void reserveOnce(std::string& s, std::size_t n) { s.reserve(n); }
#endif

// The explanation from [p, end): its lines joined with CR LF, no break after
// the last. [p, end) starts at the start of a line and does not end with a
// break. Sets *nulAt and gives nothing when the region holds a NUL.
//
// The usual text has CR LF breaks only, and then the explanation is the region
// itself: it is scanned and copied chunk by chunk while the chunk is in the
// cache. At the first break of another kind the copy is abandoned, the rest is
// scanned to count such breaks, and the lines are joined once into a buffer of
// the exact size.
std::string explanationFrom(const char* p, const char* end, const char** nulAt)
{
    constexpr std::ptrdiff_t kChunk = 16 * 1024;  // a multiple of the 64-byte block
    ScanState state;
    std::string out;
    bool reserved = false;
    const char* q = p;
    while (q != end) {
        const char* chunkEnd = end - q > kChunk ? q + kChunk : end;
        if (const char* nul = scan(q, chunkEnd, state)) {
            *nulAt = nul;
            return {};
        }
        if (state.lone != 0) {
            q = chunkEnd;
            break;
        }
        if (!reserved) {
            // Only once the first chunk has shown CR LF breaks: a text with
            // other breaks gets its one buffer below.
            reserveOnce(out, static_cast<std::size_t>(end - p));
            reserved = true;
        }
        out.append(q, chunkEnd);
        q = chunkEnd;
    }
    if (state.lone == 0)
        return out;

    if (const char* nul = scan(q, end, state)) {
        *nulAt = nul;
        return {};
    }
    out = std::string();
    reserveOnce(out, static_cast<std::size_t>(end - p) + state.lone);
    while (true) {
        const char* b = findBreak(p, end);
        out.append(p, b);
        if (b == end)
            break;
        out.append("\r\n", 2);
        p = afterBreak(b, end);
    }
    return out;
}

std::string_view afterLabel(std::string_view line)
{
    return line.size() > kLabelBytes ? line.substr(kLabelBytes) : std::string_view{};
}

ReadResult refusal(ReadResult::Status status, int index = -1)
{
    ReadResult r;
    r.status = status;
    r.index = index;
    return r;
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

std::string compose(const FieldValues& values, std::string_view explanation)
{
    std::size_t size = kSeparatorLine.size() + 2 + explanation.size();
    for (const std::string& value : values) {
        if (!value.empty())
            size += kLabelBytes + value.size() + 2;
    }
    std::string text;
    reserveOnce(text, size);
    for (std::size_t n = 0; n < kFieldCount; ++n) {
        if (values[n].empty())
            continue;
        text.append(kFields[n].label);
        text.append(values[n]);
        text.append("\r\n", 2);
    }
    text.append(kSeparatorLine);
    text.append("\r\n", 2);
    text.append(explanation);
    return text;
}

namespace {

// Reads a text as if it held no NUL. Wherever the answer depends on that, the
// bytes it rests on are checked; a NUL found there is reported in *nulAt
// instead of an answer, and the caller reads again up to it. So the usual text,
// which has no NUL, is not searched for one in a pass of its own: the copy of
// the explanation looks for it on the way.
ReadResult readUpToNul(std::string_view bytes, const char** nulAt)
{
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    auto nulIn = [&](const char* from, const char* to) {
        *nulAt = static_cast<const char*>(std::memchr(from, '\0', static_cast<std::size_t>(to - from)));
        return *nulAt != nullptr;
    };

    // Trailing empty lines are exactly the trailing CR and LF bytes.
    while (end != begin && isBreak(end[-1]))
        --end;
    if (end == begin)  // nothing but line breaks, so no NUL either
        return refusal(ReadResult::Status::NoLine);

    const std::string_view text(begin, static_cast<std::size_t>(end - begin));
    const bool signedText = text.ends_with(kSignature) &&
                            (text.size() == kSignature.size() ||
                             isBreak(text[text.size() - kSignature.size() - 1]));
    if (!signedText) {
        if (nulIn(begin, bytes.data() + bytes.size()))
            return {};
        return refusal(ReadResult::Status::NotSigned);
    }

    std::array<std::string_view, kFieldCount> found{};
    const char* explanationStart = nullptr;

    // By label: header lines in field order, each field at most once, then
    // the separator line.
    {
        LineCursor cursor{begin, end};
        std::string_view line;
        std::size_t nextField = 0;
        while (cursor.next(line)) {
            if (line == kSeparatorLine) {
                explanationStart = cursor.pos;
                break;
            }
            std::size_t n = nextField;
            while (n < kFieldCount && !line.starts_with(kFields[n].label))
                ++n;
            if (n == kFieldCount)
                break;
            found[n] = line.substr(kLabelBytes);
            nextField = n + 1;
        }
    }

    // By position: lines 1 to 9 less 14 bytes, line 10 skipped, the
    // explanation from line 11.
    if (explanationStart == nullptr) {
        LineCursor cursor{begin, end};
        std::array<std::string_view, kFieldCount + 1> lines;
        int count = 0;
        while (count < static_cast<int>(lines.size()) && cursor.next(lines[count]))
            ++count;
        if (cursor.pos == end) {  // no line 11
            if (nulIn(begin, end))
                return {};
            return refusal(ReadResult::Status::TooShort, count <= 8 ? count : 10);
        }
        for (std::size_t n = 0; n < kFieldCount; ++n)
            found[n] = afterLabel(lines[n]);
        explanationStart = cursor.pos;
    }

    if (nulIn(begin, explanationStart))
        return {};
    // The text ends with the signature line, so at least one line follows.
    std::string explanation = explanationFrom(explanationStart, end, nulAt);
    if (*nulAt != nullptr)
        return {};

    ReadResult result;
    result.status = ReadResult::Status::Ok;
    result.index = -1;
    for (std::size_t n = 0; n < kFieldCount; ++n)
        result.values[n].assign(found[n]);
    result.explanation = std::move(explanation);
    return result;
}

}  // namespace

ReadResult read(std::string_view bytes)
{
    const char* nulAt = nullptr;
    ReadResult result = readUpToNul(bytes, &nulAt);
    if (nulAt == nullptr)
        return result;
    // The text ends at its first NUL; what is left holds none.
    const std::string_view text = bytes.substr(0, static_cast<std::size_t>(nulAt - bytes.data()));
    nulAt = nullptr;
    return readUpToNul(text, &nulAt);
}

}  // namespace readme
