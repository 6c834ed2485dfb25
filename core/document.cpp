/*
 * Turns native paths into printable names, reads a readme file within a size bound, builds readme
 * text at once or piece by piece, saves through files::safe::replace and formats dates.
 * File-layer, allocation and Read refusals leave as core::Failure; openReadme chains
 * readWholeFile, readme::read and documentOf, then asks noteOtherEncoding whether refused bytes
 * would read once converted.
 */
#include "core/document.h"

#include "base/large_buffer.h"
#include "base/utf8.h"
#include "files/safefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

namespace core {

std::string displayName(std::string_view nativePath)
{
    std::string name;
    name.reserve(nativePath.size());
    std::size_t i = 0;
    while (i < nativePath.size()) {
        base::utf8::Char c;
        // When next decodes a well-formed character of c.length bytes it is copied unless it is a
        // control; otherwise only the byte at i is escaped, so one bad byte never hides its
        // neighbours.
        if (!base::utf8::next(nativePath, i, c)) {
            const std::string_view piece = nativePath.substr(i, c.length);
            const unsigned char first = static_cast<unsigned char>(piece[0]);
            char escaped[8];
            if (piece.size() == 1 && (first < 0x20 || first == 0x7f)) {
                std::snprintf(escaped, sizeof escaped, "\\x%02x", first);
                name += escaped;
            } else if (piece.size() == 2 && first == 0xc2 && static_cast<unsigned char>(piece[1]) <= 0x9f) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(piece[1]));
                name += escaped;
            } else {
                name.append(piece);
            }
            i += c.length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(nativePath[i]));
        name += escaped;
        ++i;
    }
    return name;
}

// ---- open ----------------------------------------------------------------------

Failure cannotOpen(const std::string& path, const files::Failure& why)
{
    const Failure::Kind kind =
        why.reason == files::Reason::Missing ? Failure::Kind::Missing : Failure::Kind::CannotOpen;
    return Failure(kind, path, why.reason, why.system);
}

std::string readWholeFile(const std::string& path)
{
    try {
        files::InputFile file(path);
        // The size check refuses a file already too big without reading it; left then allows one
        // byte past the bound, so reaching zero proves more than kLargestFile bytes arrived.
        if (file.size() > kLargestFile)
            throw files::Failure(files::Reason::TooBig, EFBIG);
        // A file that grows while it is read is cut off at the bound too.
        std::uint64_t left = kLargestFile + 1;
        std::string bytes = files::readAll(
            [&](char* to, std::size_t n) {
                const std::size_t got =
                    file.read(to, static_cast<std::size_t>(std::min<std::uint64_t>(n, left)));
                left -= got;
                return left == 0 ? 0 : got;
            },
            file.size());
        // A file of exactly kLargestFile bytes ends with left at 1 and is kept; one that grew past
        // the bound leaves 0 here.
        if (left == 0)
            throw files::Failure(files::Reason::TooBig, EFBIG);
        return bytes;
    } catch (const files::Failure& f) {
        throw cannotOpen(path, f);
    } catch (const std::bad_alloc&) {
        // Allocation failure becomes TooBig with ENOMEM, so the caller still gets a CannotOpen
        // Failure naming the path.
        throw cannotOpen(path, files::Failure(files::Reason::TooBig, ENOMEM));
    }
}

Document documentOf(readme::ReadResult&& result, const std::string& path)
{
    Failure::Kind kind;
    switch (result.status) {
    case readme::ReadResult::Status::Ok:
        return {std::move(result.values), std::move(result.explanation)};
    case readme::ReadResult::Status::NoLine:
        kind = Failure::Kind::NoLine;
        break;
    case readme::ReadResult::Status::TooShort:
        kind = Failure::Kind::TooShort;
        break;
    case readme::ReadResult::Status::NotSigned:
    default:
        kind = Failure::Kind::NotSigned;
        break;
    }
    Failure refusal(kind, path);
    refusal.index = result.index;
    throw refusal;
}

Document openReadme(const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    // Only Read's refusals are caught: a Failure from readWholeFile leaves with no encoding check.
    try {
        return documentOf(readme::read(bytes), path);
    } catch (Failure& refusal) {
        // The refusal was caught by reference, so throw; rethrows the same object with the
        // encoding set here.
        noteOtherEncoding(refusal, bytes);
        throw;
    }
}

// ---- create ----------------------------------------------------------------------

std::string createReadme(const readme::FieldValues& values, std::string& explanation)
{
    explanation.append(readme::signatureAppendix(explanation));
    return readme::compose(values, explanation);
}

// explanationStart_ is the length of the composed header, the offset where appended explanation
// bytes begin; finish depends on it.
ReadmeText::ReadmeText(const readme::FieldValues& values, std::size_t room)
    : text_(readme::compose(values, {})), explanationStart_(text_.size())
{
    // The header lines and the separator line are what Compose writes before
    // the explanation; the explanation and the signature step's few bytes follow.
    base::reserveLarge(text_, text_.size() + room + 128);
    base::prefault(text_.data() + text_.size(), room);
}

std::string ReadmeText::finish() &&
{
    // The appendix is worked out from the explanation alone, the text after explanationStart_; the
    // rvalue qualifier means the object is spent once its text moves out.
    const std::string_view appendix =
        readme::signatureAppendix(std::string_view(text_).substr(explanationStart_));
    text_.append(appendix);
    return std::move(text_);
}

// ---- save ------------------------------------------------------------------------

std::vector<std::string> saveFile(const std::string& path, std::string_view bytes,
                                  const std::string& backupFolder)
{
    std::vector<std::string> leftovers;
    try {
        // A writable file in a folder that takes no new file is written in
        // place after a whole copy of its old content, so it can still be saved.
        // A folder, a device or a read-only file at the path is refused
        // before anything is written.
        files::safe::Options options{backupFolder};
        options.leftovers = &leftovers;
        options.refuseReadOnly = true;
        files::safe::replace(path, bytes, options);
    } catch (const files::safe::Failure& f) {
        // Stage Create marks a failure while making the file; any later stage is a write failure
        // and may carry the backup path.
        const bool created = f.stage == files::safe::Failure::Stage::Create;
        Failure refusal(created ? Failure::Kind::CannotCreate : Failure::Kind::CannotWrite, path, f.reason,
                        f.system);
        if (!created)
            refusal.backup = f.backup;
        throw refusal;
    }
    return leftovers;
}

// ---- the date ----------------------------------------------------------------------

std::string dateText(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

}  // namespace core
