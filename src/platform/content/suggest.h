#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Quillway::Platform {

// The "did you mean" tail of a message about an unknown name: `; did you mean "position"?` for
// the candidate closest to the word (by edits, letter case ignored), or empty when none is close.
std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace Quillway::Platform
