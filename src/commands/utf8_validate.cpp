/*
 * Two routes to one yes-or-no answer: the first asks the text library, the second the byte-level
 * scanner.
 */
#include "commands/utf8_validate.h"

#include "commands/utf8_scan.h"
#include "text/text.h"

namespace quorvel::commands {

bool is_well_formed_utf8_text(std::string_view text) { return text::is_well_formed_utf8(text); }

bool is_well_formed_utf8_scalar(std::string_view text) { return is_well_formed_utf8(text); }

}  // namespace quorvel::commands
