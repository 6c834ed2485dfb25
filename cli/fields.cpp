#include "cli/fields.h"

#include "cli/messages.h"
#include "cli/text.h"
#include "core/document.h"
#include "sjis/sjis.h"

#include <nlohmann/json.hpp>

namespace cli {

void appendJsonString(std::string& out, std::u16string_view text)
{
    static const char* const hex = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    auto flush = [&](std::size_t to) {
        if (to > plainFrom)
            out += toUtf8(text.substr(plainFrom, to - plainFrom));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool escape =
            c < 0x20 || c == '"' || c == '\\' || c == 0x7F || c == 0x2028 || c == 0x2029 || sjis::isEscape(c);
        if (!escape)
            continue;
        flush(i);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
    flush(text.size());
    out += '"';
}

namespace {

std::string keyList()
{
    std::string s;
    for (std::string_view k : core::kFieldKeys) {
        s += k;
        s += ", ";
    }
    s.resize(s.size() - 2);
    s += " and ";
    s += kExplanationKey;
    return s;
}

// Takes the members of one object of strings as the parser meets them,
// without building a tree: anything else stops the parse at once, so a
// deeply nested or huge document costs no memory.
class FieldsReader : public nlohmann::json_sax<nlohmann::json> {
public:
    Values values;
    std::string refusal;  // why the document was refused, when it was not malformed
    std::string parseError;
    std::size_t parseErrorAt = 0;

    bool null() override { return notString(); }
    bool boolean(bool) override { return notString(); }
    bool number_integer(number_integer_t) override { return notString(); }
    bool number_unsigned(number_unsigned_t) override { return notString(); }
    bool number_float(number_float_t, const string_t&) override { return notString(); }
    bool binary(binary_t&) override { return notString(); }
    bool start_array(std::size_t) override { return notString(); }
    bool end_array() override { return false; }
    bool start_object(std::size_t) override
    {
        if (depth_++ == 0)
            return true;
        return notString();
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool key(string_t& key) override
    {
        slot_ = nullptr;
        key_ = key;
        for (std::size_t i = 0; i < core::kFieldKeys.size(); ++i)
            if (key == core::kFieldKeys[i])
                slot_ = &values.fields[i];
        if (key == kExplanationKey)
            slot_ = &values.explanation;
        if (!slot_)
            refusal = "unknown key \"" + core::displayName(key) + "\" (the keys are " + keyList() + ")";
        return slot_ != nullptr;
    }
    bool string(string_t& value) override
    {
        if (depth_ == 0)
            return notString();
        // The parser has checked the UTF-8 already.
        std::u16string text;
        appendUtf16(value, text);
        *slot_ = std::move(text);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 10:
        // syntax error ..." : the place is said again from position, in
        // characters, so the reason is what comes after it.
        std::string what = e.what();
        if (const std::size_t at = what.find(": "); at != std::string::npos)
            what = what.substr(at + 2);
        // The parser quotes the bytes it last read, which can end inside a
        // character: shown as \xNN, the message stays UTF-8.
        parseError = core::displayName(what);
        parseErrorAt = position;
        return false;
    }

private:
    bool notString()
    {
        refusal = depth_ == 0 ? "the JSON is not an object"
                              : "the value of \"" + core::displayName(key_) + "\" is not a string";
        return false;
    }

    int depth_ = 0;
    std::string key_;
    std::optional<std::u16string>* slot_ = nullptr;
};

}  // namespace

Values parseFieldsJson(std::string_view bytes, std::string_view name)
{
    // Checked as UTF-8 first, so a bad byte is reported where it is (the JSON
    // parser would only call the document malformed).
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (const auto bad = checkUtf8(bytes))
        throw Failure{NotUtf8, about(name, notUtf8(bytes, *bad))};
    FieldsReader reader;
    const bool ok =
        nlohmann::json::sax_parse(bytes, &reader, nlohmann::json::input_format_t::json, true, false);
    if (!reader.refusal.empty())
        throw Failure{BadJson, about(name, reader.refusal)};
    if (!ok || !reader.parseError.empty()) {
        const std::size_t at = reader.parseErrorAt > 0 ? reader.parseErrorAt - 1 : 0;
        throw Failure{BadJson, about(name, "not JSON: " + placeOf(bytes, at) + ": " + reader.parseError)};
    }
    return std::move(reader.values);
}

std::string fieldsJson(const std::array<std::u16string, readme::kFieldCount>& fields,
                       std::u16string_view explanation)
{
    std::string out = "{\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += "  \"";
        out += core::kFieldKeys[i];
        out += "\": ";
        appendJsonString(out, fields[i]);
        out += ",\n";
    }
    out += "  \"";
    out += kExplanationKey;
    out += "\": ";
    appendJsonString(out, explanation);
    out += "\n}\n";
    return out;
}

}  // namespace cli
