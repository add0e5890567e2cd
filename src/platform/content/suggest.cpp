/*
 * Finds the candidate nearest to an unknown word by running those of similar length through a
 * case-insensitive edit distance, and words the winner as a message tail.
 */
#include "platform/content/suggest.h"

#include <algorithm>
#include <cctype>

namespace Quillway::Platform {

namespace {

size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Until overwritten, row[j] belongs to the previous row, and diagonal holds that row's
            // value one column left, so a single row is enough.
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& candidates) {
    // Long words run through the edit table only against names of a similar length.
    if (word.size() > 256) return "";
    std::string_view best;
    size_t bestDistance = 0;
    // Short words may differ by two edits, a 12-letter word by 4. The distance is never below the
    // length difference, so the length test skips no candidate within the limit.
    const size_t limit = std::max<size_t>(2, word.size() / 3);
    for (std::string_view c : candidates) {
        if (c == word || (c.size() > word.size() + limit) || (word.size() > c.size() + limit)) continue;
        size_t d = EditDistance(word, c);
        if (d <= limit && (best.empty() || d < bestDistance)) {
            best = c;
            bestDistance = d;
        }
    }
    return best.empty() ? "" : "; did you mean \"" + std::string(best) + "\"?";
}

}  // namespace Quillway::Platform
