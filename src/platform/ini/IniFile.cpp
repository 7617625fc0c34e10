/*
 * Keeps an INI file as a list of lines, each with its exact text and, for section headers and key
 * lines, its parsed name and value, so a save writes comments, blank lines and unrecognised lines
 * back unchanged. Every public read or write first calls Refresh, which rereads the file and
 * reparses it only when its bytes differ from those last parsed or saved. Writes edit lines_
 * through Put, and then Save encodes the lines in the encoding the file was read in and replaces
 * the file. Section and key names are matched by SameText.
 */
#include "platform/ini/IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/arquivo/Gravacao.h"
#include "platform/text/Encoding.h"

namespace talvex::ini {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Lower case of one UTF-8 character at s[i]; advances i. Accented capitals (U+00C0..U+00DE but
// the multiplication sign) fold to their small letters, as in the original's comparison.
std::uint32_t FoldNext(std::string_view s, std::size_t& i) {
    // ASCII capitals fold by adding 0x20, so 'K' and 'k' both give 0x6B.
    const auto b0 = static_cast<std::uint8_t>(s[i++]);
    if (b0 < 0x80) return (b0 >= 'A' && b0 <= 'Z') ? b0 + 0x20u : b0;
    if (b0 == 0xC3 && i < s.size()) {
        const auto b1 = static_cast<std::uint8_t>(s[i]);
        if (b1 >= 0x80 && b1 <= 0xBF) {
            ++i;
            const bool capital = b1 <= 0x9E && b1 != 0x97;
            // "É" (C3 89) and "é" (C3 A9) both fold to 0xC3A9. Capitals are the range 0x80..0x9E
            // except 0x97, the multiplication sign.
            return 0xC300u + (capital ? b1 + 0x20u : b1);
        }
    }
    // Adding 0x100 keeps any other byte from matching an ASCII character or a folded two-byte
    // pair.
    return 0x100u + b0;  // any other byte compares as itself
}

std::string LineOf(std::string_view key, std::string_view value) {
    std::string text;
    text.reserve(key.size() + value.size() + 1);
    text.append(key).append("=");
    // Line breaks in a value become blanks, so a value can never start a new line or key in the
    // file.
    for (char c : value) text += (c == '\r' || c == '\n') ? ' ' : c;
    return text;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (FoldNext(a, i) != FoldNext(b, j)) return false;
    // Both strings must be used up; a name that is only a prefix of the other does not match.
    return i == a.size() && j == b.size();
}

IniFile::IniFile(fs::path fileName) : fileName_(std::move(fileName)) {}

// Reads the whole file each time (a couple of kilobytes): a change by another object or process
// is always seen, which a check of the modification time cannot promise at its granularity.
void IniFile::Refresh() const {
    const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file reads as empty and will be created in Windows-1252 by the first save.
    if (fd < 0) {
        if (errno != ENOENT) throw IniFileError("Não foi possível ler o arquivo " + fileName_.string() + ": " + ErrnoText());
        lines_.clear();
        bytes_.clear();
        encoding_ = text::Encoding::Cp1252;
        return;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = ErrnoText();
            ::close(fd);
            throw IniFileError("Não foi possível ler o arquivo " + fileName_.string() + ": " + why);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Identical bytes keep the parsed lines. An empty file has no lines, so it is reparsed each
    // time, which is cheap.
    if (bytes == bytes_ && !lines_.empty()) return;
    text::DecodedText decoded;
    try {
        decoded = text::DecodeText(bytes);
    } catch (const text::EncodingError& e) {
        // Nothing is taken from it, and nothing is written over it.
        lines_.clear();
        bytes_.clear();
        throw IniFileError("O arquivo " + fileName_.string() + " não pode ser lido como configurações: " + e.what());
    }
    bytes_ = std::move(bytes);
    encoding_ = decoded.encoding;
    Parse(decoded.text);
}

void IniFile::Parse(const std::string& text) const {

    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + start, end - start);
        // CRLF and LF files both parse; the '\r' is not kept in the text.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        start = end + 1;

        Line line;
        line.text = raw;
        const auto body = Trim(raw);
        if (!body.empty() && body.front() == '[') {
            const auto close = body.find(']');
            line.kind = Line::Kind::Section;
            // A header with no ']' takes the rest of the line as its name.
            line.name = Trim(body.substr(1, close == std::string_view::npos ? close : close - 1));
        } else if (!body.empty() && body.front() != ';') {
            const auto eq = body.find('=');
            // Comment lines starting with ';', lines without '=', and lines whose name is blank
            // are kept only as text and are written back unchanged.
            if (eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
                line.kind = Line::Kind::Key;
                line.name = Trim(body.substr(0, eq));
                line.value = Trim(body.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
}

void IniFile::Save() {
    std::string text;
    // Every line, the last included, is written with CRLF.
    for (const Line& line : lines_) text.append(line.text).append("\r\n");
    const std::string bytes = text::EncodeText(text, encoding_);
    try {
        // The file may hold passwords: it keeps the mode its owner gave it, 0600 when new.
        arquivo::GravaSubstituindo(fileName_, bytes, 0600, true);
    } catch (const arquivo::ErroGravacao& e) {
        // After a failed save lines_ holds an edit that never reached the disk. Clearing bytes_
        // makes the next Refresh reparse the file instead of keeping that edit.
        lines_.clear();
        bytes_.clear();
        throw IniFileError(e.what());
    }
    // Recording the saved bytes lets the next Refresh keep the lines just written instead of
    // reparsing them.
    bytes_ = bytes;
}

std::size_t IniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Section && SameText(lines_[i].name, section)) return i;
    // With duplicate sections, the first one is used.
    return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
    return i;
}

std::size_t IniFile::FindKey(std::size_t header, std::string_view key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Key && SameText(lines_[i].name, key)) return i;
    return npos;
}

bool IniFile::SectionExists(std::string_view section) const {
    Refresh();
    return FindSection(section) != npos;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    Refresh();
    const auto header = FindSection(section);
    return header != npos && FindKey(header, key) != npos;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    Refresh();
    const auto header = FindSection(section);
    if (header == npos) return std::string(defaultValue);
    const auto at = FindKey(header, key);
    return at == npos ? std::string(defaultValue) : lines_[at].value;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Refresh();
    Put(section, key, value);
    // Put alone changes only memory; Save makes the change visible to the next Refresh.
    Save();
}

void IniFile::WriteStrings(std::string_view section, std::initializer_list<KeyValue> values) {
    Refresh();
    for (const KeyValue& kv : values) Put(section, kv.key, kv.value);
    // All the values go in with one Save, so the file is replaced once.
    Save();
}

void IniFile::Put(std::string_view section, std::string_view key, std::string_view value) {
    Line line;
    line.kind = Line::Kind::Key;
    line.name = Trim(key);
    line.text = LineOf(line.name, value);
    // The value is the trimmed text after "name=", the same as Parse would give for this line.
    line.value = Trim(std::string_view(line.text).substr(line.name.size() + 1));

    const auto header = FindSection(section);
    if (header == npos) {
        // A new section goes at the end of the file, after a blank line unless the file already
        // ends with one.
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{});
        Line head;
        head.kind = Line::Kind::Section;
        head.name = Trim(section);
        head.text = "[" + head.name + "]";
        lines_.push_back(std::move(head));
        lines_.push_back(std::move(line));
    } else if (const auto at = FindKey(header, key); at != npos) {
        // Rewriting an existing key keeps its position and the case of its name.
        line.name = lines_[at].name;  // the file's spelling stays
        line.text = LineOf(line.name, value);
        lines_[at] = std::move(line);
    } else {
        // A new key goes after the section's last key line, or right after the header if there is
        // none, so comments and blank lines at the end of the section stay after it.
        std::size_t after = header;
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines_[i].kind == Line::Kind::Key) after = i;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
    }
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    const auto header = FindSection(section);
    if (header == npos) return;
    const auto at = FindKey(header, key);
    // Nothing is saved when there is nothing to delete, so the file is left untouched.
    if (at == npos) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    Save();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    Refresh();
    std::vector<std::string> keys;
    const auto header = FindSection(section);
    if (header == npos) return keys;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Key) keys.push_back(lines_[i].name);
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
    Refresh();
    std::vector<std::string> names;
    for (const Line& line : lines_)
        if (line.kind == Line::Kind::Section) names.push_back(line.name);
    return names;
}

}  // namespace talvex::ini
