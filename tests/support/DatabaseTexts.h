// The bytes of the two database files as the tests write them: CR LF lines, the main database's marker
// line, the custom database's three header lines.
#pragma once

#include <string>
#include <vector>

namespace tarvelin::testing {

// Lines joined with CR LF, each ended by one, as the program's files are written.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A main database file: a first line, the marker line and these record lines.
inline std::string MainDatabaseText(const std::vector<std::string>& records,
                                    const std::string& firstLine = "test database") {
    std::vector<std::string> lines = {firstLine, "- Sprite following Variables"};
    lines.insert(lines.end(), records.begin(), records.end());
    return CrLfLines(lines);
}

// A custom database file: the three header lines and these record lines.
inline std::string CustomDatabaseText(const std::vector<std::string>& records) {
    std::vector<std::string> lines = {"# TARVELW Custom DataBase INI", "", "[db]"};
    lines.insert(lines.end(), records.begin(), records.end());
    return CrLfLines(lines);
}

}  // namespace tarvelin::testing
