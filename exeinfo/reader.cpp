// The PE reader: the DOS header's pointer to the PE signature, the COFF
// header, the optional header (PE32 or PE32+), the section table, then the
// resource directory's three levels (type RT_VERSION, the first name, the
// Japanese, English or first language) and the VS_VERSIONINFO tree. Every
// read goes through Bytes, which answers 0 past the end and remembers that
// it was asked: a file cut short is told from a broken one that way.
#include "exeinfo/exeinfo.h"

#include <algorithm>

namespace exeinfo {
namespace {

constexpr std::uint16_t kResourceVersion = 16;  // RT_VERSION
constexpr std::uint32_t kDebugTypeRepro = 16;   // IMAGE_DEBUG_TYPE_REPRO
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::size_t kMaxSections = 96;   // the loader's own limit
constexpr std::size_t kMaxEntries = 4096;  // entries looked at in one resource directory
constexpr std::size_t kMaxDebugEntries = 64;
constexpr std::uint32_t kMaxVersionSize = 0x10000;  // a version resource's length is a 16-bit count

class Bytes {
public:
    explicit Bytes(std::string_view bytes) : b_(bytes) { }

    std::uint64_t size() const { return b_.size(); }
    bool has(std::uint64_t offset, std::uint64_t n)
    {
        if (offset <= b_.size() && n <= b_.size() - offset)
            return true;
        pastEnd = true;
        return false;
    }
    std::uint16_t u16(std::uint64_t offset)
    {
        if (!has(offset, 2))
            return 0;
        return std::uint16_t(byte(offset) | byte(offset + 1) << 8);
    }
    std::uint32_t u32(std::uint64_t offset)
    {
        if (!has(offset, 4))
            return 0;
        return std::uint32_t(byte(offset)) | std::uint32_t(byte(offset + 1)) << 8 |
            std::uint32_t(byte(offset + 2)) << 16 | std::uint32_t(byte(offset + 3)) << 24;
    }

    bool pastEnd = false;

private:
    unsigned byte(std::uint64_t offset) const { return static_cast<unsigned char>(b_[std::size_t(offset)]); }
    std::string_view b_;
};

struct Section {
    std::uint32_t address;  // VirtualAddress
    std::uint32_t span;     // the larger of VirtualSize and SizeOfRawData
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

// What the headers say, before any resource is looked at.
struct Layout {
    Header header;
    std::uint64_t headersEnd = 0;  // the end of the section table
    std::vector<Section> sections;
    std::uint32_t resourceAddress = 0, resourceSize = 0;
    std::uint32_t debugAddress = 0, debugSize = 0;
};

enum class LayoutStatus { Ok, NotExecutable, Truncated };

LayoutStatus layoutOf(Bytes& b, Layout& layout)
{
    if (b.size() < 2 || b.u16(0) != 0x5A4D)  // "MZ"
        return LayoutStatus::NotExecutable;
    const std::uint32_t pe = b.u32(0x3C);
    if (b.pastEnd)
        return LayoutStatus::Truncated;
    if (pe < 0x40 || pe > 0x10000000)  // inside the DOS header, or nowhere a linker puts it
        return LayoutStatus::NotExecutable;
    const std::uint32_t signature = b.u32(pe);
    if (b.pastEnd)
        return LayoutStatus::Truncated;
    if (signature != 0x00004550)  // "PE\0\0": a DOS program, or another kind (NE, LE)
        return LayoutStatus::NotExecutable;

    const std::uint64_t coff = pe + 4;
    Header& h = layout.header;
    h.machine = b.u16(coff);
    const std::uint16_t sectionCount = b.u16(coff + 2);
    h.timeStamp = b.u32(coff + 4);
    const std::uint16_t optionalSize = b.u16(coff + 16);
    h.dll = (b.u16(coff + 18) & 0x2000) != 0;
    const std::uint64_t opt = coff + 20;
    const std::uint16_t magic = b.u16(opt);
    if (b.pastEnd)
        return LayoutStatus::Truncated;
    if (magic != 0x10B && magic != 0x20B)
        return LayoutStatus::NotExecutable;
    h.pe32Plus = magic == 0x20B;
    // Up to the subsystem, which both kinds have at the same place.
    if (optionalSize < 70)
        return LayoutStatus::NotExecutable;
    h.subsystemMajor = b.u16(opt + 48);
    h.subsystemMinor = b.u16(opt + 50);
    h.subsystem = b.u16(opt + 68);
    const std::uint64_t countAt = h.pe32Plus ? 108 : 92;
    const std::uint64_t directories = h.pe32Plus ? 112 : 96;
    if (optionalSize >= countAt + 4) {
        const std::uint32_t count = b.u32(opt + countAt);
        const auto directory = [&](std::uint32_t index, std::uint32_t& address, std::uint32_t& size) {
            const std::uint64_t at = directories + 8 * std::uint64_t(index);
            if (index < count && at + 8 <= optionalSize) {
                address = b.u32(opt + at);
                size = b.u32(opt + at + 4);
            }
        };
        directory(2, layout.resourceAddress, layout.resourceSize);
        directory(6, layout.debugAddress, layout.debugSize);
    }
    if (b.pastEnd)
        return LayoutStatus::Truncated;

    const std::uint64_t table = opt + optionalSize;
    const std::size_t count = std::min<std::size_t>(sectionCount, kMaxSections);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t s = table + 40 * std::uint64_t(i);
        const std::uint32_t virtualSize = b.u32(s + 8);
        Section section{b.u32(s + 12), 0, b.u32(s + 16), b.u32(s + 20)};
        section.span = std::max(virtualSize, section.rawSize);
        layout.sections.push_back(section);
    }
    layout.headersEnd = table + 40 * std::uint64_t(count);
    return b.pastEnd ? LayoutStatus::Truncated : LayoutStatus::Ok;
}

// The file offset of an address and how many bytes the section's raw data
// holds from there; nothing when no section's data holds it.
std::optional<std::pair<std::uint64_t, std::uint32_t>> offsetOf(const Layout& layout, std::uint32_t address)
{
    for (const Section& s : layout.sections) {
        if (address < s.address || address - s.address >= s.span)
            continue;
        const std::uint32_t into = address - s.address;
        if (into >= s.rawSize)
            return std::nullopt;  // in memory only (zero-filled)
        return std::make_pair(std::uint64_t(s.rawOffset) + into, s.rawSize - into);
    }
    return std::nullopt;
}

bool hasReproEntry(Bytes& b, const Layout& layout)
{
    if (layout.debugAddress == 0 || layout.debugSize == 0)
        return false;
    const auto at = offsetOf(layout, layout.debugAddress);
    if (!at)
        return false;
    const std::size_t entries =
        std::min<std::size_t>({layout.debugSize / 28, at->second / 28, kMaxDebugEntries});
    for (std::size_t i = 0; i < entries; ++i)
        if (b.u32(at->first + 28 * i + 12) == kDebugTypeRepro)
            return true;
    return false;
}

// ---- the version resource -------------------------------------------------------

// The resource directory: finds the data of the version resource.
struct ResourceData {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

enum class Found { Yes, No, Damaged };

Found findVersion(Bytes& b, const Layout& layout, ResourceData& data)
{
    if (layout.resourceAddress == 0 || layout.resourceSize == 0)
        return Found::No;
    const auto root = offsetOf(layout, layout.resourceAddress);
    if (!root)
        return Found::Damaged;
    const std::uint64_t base = root->first;
    const std::uint32_t limit = std::min(root->second, layout.resourceSize);

    // The entries of the directory at offset (from base): each its name or
    // ID and where it leads (the high bit: another directory).
    struct Entry {
        std::uint32_t name;
        std::uint32_t target;
    };
    const auto entriesAt = [&](std::uint32_t offset, std::vector<Entry>& out) -> bool {
        out.clear();
        if (offset > limit || limit - offset < 16)
            return false;
        const std::uint64_t dir = base + offset;
        const std::size_t total = std::size_t(b.u16(dir + 12)) + b.u16(dir + 14);
        const std::size_t fit = (limit - offset - 16) / 8;
        for (std::size_t i = 0; i < std::min({total, fit, kMaxEntries}); ++i)
            out.push_back({b.u32(dir + 16 + 8 * i), b.u32(dir + 20 + 8 * i)});
        return !b.pastEnd;
    };
    const auto isDirectory = [](const Entry& e) { return (e.target & 0x80000000u) != 0; };
    const auto directoryOf = [](const Entry& e) { return e.target & 0x7FFFFFFFu; };

    std::vector<Entry> entries;
    if (!entriesAt(0, entries))
        return Found::Damaged;
    const auto type = std::find_if(entries.begin(), entries.end(),
                                   [](const Entry& e) { return e.name == kResourceVersion; });
    if (type == entries.end())
        return Found::No;
    if (!isDirectory(*type) || directoryOf(*type) == 0)
        return Found::Damaged;
    // The names (a version resource has one, ID 1): the first that leads to a language.
    std::vector<Entry> names;
    if (!entriesAt(directoryOf(*type), names) || names.empty())
        return Found::Damaged;
    const Entry name = names.front();
    if (!isDirectory(name) || directoryOf(name) == 0 || directoryOf(name) == directoryOf(*type))
        return Found::Damaged;
    std::vector<Entry> languages;
    if (!entriesAt(directoryOf(name), languages) || languages.empty())
        return Found::Damaged;
    // Japanese, then US English, then the first.
    const Entry* language = &languages.front();
    for (const std::uint32_t want : {0x0409u, 0x0411u})
        for (const Entry& e : languages)
            if (e.name == want)
                language = &e;
    if (isDirectory(*language))
        return Found::Damaged;
    // IMAGE_RESOURCE_DATA_ENTRY: the data's address and size.
    const std::uint32_t entry = language->target;
    if (entry > limit || limit - entry < 16)
        return Found::Damaged;
    const std::uint32_t address = b.u32(base + entry);
    const std::uint32_t size = b.u32(base + entry + 4);
    if (b.pastEnd)
        return Found::Damaged;
    const auto at = offsetOf(layout, address);
    if (!at || size == 0)
        return Found::Damaged;
    data.offset = at->first;
    data.size = std::min({size, at->second, kMaxVersionSize});
    return Found::Yes;
}

// One node of the VS_VERSIONINFO tree: wLength, wValueLength, wType, a key
// ended by a NUL, padding to 4, the value, padding to 4, the children.
// Offsets are from the resource's start, which the tree is aligned to.
struct Node {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // start + wLength, within the parent
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::u16string key;
    std::uint32_t value = 0;     // where the value starts
    std::uint32_t children = 0;  // where the children start
};

class VersionTree {
public:
    VersionTree(Bytes& b, const ResourceData& data) : b_(b), data_(data) { }

    bool damaged = false;

    // The node at offset, within [offset, limit); nothing when there is none.
    std::optional<Node> nodeAt(std::uint32_t offset, std::uint32_t limit)
    {
        if (offset >= limit || limit - offset < 6)
            return std::nullopt;
        Node n;
        n.start = offset;
        const std::uint16_t length = u16(offset);
        if (length < 6) {
            damaged = true;  // a node of no size: nothing after it can be found
            return std::nullopt;
        }
        n.end = std::min(limit, offset + length);
        if (offset + length > limit)
            damaged = true;
        n.valueLength = u16(offset + 2);
        n.type = u16(offset + 4);
        std::uint32_t at = offset + 6;
        while (at + 2 <= n.end) {
            const char16_t c = u16(at);
            at += 2;
            if (c == 0)
                break;
            n.key += c;
        }
        n.value = std::min(align(at), n.end);
        return n;
    }

    // The first node in [offset, limit) and each after it.
    template <class Visit>
    void eachNode(std::uint32_t offset, std::uint32_t limit, Visit&& visit)
    {
        while (offset < limit) {
            std::optional<Node> n = nodeAt(offset, limit);
            if (!n)
                return;
            visit(*n);
            offset = align(n->end);  // n->end > offset: the loop ends
        }
    }

    // A string's text: from the value on, up to the first NUL or the node's end.
    std::u16string text(const Node& n)
    {
        std::u16string s;
        if (n.valueLength == 0)
            return s;
        for (std::uint32_t at = n.value; at + 2 <= n.end; at += 2) {
            const char16_t c = u16(at);
            if (c == 0)
                break;
            s += c;
        }
        return s;
    }

    std::uint16_t u16(std::uint32_t offset) { return b_.u16(data_.offset + offset); }
    std::uint32_t u32(std::uint32_t offset) { return b_.u32(data_.offset + offset); }
    static std::uint32_t align(std::uint32_t offset) { return (offset + 3) & ~3u; }

private:
    Bytes& b_;
    ResourceData data_;
};

bool sameKey(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

void readVersion(Bytes& b, const ResourceData& data, Info& info)
{
    VersionTree tree(b, data);
    const std::optional<Node> root = tree.nodeAt(0, data.size);
    if (!root || !sameKey(root->key, u"VS_VERSION_INFO")) {
        info.version = Info::Version::Damaged;
        return;
    }
    std::uint32_t children = root->value;
    if (root->valueLength >= 52 && root->value + 52 <= root->end) {
        const std::uint32_t v = root->value;
        if (tree.u32(v) == kFixedSignature) {
            FixedInfo f;
            const auto parts = [&](std::uint32_t at, std::array<std::uint16_t, 4>& out) {
                const std::uint32_t ms = tree.u32(at), ls = tree.u32(at + 4);
                out = {std::uint16_t(ms >> 16), std::uint16_t(ms), std::uint16_t(ls >> 16),
                       std::uint16_t(ls)};
            };
            parts(v + 8, f.fileVersion);
            parts(v + 16, f.productVersion);
            f.fileFlags = tree.u32(v + 28) & tree.u32(v + 24);
            f.fileOS = tree.u32(v + 32);
            f.fileType = tree.u32(v + 36);
            info.fixed = f;
        } else {
            tree.damaged = true;
        }
        children = VersionTree::align(v + root->valueLength);
    }
    tree.eachNode(children, root->end, [&](const Node& block) {
        if (!sameKey(block.key, u"StringFileInfo"))
            return;  // VarFileInfo, or something of its own
        // StringFileInfo has no value; some writers say it has one of 0 bytes.
        tree.eachNode(block.value, block.end, [&](const Node& table) {
            StringTable t;
            t.key = table.key;
            tree.eachNode(table.value, table.end,
                          [&](const Node& string) { t.strings.emplace_back(string.key, tree.text(string)); });
            info.tables.push_back(std::move(t));
        });
    });
    info.version = tree.damaged ? Info::Version::Damaged : Info::Version::Read;
}

}  // namespace

ReadResult read(std::string_view bytes)
{
    ReadResult result;
    Bytes b(bytes);
    Layout layout;
    switch (layoutOf(b, layout)) {
    case LayoutStatus::NotExecutable:
        result.status = ReadResult::Status::NotExecutable;
        return result;
    case LayoutStatus::Truncated:
        result.status = ReadResult::Status::Truncated;
        return result;
    case LayoutStatus::Ok:
        break;
    }
    result.info.header = layout.header;
    result.info.header.reproducible = hasReproEntry(b, layout);
    b.pastEnd = false;  // a debug directory out of the file is no matter here

    ResourceData data;
    switch (findVersion(b, layout, data)) {
    case Found::No:
        result.info.version = Info::Version::Missing;
        break;
    case Found::Damaged:
        result.info.version = Info::Version::Damaged;
        break;
    case Found::Yes:
        if (!b.has(data.offset, data.size))
            break;  // the data lies past the end: the file is cut short
        readVersion(b, data, result.info);
        break;
    }
    result.status = b.pastEnd ? ReadResult::Status::Truncated : ReadResult::Status::Ok;
    if (b.pastEnd) {
        result.info.fixed.reset();
        result.info.tables.clear();
        result.info.version = Info::Version::Damaged;
    }
    return result;
}

std::optional<std::uint64_t> bytesNeeded(std::string_view bytes)
{
    Bytes b(bytes);
    Layout layout;
    if (layoutOf(b, layout) != LayoutStatus::Ok)
        return std::nullopt;
    std::uint64_t end = layout.headersEnd;
    for (const Section& s : layout.sections)
        end = std::max(end, std::uint64_t(s.rawOffset) + s.rawSize);
    return end;
}

std::vector<std::size_t> tableOrder(const Info& info)
{
    std::vector<std::size_t> order;
    for (const std::u16string_view key : {u"041104B0", u"041103A4", u"040904B0", u"040904E4"})
        for (std::size_t i = 0; i < info.tables.size(); ++i)
            if (sameKey(info.tables[i].key, key) && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
    for (std::size_t i = 0; i < info.tables.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    return order;
}

std::optional<std::u16string> stringValue(const Info& info, std::u16string_view name)
{
    for (const std::size_t t : tableOrder(info))
        for (const auto& [key, value] : info.tables[t].strings)
            if (sameKey(key, name) && value.find_first_not_of(u" \t\u3000") != value.npos)
                return value;
    return std::nullopt;
}

}  // namespace exeinfo
