/*
 * Keeps the user's ODBC data-source file as a list of raw lines, so every line a write does not
 * touch keeps its bytes, its CR and its place. Each public call loads the file afresh through
 * IniText::load. Readers search the lines with findSection and findKey. Writers change the one
 * line they need, or add a key or a section when it is missing, and then pass the whole list to
 * save. Save writes a temporary file beside the target and renames it over the target. Names
 * compare by ASCII case only, and the first matching section or key wins.
 */
#include "platform/odbcini/OdbcDataSources.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/text/Utf.h"

namespace talvex::odbcini {

namespace fs = std::filesystem;

namespace {

// Drops only blanks and tabs; text made only of them gives an empty view, so " \t" becomes "".
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Folds only A to Z, so "Driver" matches "DRIVER" but accented letters must match exactly; texts
// of different length never match.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The file as its lines, each kept exactly (a '\r' of a CRLF file stays on its line).
struct IniText {
    std::vector<std::string> lines;
    // False when the last line has no '\n', so text() rebuilds the file without adding one.
    bool endsWithNewline = true;
    // Written back as it was read; UTF-8, as unixODBC's own tools write it, for a new file or one in ASCII.
    talvex::text::Encoding encoding = talvex::text::Encoding::Utf8;

    // A missing file, or one whose existence cannot be checked, gives an empty IniText; a file
    // that exists but cannot be opened throws DataSourceFileError with the errno text.
    static IniText load(const fs::path& path) {
        IniText t;
        std::error_code ec;
        if (!fs::exists(path, ec)) return t;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw DataSourceFileError("Não foi possível ler o arquivo de fontes de dados " + path.string() + ": " +
                                      std::strerror(errno));
        }
        // Read in binary, so CRs and any byte-order mark reach DecodeText unchanged.
        std::ostringstream all;
        all << in.rdbuf();
        talvex::text::DecodedText decoded;
        try {
            decoded = talvex::text::DecodeText(all.str());
        } catch (const talvex::text::EncodingError& e) {
            throw DataSourceFileError("O arquivo de fontes de dados " + path.string() +
                                      " não pode ser lido como configurações: " + e.what());
        }
        // unixODBC reads the file as it is on disk: a form it does not read is refused here too.
        if (decoded.encoding == talvex::text::Encoding::Utf16LeBom || decoded.encoding == talvex::text::Encoding::Utf16BeBom)
            throw DataSourceFileError("O arquivo de fontes de dados " + path.string() +
                                      " não pode ser lido como configurações: está em UTF-16, que o unixODBC não lê; "
                                      "grave-o em UTF-8 ou Windows-1252");
        // Text decoded as Windows-1252 whose bytes are also valid UTF-8 keeps the UTF-8 default,
        // so non-ASCII values are later written as UTF-8; any other decoded encoding is written
        // back as it was read.
        if (decoded.encoding != talvex::text::Encoding::Cp1252 || !talvex::text::IsValidUtf8(all.str()))
            t.encoding = decoded.encoding;
        const std::string& text = decoded.text;
        std::size_t pos = 0;
        // Splits on '\n' only: "a\r\nb" gives the lines "a\r" and "b" with endsWithNewline false,
        // and an empty text gives no lines at all.
        while (pos < text.size()) {
            const auto nl = text.find('\n', pos);
            if (nl == std::string::npos) {
                t.lines.push_back(text.substr(pos));
                t.endsWithNewline = false;
                break;
            }
            t.lines.push_back(text.substr(pos, nl - pos));
            pos = nl + 1;
        }
        return t;
    }

    // Joins the lines with '\n' and adds a last one only when endsWithNewline is set: {"a\r","b"}
    // with it set gives "a\r\nb\n".
    std::string text() const {
        std::string s;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            s += lines[i];
            if (i + 1 < lines.size() || endsWithNewline) s += '\n';
        }
        return s;
    }

    static std::string_view content(std::string_view line) {
        // A CRLF line loses its CR before trimming, so both line-end styles parse alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return trim(line);
    }

    // A header starts with '[' and has a later ']'; text after the last ']' is ignored, so "[
    // Sales ] ;x" names "Sales", and "[]" gives an empty name.
    static std::optional<std::string_view> sectionName(std::string_view line) {
        const auto c = content(line);
        if (c.size() < 2 || c.front() != '[') return std::nullopt;
        const auto close = c.rfind(']');
        if (close == std::string_view::npos || close == 0) return std::nullopt;
        return trim(c.substr(1, close - 1));
    }

    // Only a leading '#' or ';' marks a comment, so a ';' after a value stays part of that value.
    static bool isComment(std::string_view c) { return !c.empty() && (c.front() == '#' || c.front() == ';'); }

    // The first section of that name: index of its header and one past its last line.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view alias) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto name = sectionName(lines[i]);
            if (!name || !sameName(*name, alias)) continue;
            // The section runs up to the next header line or the end of the file; a later section
            // with the same name is never reached.
            std::size_t end = i + 1;
            while (end < lines.size() && !sectionName(lines[end])) ++end;
            return std::pair{i, end};
        }
        return std::nullopt;
    }

    std::optional<std::size_t> findKey(std::pair<std::size_t, std::size_t> section, std::string_view key) const {
        // Searches only the section's own lines. Lines without '=' are passed over, and the key is
        // the trimmed text before the first '='.
        for (std::size_t i = section.first + 1; i < section.second; ++i) {
            const auto c = content(lines[i]);
            if (c.empty() || isComment(c)) continue;
            const auto eq = c.find('=');
            if (eq != std::string_view::npos && sameName(trim(c.substr(0, eq)), key)) return i;
        }
        return std::nullopt;
    }

    static std::string valueOf(std::string_view line) {
        const auto c = content(line);
        // Called only on lines findKey matched, so an '=' is there; the value is all text after
        // the first '=', trimmed, so "Server = db1 " gives "db1".
        return std::string(trim(c.substr(c.find('=') + 1)));
    }

    // Appends a section at the end, a blank line apart from what precedes it.
    std::pair<std::size_t, std::size_t> addSection(std::string_view alias) {
        // Adds the blank separator only when the last line holds text. The returned range is
        // empty: the header's index and one past it.
        if (!lines.empty() && !content(lines.back()).empty()) lines.emplace_back();
        // The file now ends with a line break after the new header.
        endsWithNewline = true;
        lines.push_back("[" + std::string(alias) + "]");
        return {lines.size() - 1, lines.size()};
    }

    void save(const fs::path& path) const {
        fs::path target = path;
        std::error_code ec;
        // A symbolic link is followed, so the rename below replaces the file it points to and the
        // link itself stays.
        if (fs::is_symlink(path, ec)) target = fs::weakly_canonical(path, ec);
        // A failure to create the folder is not reported here; it shows up as the mkstemp error
        // below.
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

        // 0666 is only the base for a new file; an existing file's permission bits, 07777
        // included, are copied onto the replacement.
        mode_t mode = 0666;
        struct stat st {};
        const bool existed = ::stat(target.c_str(), &st) == 0;
        if (existed) mode = st.st_mode & 07777;

        // Builds the message before any cleanup call can change errno.
        const auto fail = [&](const char* what) {
            return DataSourceFileError("Não foi possível gravar o arquivo de fontes de dados " + path.string() + " (" +
                                       what + "): " + std::strerror(errno));
        };
        // Written beside the file and renamed over it, so a reader never sees half a file.
        std::string tmp = target.string() + ".XXXXXX";
        // mkstemp swaps the six X's for a unique name and creates that file. It is created in the
        // target's own folder, so the rename stays on one file system.
        const int fd = ::mkstemp(tmp.data());
        if (fd < 0) throw fail("criar");
        // Encoded in the encoding that load chose.
        const std::string data = talvex::text::EncodeText(text(), encoding);
        std::size_t done = 0;
        // A write may store fewer bytes than asked, so the loop goes on from where it stopped and
        // retries after EINTR. On any other failure only the temporary file is removed, and the
        // target is not touched.
        while (done < data.size()) {
            const auto n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                const auto err = fail("escrever");
                ::close(fd);
                ::unlink(tmp.c_str());
                throw err;
            }
            done += static_cast<std::size_t>(n);
        }
        // The umask can be read only by setting it, so it is set to 0 and put back at once; with
        // umask 022, a new file gets 0644.
        if (existed) {
            ::fchmod(fd, mode);
        } else {
            // A new file gets the permissions the user's umask gives any new file.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, mode & ~mask);
        }
        // Flushed before the rename, so a crash after it cannot leave the file's name on data that
        // is not on disk yet.
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            const auto err = fail("escrever");
            ::unlink(tmp.c_str());
            throw err;
        }
        // rename swaps the file in one step, so a reader sees either the old file or the new one.
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            const auto err = fail("renomear");
            ::unlink(tmp.c_str());
            throw err;
        }
    }
};

// A name must not be empty, must have no blank or tab at either end, and must hold none of '[',
// ']', '=', CR or LF, because each would read back differently; "Driver " or "a=b" throws
// invalid_argument.
void checkName(std::string_view name, const char* what) {
    if (trim(name).empty() || name.find_first_of("[]=\r\n") != std::string_view::npos || trim(name) != name)
        throw std::invalid_argument(std::string("Nome inválido de ") + what + " de fonte de dados: '" +
                                    std::string(name) + "'");
}

}  // namespace

OdbcDataSources::OdbcDataSources() : path_(defaultPath()) {}

OdbcDataSources::OdbcDataSources(fs::path file) : path_(std::move(file)) {}

fs::path OdbcDataSources::defaultPath() {
    // $ODBCINI comes first. After it come $HOME, then the home folder from the password entry,
    // then the current folder: HOME=/h gives /h/.odbc.ini.
    if (const char* ini = std::getenv("ODBCINI"); ini && *ini) return ini;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return fs::path(home ? home : ".") / ".odbc.ini";
}

bool OdbcDataSources::hasSection(std::string_view alias) const {
    // Reads the file on every call; a missing file has no sections.
    return IniText::load(path_).findSection(alias).has_value();
}

std::optional<std::string> OdbcDataSources::readValue(std::string_view alias, std::string_view key) const {
    const auto ini = IniText::load(path_);
    const auto section = ini.findSection(alias);
    // No value when the section or the key is missing; a key with an empty value gives an empty
    // string.
    if (!section) return std::nullopt;
    const auto line = ini.findKey(*section, key);
    if (!line) return std::nullopt;
    return IniText::valueOf(ini.lines[*line]);
}

void OdbcDataSources::writeValue(std::string_view alias, std::string_view key, std::string_view value) {
    // Names and value are checked before the file is read, so bad input never reaches the disk.
    checkName(alias, "seção");
    checkName(key, "chave");
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("Valor de fonte de dados com quebra de linha: chave " + std::string(key));

    auto ini = IniText::load(path_);
    auto section = ini.findSection(alias);
    // A new section has no lines, so the key goes straight after its header in the branch below.
    if (!section) section = ini.addSection(alias);

    if (const auto at = ini.findKey(*section, key)) {
        // Keep the key's spelling and spacing; only the value changes.
        std::string& line = ini.lines[*at];
        const bool cr = !line.empty() && line.back() == '\r';
        // Keeps everything up to the '=' and the blanks after it: "Server = old\r" given "new"
        // becomes "Server = new\r".
        auto valueStart = line.find('=') + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
        line = line.substr(0, valueStart) + std::string(value) + (cr ? "\r" : "");
    } else {
        // After the section's last value, so blank lines and comments before the next section stay there.
        std::size_t insertAt = section->first + 1;
        // insertAt ends one past the last line that holds text and is not a comment, or just after
        // the header when there is none: with the header at 3, "A=1" at 4, a blank at 5 and "; x"
        // at 6, it is 5.
        for (std::size_t i = section->first + 1; i < section->second; ++i) {
            const auto c = IniText::content(ini.lines[i]);
            if (!c.empty() && !IniText::isComment(c)) insertAt = i + 1;
        }
        // The new line copies the header's CR, so a CRLF file keeps CRLF lines; a header added by
        // addSection has none.
        const bool crlf = !ini.lines[section->first].empty() && ini.lines[section->first].back() == '\r';
        // A line inserted at the very end becomes the file's last line, so it gets a final line
        // break.
        if (insertAt == ini.lines.size()) ini.endsWithNewline = true;
        ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         std::string(key) + "=" + std::string(value) + (crlf ? "\r" : ""));
    }
    ini.save(path_);
}

void OdbcDataSources::createSection(std::string_view alias) {
    checkName(alias, "seção");
    auto ini = IniText::load(path_);
    // Saves only when the section is missing, so a second call leaves the file unchanged.
    if (ini.findSection(alias)) return;
    ini.addSection(alias);
    ini.save(path_);
}

bool OdbcDataSources::servedByEmbeddedEngine(std::string_view alias) const {
    const auto driver = readValue(alias, "Driver");
    // A missing section, a missing Driver key or an empty Driver value all count as the embedded
    // engine; otherwise Driver is compared to kEmbeddedDriver by ASCII case.
    return !driver || driver->empty() || sameName(*driver, kEmbeddedDriver);
}

}  // namespace talvex::odbcini
