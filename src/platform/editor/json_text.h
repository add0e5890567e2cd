#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillway::Platform {

// A JSON file's own text, edited in place: a value is changed by replacing the bytes of its span,
// a member or element is added after its last neighbour with the whitespace that neighbour has,
// and removed with its separator. Everything not edited stays byte for byte, whatever the file's
// layout, so that a saved edit shows in a diff as exactly what changed.
//
// The text is valid JSON at every step (the constructor refuses other text); a path is a list of
// member names and array indices ("3"), so that keys holding '/' (an override's child path) need
// no escaping.
class JsonText {
public:
    using Path = std::vector<std::string>;

    // Nullopt with the parser's reason when `text` is not one JSON value.
    static std::optional<JsonText> Parse(std::string text, std::string* error = nullptr);

    const std::string& Text() const { return text_; }
    bool Has(const Path& path) const { return Find(path).has_value(); }
    // The value at `path`, parsed; nullopt when there is none.
    std::optional<nlohmann::json> Get(const Path& path) const;
    // The value's own bytes (for copying an entry as it is written).
    std::optional<std::string> RawText(const Path& path) const;

    // Writes `value` at `path`: the old value's span is replaced, or the member is added to its
    // object, creating the missing objects on the way. False (and nothing changed) when a step of
    // the path is an array index that does not exist or goes through a value that is no container.
    bool Set(const Path& path, const nlohmann::json& value);
    // Removes the member or element at `path`; false when there is none.
    bool Remove(const Path& path);
    // Adds an element, given as JSON text, at the end of the array at `path`.
    bool AppendRaw(const Path& path, const std::string& valueText);

    // One-line JSON in the layout the content files use: ", " and ": " between items, and whole
    // numbers held as floating point written without a fraction.
    static std::string Format(const nlohmann::json& value);

private:
    explicit JsonText(std::string text) : text_(std::move(text)) {}
    struct Span {
        size_t begin = 0, end = 0;
    };
    // One member or element of a container: where it starts (its key for a member) and its value.
    struct Item {
        std::string key;
        size_t start = 0, keyEnd = 0;
        Span value;
    };
    struct Container {
        bool object = false;
        size_t open = 0, close = 0;  // the brackets
        std::vector<Item> items;
    };
    std::optional<Span> Find(const Path& path) const;
    std::optional<Container> Read(size_t at) const;
    size_t SkipWhitespace(size_t at) const;
    size_t SkipValue(size_t at) const;
    // The whitespace a new item is written after: what precedes the last item, from its line on.
    std::string ItemIndent(const Container& c) const;
    void Insert(const Container& c, const std::string& itemText);

    std::string text_;
};

}  // namespace Quillway::Platform
