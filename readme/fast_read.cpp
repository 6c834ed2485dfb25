// Read as the program runs it: the answers of reference.cpp's read(), without
// a list of lines.
//
// It drops trailing line breaks (the trailing empty lines), checks the last
// line against the signature from the end, walks at most the first eleven
// lines, and then takes the rest of the text as the explanation in one piece:
// when all its breaks are CR LF (the usual case, since Compose writes CR LF)
// the explanation is a plain copy of that region, made in the same pass that
// looks for lone breaks and for a NUL; otherwise it is joined once into a
// buffer of the exact size. A NUL found on the way ends the text there, and
// the shorter text is read again. The scans go sixteen bytes at a time with
// SSE2 where the processor has it.

#include "base/large_buffer.h"
#include "readme/readme.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace readme {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

constexpr bool isBreak(char c)
{
    return c == kCR || c == kLF;
}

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

// Scanning state carried from one range of bytes to the next.
struct ScanState {
    bool prevCR = false;   // the last byte scanned is a CR, not yet settled
    std::size_t lone = 0;  // settled CR and LF bytes that are not a CR LF pair
};

#if defined(__SSE2__)
// The sum of the sixteen byte lanes of v.
inline std::size_t sumBytes(__m128i v)
{
    const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
        static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// Scans [p, end) for the first NUL and counts the line breaks that are not CR
// LF pairs. A CR at the end of the range stays pending in state.prevCR and is
// settled by the next call. Returns the first NUL, or nullptr (the count is
// then of no use).
const char* scan(const char* p, const char* end, ScanState& state)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time, per-lane counters of CR, LF and CR LF pairs,
    // summed every 255 steps before a lane can overflow. The lone breaks are
    // CRs + LFs - 2 * pairs, with the pending CR carried in and out.
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const std::ptrdiff_t steps = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        const char* roundStart = p;
        __m128i before = state.prevCR ? _mm_set1_epi8(-1) : zero;
        __m128i crs = zero, lfs = zero, pairs = zero, nuls = zero;
        for (std::ptrdiff_t i = 0; i < steps; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i isCR = _mm_cmpeq_epi8(v, cr);
            const __m128i isLF = _mm_cmpeq_epi8(v, lf);
            const __m128i afterCR = _mm_or_si128(_mm_slli_si128(isCR, 1), _mm_srli_si128(before, 15));
            crs = _mm_sub_epi8(crs, isCR);
            lfs = _mm_sub_epi8(lfs, isLF);
            pairs = _mm_sub_epi8(pairs, _mm_and_si128(isLF, afterCR));
            nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(v, zero));
            before = isCR;
        }
        if (_mm_movemask_epi8(nuls) != 0)
            return static_cast<const char*>(
                std::memchr(roundStart, '\0', static_cast<std::size_t>(p - roundStart)));
        const bool prevOut = (_mm_movemask_epi8(before) & 0x8000) != 0;
        state.lone += std::size_t{state.prevCR} + sumBytes(crs) + sumBytes(lfs) - 2 * sumBytes(pairs) -
            std::size_t{prevOut};
        state.prevCR = prevOut;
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

// Skips the 64-byte blocks at p that hold no NUL and in which every CR is
// followed by an LF and every LF follows a CR, the blocks of a CR LF text.
// Returns the first block that is not such a block, or where fewer than 64
// bytes are left; state.prevCR follows the skipped blocks. Checks sixteen
// bytes at a time against the CR mask moved up by one byte, so a clean block
// costs no per-break work at all.
const char* skipCrLfBlocks(const char* p, const char* end, ScanState& state)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    const __m128i zero = _mm_setzero_si128();
    __m128i prevCRs = state.prevCR ? _mm_set1_epi8(-1) : zero;
    while (end - p >= 64) {
        __m128i bad = zero;
        __m128i before = prevCRs;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i crs = _mm_cmpeq_epi8(v, cr);
            // Byte k: was byte k - 1 a CR?
            const __m128i afterCR = _mm_or_si128(_mm_slli_si128(crs, 1), _mm_srli_si128(before, 15));
            bad = _mm_or_si128(bad, _mm_xor_si128(afterCR, _mm_cmpeq_epi8(v, lf)));
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, zero));
            before = crs;
        }
        if (_mm_movemask_epi8(bad) != 0)
            break;
        prevCRs = before;
        p += 64;
    }
    state.prevCR = (_mm_movemask_epi8(prevCRs) & 0x8000) != 0;
#else
    (void)end;
    (void)state;
#endif
    return p;
}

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
        const char* rest = skipCrLfBlocks(q, chunkEnd, state);
        if (const char* nul = scan(rest, chunkEnd, state)) {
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
            base::reserveLarge(out, static_cast<std::size_t>(end - p));
            reserved = true;
        }
        out.append(q, static_cast<std::size_t>(chunkEnd - q));
        q = chunkEnd;
    }
    if (state.lone == 0)
        return out;

    if (const char* nul = scan(q, end, state)) {
        *nulAt = nul;
        return {};
    }
    out = std::string();
    base::reserveLarge(out, static_cast<std::size_t>(end - p) + state.lone);
    // Every line followed by CR LF, except the last. The breaks are taken
    // from a 64-bit mask per block; the LF of a CR LF pair lies before the
    // start of the next line and is passed over.
    const char* lineStart = p;
    auto lineEndsAt = [&](const char* b) {
        if (b < lineStart)
            return;
        out.append(lineStart, static_cast<std::size_t>(b - lineStart));
        out.append("\r\n", 2);
        lineStart = afterBreak(b, end);
    };
    q = p;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    for (; end - q >= 64; q += 64) {
        std::uint64_t breaks = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i));
            const __m128i isBreakByte = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
            breaks |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isBreakByte))} << (16 * i);
        }
        for (; breaks != 0; breaks &= breaks - 1)
            lineEndsAt(q + std::countr_zero(breaks));
    }
#endif
    for (; q != end; ++q) {
        if (isBreak(*q))
            lineEndsAt(q);
    }
    out.append(lineStart, static_cast<std::size_t>(end - lineStart));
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
    const bool signedText = text.ends_with(kSignatureLine) &&
        (text.size() == kSignatureLine.size() || isBreak(text[text.size() - kSignatureLine.size() - 1]));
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
