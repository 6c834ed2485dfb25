// The exit codes of bunzora-cli, one for each way a command can end, so a
// release script can tell them apart. The manual page and cli/README.md list
// them for users; every exit of the program is one of these.
#pragma once

namespace cli {

enum Exit : int {
    Ok = 0,
    CheckFailed = 1,  // check: the file is not a readme in Compose's shape
    Usage = 2,        // unknown command or option, a missing value or file
    CannotOpen = 3,   // an input file cannot be opened or read (the same in every command)
    NotUtf8 = 4,      // an input text or argument is not UTF-8
    BadJson = 5,      // --fields-json is not an object of strings with known keys
    BadValue = 6,     // a value cannot be written: line break in a field, no Shift-JIS code, NUL, an escape
    CannotWrite = 7,  // the output file or standard output cannot be written
    TooLarge = 8,     // an input is larger than the most bunzora-cli reads
    OutOfMemory = 9,  // the system gave no memory, or another failure no other code names
    NoLine = 10,      // read: no line left once trailing empty lines are dropped
    NotSigned = 11,   // read: the last non-empty line is not the signature line
    TooShort = 12,    // read: the positional read ran out of lines
    NotExecutable = 13,  // exe-info, --from-exe: not a Windows executable, or one cut short
};

}  // namespace cli
