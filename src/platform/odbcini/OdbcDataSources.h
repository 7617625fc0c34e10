#pragma once
// The user's ODBC data-source file (unixODBC's odbc.ini) standing in for the registry's
// ODBC.INI key: one section per data source, one "Key=Value" line per value. The file is read and
// written back in its own encoding (UTF-8, with its byte-order mark when it has one, or
// Windows-1252); one in UTF-16, or no text at all, is a DataSourceFileError naming it.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvex::odbcini {

// The Driver value that hands an alias to the embedded engine instead of an ODBC driver.
inline constexpr std::string_view kEmbeddedDriver = "talvex-embedded";

// Reading or writing the data-source file failed; the message names the file.
class DataSourceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OdbcDataSources {
public:
    // The file unixODBC reads for the user: $ODBCINI when set and not empty, else ~/.odbc.ini.
    OdbcDataSources();
    explicit OdbcDataSources(std::filesystem::path file);

    static std::filesystem::path defaultPath();
    const std::filesystem::path& path() const { return path_; }

    // Every call reads the file afresh, so values written by another program are seen.
    // Section and key names compare without regard to case; the first match wins.
    bool hasSection(std::string_view alias) const;
    std::optional<std::string> readValue(std::string_view alias, std::string_view key) const;

    // Sets the value, adding the key, the section or the file when missing, and saves at once.
    // Every other line of the file stays as it was. The value is kept byte for byte (quotes too);
    // it may not hold a line break.
    void writeValue(std::string_view alias, std::string_view key, std::string_view value);

    // Adds an empty section when missing and saves.
    void createSection(std::string_view alias);

    // True when the alias has no Driver value (or no section at all) or its Driver is the
    // embedded engine.
    bool servedByEmbeddedEngine(std::string_view alias) const;

private:
    std::filesystem::path path_;
};

}  // namespace talvex::odbcini
