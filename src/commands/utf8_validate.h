// Whole-text UTF-8 validation, vectorised where the processor allows.
#pragma once

#include <string_view>

namespace quorvel::commands {

// Well-formed UTF-8 throughout: no overlong forms, surrogates, values above U+10FFFF or
// truncated sequences.
bool is_well_formed_utf8_text(std::string_view text);

// The same check one sequence at a time; the reference for the vectorised form.
bool is_well_formed_utf8_scalar(std::string_view text);

}  // namespace quorvel::commands
