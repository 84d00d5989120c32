// What ORVUMAN's command line may ask about the program itself: "--help" (or "-h") and
// "--version", each as the one parameter. Everything else is the colour scheme request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvuman {

// The name and version, the first line "orvuman --version" prints (the copyright and the
// licence follow).
inline constexpr std::string_view PROGRAM_VERSION = "ORVUMAN 1.00";

enum class ProgramOption { None, Help, Version };

ProgramOption program_option(const std::vector<std::string_view>& parameters);

// The text an option prints on standard output, lines ended with a line feed.
std::string program_option_text(ProgramOption option);

}  // namespace orvuman
