#!/usr/bin/env python3
"""Writes the hand-made seed inputs of each fuzz target into corpus/<target>/.

Run it again after changing it; inputs that the fuzzers found are kept beside
these under their own names (crash-*, or libFuzzer's hash names when merged).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIG = "※このReadmeはBunzoraで作成されています。".encode("cp932")
SEP = b"-" * 64
LABELS = [s.encode("cp932") for s in [
    "【ソ フト 名】", "【バージョン】", "【著作権　者】", "【用　　　途】", "【動作　環境】",
    "【最終更新日】", "【解凍　方法】", "【種　　　別】", "【開発　環境】"]]
VALUES = [b"Tool", b"1.10", "山田 太郎".encode("cp932"), "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ".encode("cp932"),
          b"Windows 95/98", b"2001/04/01", b"LHA", "フリー".encode("cp932"), b"C++Builder 5"]
RS = b"\x1e"


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def compose(values, explanation):
    out = b""
    for label, value in zip(LABELS, values):
        if value:
            out += label + value + b"\r\n"
    return out + SEP + b"\r\n" + explanation


# Read: whole files.
full = compose(VALUES, b"abc\r\n\r\n" + SIG)
write("read", "example-i", full)
write("read", "example-ii", compose([b"Tool"] + [b""] * 8, b"\r\n" + SIG + b"\r\n"))
write("read", "example-iii", compose([b""] * 9, b"abc\r\n\r\n" + SIG + b"\r\n"))
write("read", "lf-only", full.replace(b"\r\n", b"\n"))
write("read", "cr-only", full.replace(b"\r\n", b"\r"))
write("read", "mixed-breaks", full.replace(b"\r\n", b"\n\r", 3) + b"\r\r\n\n")
write("read", "nul-inside", full[:200] + b"\0" + full[200:])
write("read", "empty", b"")
write("read", "breaks-only", b"\r\n\n\r\r\n")
write("read", "not-signed", full + b" ")
write("read", "signed-4-lines", b"a\r\nb\r\nc\r\n" + SIG)
write("read", "signed-10-lines", b"l\r\n" * 9 + SIG)
write("read", "labels-out-of-order", LABELS[3] + b"x\r\n" + LABELS[1] + b"y\r\n" + SEP + b"\r\n" + SIG)
write("read", "utf16", "※このReadme".encode("utf-16"))
write("read", "long-explanation", compose(VALUES, (b"line of text \x82\xa0\r\n" * 300) + b"x\ny\rz\r\n" + SIG))

# Codec: bytes (and the same bytes as UTF-16 code units).
write("codec", "japanese", "漢字かなカナ、ｶﾀｶﾅ。ＡＢＣ①Ⅰ￢∵".encode("cp932"))
write("codec", "duplicates", bytes.fromhex("ED40 EEEF EEF9 FA40 FA4A FA54 FA5B 8790 8791 8792 879A 879B 879C FC4B"))
write("codec", "invalid", bytes(range(0x80, 0x100)) + b"\x81\x0d\x0a\x81\x7f\xfd\xfe\xff\xa0\x80")
write("codec", "breaks", b"a\r\nb\rc\nd\n\re\r\r\n\x00f")
write("codec", "ascii", bytes(range(0, 0x80)))
write("codec", "utf16-escapes", "\uf781@\uf70d\uf70a\r\n\u2028\u2029\u301c\u00a5\ud800x\udc00\U0001f600".encode("utf-16-le", "surrogatepass"))
write("codec", "lead-at-end", b"abc\x81")

# Profile: content, section, key and value split at 0x1E.
def ini(content, section=b"syoki", key=b"cyosaku", value=b"new value"):
    return content + RS + section + RS + key + RS + value

four = b"[syoki]\r\ncyosaku=a\r\nkaitou=b\r\nkaihatu=c\r\n"
write("profile", "replace", ini(four))
write("profile", "no-file", ini(b"", value="山田".encode("cp932")))
write("profile", "new-key", ini(four, key=b"other"))
write("profile", "new-section", ini(b"; comment\r\n[other]\nk=v", section=b"syoki"))
write("profile", "case-and-blanks", ini(b"[ SYOKI ]\r\n  Cyosaku =  'quoted'  \r\n", value=b" blanks "))
write("profile", "quotes", ini(four, value=b"\"in quotes\""))
write("profile", "sjis-bracket", ini("[表]\r\nk=v\r\n".encode("cp932"), section="表".encode("cp932"), key=b"k"))
write("profile", "comments-at-end", ini(b"[syoki]\r\nx=1\r\n\r\n; closing\r\n[next]\r\n", key=b"y"))
write("profile", "bad-value", ini(four, value=b"a\r\nb"))
write("profile", "bad-key", ini(four, key=b"[x"))
write("profile", "long-value", ini(b"[syoki]\r\ncyosaku=" + b"v" * 3000 + b"\r\n", value=b"w" * 2100))
write("profile", "no-final-break", ini(b"[syoki]\r\nkaitou=x", key=b"kaihatu"))
write("profile", "binary", ini(bytes(range(256)) * 2))

# Compose: nine values and the explanation split at 0x1E.
def fields(values, explanation):
    return RS.join(values) + RS + explanation

write("compose", "all-fields", fields(VALUES, b"abc"))
write("compose", "some-empty", fields([b"", b"1.0", b"", b"x", b"", b"", b"LHA", b"", b""], b"abc\r\n"))
write("compose", "no-fields", fields([b""] * 9, b""))
write("compose", "signed", fields(VALUES, b"text\r\n\r\n" + SIG))
write("compose", "signed-then-empty-line", fields(VALUES, SIG + b"\r\n\r\n"))
write("compose", "lone-breaks", fields(VALUES, b"a\nb\rc\r\r\n" + SIG + b"\n"))
write("compose", "separator-in-explanation", fields([b""] * 9, SEP + b"\r\n" + LABELS[0] + b"x\r\n"))
write("compose", "value-like-separator", fields([b"-" * 50] * 9, b"-" * 64))

# Tiled: a first byte 01 asks the read and codec targets to repeat the rest
# into a large input too.
write("read", "tiled-mixed-breaks", b"\x01" + b"x\r\ny\nz\r" + "漢".encode("cp932") + b"\r\n" + SIG + b"\r\n")
write("read", "tiled-signed", b"\x01" + compose(VALUES, b"abc\r\n" + SIG + b"\r\n"))
write("codec", "tiled-mixed", b"\x01" + "a漢ｶ".encode("cp932") + b"\x81\r\nb" + "字".encode("cp932") + b"\n\xa0\x81\x40\x0d")
write("codec", "tiled-kanji", b"\x01" + "漢字かなカナ".encode("cp932") * 3 + b"\xed\x40")

# The safe save: path, the step made to fail (2 bytes, 0xFFFF none), the
# error, flags (bit 0: a backup folder), how often the old and the new piece
# repeat, then old 0x1E new.
def save(path, step, error=0, flags=1, old_times=1, new_times=1, old=b"old readme\r\n", new=b"new readme\r\n"):
    return bytes([path, step >> 8, step & 0xFF, error, flags, old_times, new_times]) + old + RS + new


write("safefile", "new-file", save(0, 0xFFFF))
write("safefile", "over-a-file", save(1, 0xFFFF))
write("safefile", "hard-link", save(2, 0xFFFF))
write("safefile", "symbolic-link", save(3, 0xFFFF))
write("safefile", "dangling-link", save(4, 0xFFFF))
write("safefile", "over-a-file-create-refused", save(1, 0, error=2))
write("safefile", "hard-link-write-fails", save(2, 9, error=0, old_times=40, new_times=63, old=b"o" * 4000, new=b"N" * 4000))
write("safefile", "hard-link-no-room", save(2, 6, error=1, old_times=2, new_times=50, old=b"o" * 3000, new=b"N" * 3000))
write("safefile", "rename-refused-in-place", save(1, 4, error=3, flags=0))


# Drafts: whole files as the program writes them (a FNV-1a 64 checksum of
# everything before the last line), of both versions, and a later version's.
def draft(values, explanation, preview, shown, saved=1765720000, version=1, saved_file=b""):
    out = b"Bunzora draft\nversion %d\nsaved %d\npreview-shown %d\n" % (version, saved, shown)
    if version >= 2:
        out += b"saved-file %d\n" % len(saved_file) + saved_file + b"\n"
    for v in values:
        out += b"field %d\n" % len(v) + v + b"\n"
    out += b"explanation %d\n" % len(explanation) + explanation + b"\n"
    out += b"preview %d\n" % len(preview) + preview + b"\n"
    h = 14695981039346656037
    for b in out:
        h = ((h ^ b) * 1099511628211) % (1 << 64)
    return out + b"check %016x\n" % h

write("draft", "empty", b"")
write("draft", "blank-form", draft([b""] * 9, b"", b"", 0))
write("draft", "full-form", draft(VALUES, b"text\r\n\r\n" + SIG, compose(VALUES, b"text\r\n\r\n" + SIG), 1))
write("draft", "escapes-and-long", draft([b"\x80\xa0\xfd", b"a" * 60] + [b""] * 7, b"\n\r\x00", b"", 0))
write("draft", "later-version", b"Bunzora draft\nversion 3\nsaved 1\n")
write("draft", "v2-saved-file", draft(VALUES, b"text\r\n", b"", 0, version=2, saved_file=b"/home/u/readme.txt"))
write("draft", "v2-field-with-break", draft([b"a\r\nb"] + [b""] * 8, b"", b"", 0, version=2))
