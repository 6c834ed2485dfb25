// Google Benchmark over the plain code: Read and Compose of large readmes
// against a memchr pass counting the line breaks of the same bytes, and the
// Shift-JIS codec against Qt's "windows-31j" converter and glibc's iconv
// "CP932" on the same mixed Japanese text. decodeText reads the CR LF bytes;
// encodeText writes the text as a box holds it (lines broken by U+2029).
//
// Repetitions of all benchmarks are interleaved in random order, so a slow
// spell of the shared machine falls on measures and baselines alike; each
// figure is the fastest repetition. After the usual Google Benchmark output
// (on stderr) the table of ratios is printed on stdout.
#include "bench/table.h"
#include "bench/texts.h"
#include "bridge/sjisqt.h"
#include "readme/readme.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t kMB = 1024 * 1024;

struct ReadmeData {
    readme::FieldValues values;
    std::string explanation;
    std::string text;
};

const ReadmeData& readmeOf(std::size_t mb)
{
    static std::map<std::size_t, ReadmeData> cache;
    auto it = cache.find(mb);
    if (it == cache.end()) {
        // Each size is built once, on its first request, and then kept in the static map; the
        // reference returned stays valid because std::map never moves its nodes when later sizes
        // are added.
        ReadmeData d;
        d.values = benchtext::fieldValues();
        // mb is turned into bytes here: readmeOf(10) asks for an explanation of 10 * 1048576
        // bytes.
        d.explanation = benchtext::signedExplanation(mb * kMB);
        d.text = readme::compose(d.values, d.explanation);
        // The composed text must read back with status Ok, so Read is timed on a text it accepts
        // rather than on an early rejection.
        if (readme::read(d.text).status != readme::ReadResult::Status::Ok)
            throw std::runtime_error("the generated readme does not read back");
        it = cache.emplace(mb, std::move(d)).first;
    }
    return it->second;
}

struct CodecData {
    std::string bytes;
    // The bytes hold CR LF line breaks.
    QString text;     // decode(bytes): CR LF stays "\r\n"
    QString boxText;  // the same lines as a text box's raw text holds them, broken by U+2029
};

const CodecData& codecData()
{
    // The initialiser runs once; if it throws, the static is left uninitialised and the next call
    // runs it again.
    static const CodecData d = [] {
        CodecData c;
        // The same 50 MiB input feeds every codec benchmark, ours, Qt's and iconv's alike.
        c.bytes = benchtext::japaneseText(50 * kMB, 0xc0dec);
        c.text = bridge::sjisqt::decode(c.bytes);
        c.boxText = bridge::sjisqt::decodeText(c.bytes);
        // Each '\n' that decodeText leaves becomes U+2029, the line break a box's raw text uses,
        // so encodeText is timed on what it meets in use.
        c.boxText.replace(QChar(u'\n'), QChar::ParagraphSeparator);
        // Both encoders must give back the exact bytes, and Qt must decode them to the same text.
        // Each pair of benchmarks then compares equal work with equal results.
        if (bridge::sjisqt::encodeText(c.boxText) != c.bytes)
            throw std::runtime_error("the box's text does not encode back to the bytes");
        if (bridge::sjisqt::encode(c.text) != c.bytes)
            throw std::runtime_error("the generated text does not round-trip");
        QStringDecoder qt("windows-31j");
        if (!qt.isValid() ||
            QString(qt.decode(QByteArrayView(c.bytes.data(), qsizetype(c.bytes.size())))) != c.text)
            throw std::runtime_error("Qt's windows-31j reads the generated text differently");
        return c;
    }();
    return d;
}

// The baseline of Read and Compose: memchr from one line break to the next.
std::size_t countLineBreaks(std::string_view s)
{
    std::size_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    // Each memchr call finds the next '\n', and ++p steps past it: "a\nb\n" counts 2 and stops
    // when memchr returns null.
    while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

void setBytes(benchmark::State& state, std::size_t n)
{
    // Throughput is iterations times n. Compose and the encoders also pass the size of the bytes
    // they produce, so every ratio is per byte of the same text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void bmMemchr(benchmark::State& state, std::size_t mb)
{
    const std::string& t = readmeOf(mb).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(countLineBreaks(t));
    setBytes(state, t.size());
}

void bmRead(benchmark::State& state, std::size_t mb)
{
    const std::string& t = readmeOf(mb).text;
    for (auto _ : state) {
        readme::ReadResult r = readme::read(t);
        // DoNotOptimize on the result's data keeps the compiler from dropping the read whose
        // result is unused.
        benchmark::DoNotOptimize(r.explanation.data());
    }
    setBytes(state, t.size());
}

void bmCompose(benchmark::State& state, std::size_t mb)
{
    const ReadmeData& d = readmeOf(mb);
    for (auto _ : state) {
        std::string t = readme::compose(d.values, d.explanation);
        benchmark::DoNotOptimize(t.data());
    }
    setBytes(state, d.text.size());
}

void bmDecode(benchmark::State& state)
{
    const CodecData& d = codecData();
    for (auto _ : state) {
        QString s = bridge::sjisqt::decode(d.bytes);
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, d.bytes.size());
}

void bmDecodeText(benchmark::State& state)
{
    const CodecData& d = codecData();
    for (auto _ : state) {
        QString s = bridge::sjisqt::decodeText(d.bytes);
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, d.bytes.size());
}

void bmQtDecode(benchmark::State& state)
{
    const CodecData& d = codecData();
    QStringDecoder dec("windows-31j");
    for (auto _ : state) {
        // Resetting before each pass keeps any state carried over from the previous decode out of
        // this one.
        dec.resetState();
        QString s = dec.decode(QByteArrayView(d.bytes.data(), qsizetype(d.bytes.size())));
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, d.bytes.size());
}

struct Iconv {
    iconv_t cd;
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from))
    {
        // iconv_open reports an unknown pair of encodings by returning (iconv_t)-1, not a null
        // handle.
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(cd); }
    // Converts all of in into out; returns the bytes written.
    std::size_t run(const char* in, std::size_t inSize, char* out, std::size_t outSize)
    {
        // A call with null input puts the descriptor back in its initial state, so each run starts
        // fresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* ip = const_cast<char*>(in);
        char* op = out;
        std::size_t il = inSize, ol = outSize;
        // Any failure counts as refusal here, including an output buffer too small for the result.
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1))
            throw std::runtime_error("iconv refused the text");
        // Bytes written are the room given minus the room iconv left.
        return outSize - ol;
    }
};

void bmIconvDecode(benchmark::State& state)
{
    const CodecData& d = codecData();
    Iconv cv("UTF-16LE", "CP932");
    for (auto _ : state) {
        // A fresh result each time, as the codec and Qt make one.
        QString s(qsizetype(d.bytes.size()), Qt::Uninitialized);
        // Each Shift-JIS byte yields at most one UTF-16 unit, so room for bytes.size() units,
        // twice that in bytes, is always enough. The result is then cut to the n / 2 units
        // written.
        const std::size_t n =
            cv.run(d.bytes.data(), d.bytes.size(), reinterpret_cast<char*>(s.data()), d.bytes.size() * 2);
        s.truncate(qsizetype(n / 2));
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, d.bytes.size());
}

void bmEncode(benchmark::State& state)
{
    const CodecData& d = codecData();
    for (auto _ : state) {
        std::string b = bridge::sjisqt::encode(d.text);
        benchmark::DoNotOptimize(b.data());
    }
    setBytes(state, d.bytes.size());
}

void bmEncodeText(benchmark::State& state)
{
    const CodecData& d = codecData();
    for (auto _ : state) {
        std::string b = bridge::sjisqt::encodeText(d.boxText);
        benchmark::DoNotOptimize(b.data());
    }
    setBytes(state, d.bytes.size());
}

void bmQtEncode(benchmark::State& state)
{
    const CodecData& d = codecData();
    QStringEncoder enc("windows-31j");
    for (auto _ : state) {
        enc.resetState();
        QByteArray b = enc.encode(d.text);
        benchmark::DoNotOptimize(b.data());
    }
    setBytes(state, d.bytes.size());
}

void bmIconvEncode(benchmark::State& state)
{
    const CodecData& d = codecData();
    Iconv cv("CP932", "UTF-16LE");
    // Each UTF-16 unit becomes at most two CP932 bytes.
    const std::size_t room = 2 * std::size_t(d.text.size());
    for (auto _ : state) {
        // make_unique_for_overwrite leaves the buffer unzeroed, so no clearing of about 100 MB is
        // timed along with iconv.
        auto out = std::make_unique_for_overwrite<char[]>(room);
        const std::size_t n = cv.run(reinterpret_cast<const char*>(d.text.utf16()),
                                     2 * std::size_t(d.text.size()), out.get(), room);
        benchmark::DoNotOptimize(out.get());
        benchmark::DoNotOptimize(n);
    }
    setBytes(state, d.bytes.size());
}

// Keeps the fastest repetition of every benchmark, and passes everything on
// to the console reporter.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // Only the iteration runs of each repetition count; aggregates such as mean, failed
            // runs and runs of zero iterations are skipped.
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0)
                continue;
            // Time per iteration is the repetition's accumulated real time over its iterations.
            // Repetitions of 12 ms and 10 ms per iteration keep 10.
            const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            // The first repetition of a name is added; each later one only lowers the stored time.
            auto [it, added] = best.emplace(r.run_name.function_name, t);
            if (!added)
                it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The table keys on the registered name, such as "read_10MB" or "qt_decode".
    std::map<std::string, double> best;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args{argv[0]};
    // The string must outlive args, which keeps a pointer into it. It is placed ahead of the
    // caller's own arguments.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    // Arguments that Google Benchmark did not recognise end the run with status 2 before any input
    // is made.
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;

    // Make the inputs before any timing.
    readmeOf(10);
    readmeOf(100);
    codecData();

    // Every benchmark reports milliseconds of wall-clock time, repeated reps times with at least
    // minTime seconds per repetition.
    auto add = [](const std::string& name, auto fn, int reps, double minTime) {
        benchmark::RegisterBenchmark(name.c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(reps)
            ->MinTime(minTime);
    };
    for (std::size_t mb : {std::size_t{10}, std::size_t{100}}) {
        const std::string s = std::to_string(mb) + "MB";
        // The 10 MB inputs get 15 repetitions of at least 0.05 s; the 100 MB inputs get 7 of at
        // least 0.2 s.
        const int reps = mb == 10 ? 15 : 7;
        const double t = mb == 10 ? 0.05 : 0.2;
        add(
            "memchr_count_" + s, [mb](benchmark::State& st) { bmMemchr(st, mb); }, reps, t);
        add(
            "read_" + s, [mb](benchmark::State& st) { bmRead(st, mb); }, reps, t);
        add(
            "compose_" + s, [mb](benchmark::State& st) { bmCompose(st, mb); }, reps, t);
    }
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> codecBenchmarks[] = {
        {"sjis_decode", bmDecode},       {"sjis_decodeText", bmDecodeText}, {"qt_decode", bmQtDecode},
        {"iconv_decode", bmIconvDecode}, {"sjis_encode", bmEncode},         {"sjis_encodeText", bmEncodeText},
        {"qt_encode", bmQtEncode},       {"iconv_encode", bmIconvEncode}};
    // Each codec benchmark runs 7 repetitions of at least 0.3 s on the 50 MiB text.
    for (auto [name, fn] : codecBenchmarks)
        add(name, fn, 7, 0.3);

    Collector reporter;
    // Both streams go to stderr, so stdout carries only the ratio table printed below.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& b = reporter.best;
    std::vector<benchtable::Row> rows;
    auto row = [&](const std::string& m, const std::string& base, double goal, const std::string& label,
                   const std::string& baseLabel) {
        // A row is added only when both its measure and its baseline ran, so a filter that skips
        // memchr_count_10MB drops both 10 MB rows. The goal is passed on to benchtable as given.
        if (b.count(m) && b.count(base))
            rows.push_back({label, b.at(m), baseLabel, b.at(base), true, goal});
    };
    for (const char* mb : {"10MB", "100MB"}) {
        const std::string s = mb;
        row("read_" + s, "memchr_count_" + s, 0.5, "1. Read " + s + " readme", "memchr line count " + s);
        row("compose_" + s, "memchr_count_" + s, 0.5, "1. Compose " + s + " readme",
            "memchr line count " + s);
    }
    row("sjis_decode", "qt_decode", 2, "2. decode 50MB", "QStringDecoder windows-31j");
    // Each codec measure appears twice, once against Qt's converter and once against iconv.
    row("sjis_decode", "iconv_decode", 2, "2. decode 50MB", "iconv CP932");
    row("sjis_encode", "qt_encode", 2, "2. encode 50MB", "QStringEncoder windows-31j");
    row("sjis_encode", "iconv_encode", 2, "2. encode 50MB", "iconv CP932");
    row("sjis_decodeText", "qt_decode", 2, "2. decodeText 50MB (CR LF)", "QStringDecoder windows-31j");
    row("sjis_decodeText", "iconv_decode", 2, "2. decodeText 50MB (CR LF)", "iconv CP932");
    row("sjis_encodeText", "qt_encode", 2, "2. encodeText 50MB (box text)", "QStringEncoder windows-31j");
    row("sjis_encodeText", "iconv_encode", 2, "2. encodeText 50MB (box text)", "iconv CP932");
    benchtable::print(rows);
    return 0;
}
