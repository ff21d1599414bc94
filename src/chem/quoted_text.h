#pragma once
// Texts from files quoted in messages: a record's name line, a component of an equation.

#include <string>

namespace kelsor {

/// Text in double quotes with every control character (bytes 0..31 and 127) written as "\xNN"
/// in hexadecimal, so that a binary file's bytes cannot reach the terminal: "abc" gives
/// "\"abc\"", "a<ESC>[2J" gives "\"a\\x1B[2J\"". Other bytes stay as they are.
std::string QuotedForMessage(const std::string& text);

/// The same escaping without the quotes.
std::string EscapedForMessage(const std::string& text);

}  // namespace kelsor
