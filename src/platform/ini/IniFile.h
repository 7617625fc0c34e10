#pragma once
// The settings file: "[Section]" lines and "Key=Value" lines, as the original platform's
// settings-file class keeps them.
//
// - Sections and keys are found without regard to case (ASCII and the accented Latin letters).
// - Blanks and tabs around a key and around a value are dropped on reading; the value's inner text
//   is kept as written. Quotes are not removed.
// - Every write goes to disk at once: the whole file is rewritten through a temporary file made
//   safely in the same folder and renamed over it, so a crash never leaves half a file. The file
//   keeps its mode; a missing file is created by the first write, readable by its owner only (it
//   may hold passwords); its folder must exist.
// - A new key goes after the last key line of its section (before the blank lines and comments
//   that lead to the next section); a new section goes at the end of the file, after a blank line
//   when the file is not empty. An existing key keeps its place and its spelling; only its value
//   changes. Lines that are not sections or keys (blank lines, ";" comments, text without "=")
//   are kept as they are.
// - On disk: CRLF line ends, in the file's own encoding (text/Encoding: Windows-1252, or UTF-8 or
//   UTF-16 as another editor saved it, its byte-order mark kept), Windows-1252 for a new file; in the
//   program: UTF-8. A line break inside a written value would split the line, so it is written as a
//   blank. A file that is no text in any of them throws IniFileError naming it, and is never written.
// - Every read and write starts from the file as it is on disk, as with the original: another
//   object or process may have written it in between.
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Encoding.h"

namespace talvex::ini {

class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // Reads nothing yet: a missing file is an empty one; a file that exists but cannot be read (a
    // folder in its place, no permission) makes each read and write throw IniFileError, so its
    // caller decides what the settings are then.
    explicit IniFile(std::filesystem::path fileName);

    const std::filesystem::path& FileName() const { return fileName_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The value of an existing key (an empty value included); otherwise the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // IniFileError when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    struct KeyValue {
        std::string_view key;
        std::string_view value;
    };
    // Several keys of one section in one rewrite, in the order given: all of them reach the
    // disk or none does. IniFileError when the file cannot be written.
    void WriteStrings(std::string_view section, std::initializer_list<KeyValue> values);
    void DeleteKey(std::string_view section, std::string_view key);

    // Key names of a section, in file order, spelled as in the file.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        Kind kind = Kind::Other;
        std::string text;   // as read, without the line end
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };
    void Refresh() const;
    void Parse(const std::string& text) const;
    // A failed save drops what was changed in memory: the next use reads the disk again.
    void Save();
    void Put(std::string_view section, std::string_view key, std::string_view value);
    // Index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index of the key's line inside the section that starts at header, or npos.
    std::size_t FindKey(std::size_t header, std::string_view key) const;
    std::size_t SectionEnd(std::size_t header) const;

    std::filesystem::path fileName_;
    mutable std::vector<Line> lines_;
    mutable std::string bytes_;  // the file as last read or written
    mutable text::Encoding encoding_ = text::Encoding::Cp1252;  // how it is written back
};

// Comparison without regard to case, as the settings file finds names.
bool SameText(std::string_view a, std::string_view b);

}  // namespace talvex::ini
