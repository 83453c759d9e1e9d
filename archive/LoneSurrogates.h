#pragma once

#include <string>

// A `\ud83d` escape with no partner (a cut emoji) is valid JSON the parser refuses. Each such escape in the text is
// turned into `\uFFFD`: the same six bytes long, so every position in the text stays that of the file, and shown as
// the replacement character. Only the in-memory text changes; the file keeps its bytes.
void ReplaceLoneSurrogates(std::string& json);
