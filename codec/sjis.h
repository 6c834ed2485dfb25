// Lossless Shift-JIS (code page 932) <-> Unicode at the edges of the controls.
//
// Every valid CP932 code decodes to its character. A byte that does not start
// a valid code decodes to U+F700 | byte and encodes back to that byte, so any
// byte string survives decode -> encode unchanged, except the NEC/IBM duplicate
// codes, which come back as the preferred code. A character that CP932 cannot
// hold encodes to its best fit (U+301C -> 81 60 and the like) or to "?".
//
// reference.cpp states these rules plainly, a character at a time over the
// generated tables (sjis_tablegen.cpp); fast_codec.cpp is the version the
// program runs. The codec tests and the codec fuzz target hold the fast
// version to the reference.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace sjis {

QString decode(std::string_view bytes);
std::string encode(QStringView text);

// The same for the text of a multi-line box, whose line breaks are '\n' while
// the bytes break lines with CR LF: decodeText turns each CR LF into '\n';
// encodeText turns each '\n' (and U+2029, the paragraph separator of a text
// document) into CR LF. A lone CR or LF decodes to U+F70D / U+F70A (no line
// break in the box) and encodes back to its byte; U+2028 and a lone '\r' are
// written as CR LF too.
QString decodeText(std::string_view bytes);
std::string encodeText(QStringView text);

// The text as it will come back after a write: decode(encode(text)), with
// line breaks kept. The controls apply it to what enters them, so what the
// author sees is what will be written.
QString fit(QStringView text);

// True when every character of text is written as itself (fit(text) == text).
bool fitsUnchanged(QStringView text);

// The same functions written to be read rather than to be fast
// (reference.cpp). They give the same answers as those above for every
// input; the program calls those.
namespace reference {
QString decode(std::string_view bytes);
std::string encode(QStringView text);
QString decodeText(std::string_view bytes);
std::string encodeText(QStringView text);
QString fit(QStringView text);
}  // namespace reference

}  // namespace sjis
