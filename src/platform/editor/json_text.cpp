#include "platform/editor/json_text.h"

#include <charconv>
#include <cmath>

using nlohmann::json;

namespace Quillway::Platform {

std::optional<JsonText> JsonText::Parse(std::string text, std::string* error) {
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    return JsonText(std::move(text));
}

size_t JsonText::SkipWhitespace(size_t at) const {
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r')) ++at;
    return at;
}

size_t JsonText::SkipValue(size_t at) const {
    if (at >= text_.size()) return at;
    char c = text_[at];
    if (c == '"') {
        for (size_t i = at + 1; i < text_.size(); ++i) {
            if (text_[i] == '\\')
                ++i;
            else if (text_[i] == '"')
                return i + 1;
        }
        return text_.size();
    }
    if (c == '{' || c == '[') {
        int depth = 0;
        bool inString = false;
        for (size_t i = at; i < text_.size(); ++i) {
            char d = text_[i];
            if (inString) {
                if (d == '\\')
                    ++i;
                else if (d == '"')
                    inString = false;
            } else if (d == '"') {
                inString = true;
            } else if (d == '{' || d == '[') {
                ++depth;
            } else if ((d == '}' || d == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return text_.size();
    }
    size_t i = at;
    while (i < text_.size() && text_[i] != ',' && text_[i] != ']' && text_[i] != '}' && text_[i] != ' ' &&
           text_[i] != '\n' && text_[i] != '\t' && text_[i] != '\r')
        ++i;
    return i;
}

std::optional<JsonText::Container> JsonText::Read(size_t at) const {
    if (at >= text_.size() || (text_[at] != '{' && text_[at] != '[')) return std::nullopt;
    Container c;
    c.object = text_[at] == '{';
    c.open = at;
    const char close = c.object ? '}' : ']';
    size_t i = SkipWhitespace(at + 1);
    while (i < text_.size() && text_[i] != close) {
        Item item;
        item.start = i;
        if (c.object) {
            item.keyEnd = SkipValue(i);
            item.key = json::parse(text_.substr(i, item.keyEnd - i)).get<std::string>();
            i = SkipWhitespace(item.keyEnd);
            i = SkipWhitespace(i + 1);  // the ':'
        }
        item.value = {i, SkipValue(i)};
        c.items.push_back(std::move(item));
        i = SkipWhitespace(c.items.back().value.end);
        if (i < text_.size() && text_[i] == ',') i = SkipWhitespace(i + 1);
    }
    c.close = i;
    return c;
}

std::optional<JsonText::Span> JsonText::Find(const Path& path) const {
    size_t at = SkipWhitespace(0);
    for (const std::string& step : path) {
        auto c = Read(at);
        if (!c) return std::nullopt;
        const Item* found = nullptr;
        if (c->object) {
            for (const Item& item : c->items)
                if (item.key == step) found = &item;  // the last of repeated keys, as the parser keeps
        } else {
            size_t index = 0;
            auto r = std::from_chars(step.data(), step.data() + step.size(), index);
            if (r.ec == std::errc() && r.ptr == step.data() + step.size() && index < c->items.size())
                found = &c->items[index];
        }
        if (!found) return std::nullopt;
        at = found->value.begin;
    }
    return Span{at, SkipValue(at)};
}

std::optional<json> JsonText::Get(const Path& path) const {
    auto raw = RawText(path);
    if (!raw) return std::nullopt;
    return json::parse(*raw);
}

std::optional<std::string> JsonText::RawText(const Path& path) const {
    auto span = Find(path);
    if (!span) return std::nullopt;
    return text_.substr(span->begin, span->end - span->begin);
}

std::string JsonText::ItemIndent(const Container& c) const {
    const size_t n = c.items.size();
    size_t from = c.open + 1;
    if (n > 1) {
        from = c.items[n - 2].value.end;
        while (from < text_.size() && text_[from] != ',') ++from;
        ++from;
    }
    std::string ws = text_.substr(from, c.items.back().start - from);
    // From the last line break on (a blank line before the last item is not repeated), in the
    // file's own kind of line break.
    if (auto nl = ws.rfind('\n'); nl != std::string::npos)
        return (nl > 0 && ws[nl - 1] == '\r' ? "\r\n" : "\n") + ws.substr(nl + 1);
    return ws.empty() && n == 1 ? " " : ws;
}

void JsonText::Insert(const Container& c, const std::string& itemText) {
    if (c.items.empty()) {
        text_.insert(c.open + 1, itemText);
        return;
    }
    text_.insert(c.items.back().value.end, "," + ItemIndent(c) + itemText);
}

bool JsonText::Set(const Path& path, const json& value) {
    if (auto span = Find(path)) {
        text_.replace(span->begin, span->end - span->begin, Format(value));
        return true;
    }
    if (path.empty()) return false;
    // The deepest part of the path that exists takes the rest as nested objects.
    for (size_t k = path.size(); k-- > 0;) {
        auto span = Find(Path(path.begin(), path.begin() + static_cast<long>(k)));
        if (!span) continue;
        auto c = Read(span->begin);
        if (!c || !c->object) return false;
        json nested = value;
        for (size_t j = path.size(); j-- > k + 1;) nested = json{{path[j], nested}};
        std::string separator = ": ";
        if (!c->items.empty()) {
            const Item& last = c->items.back();
            separator = text_.substr(last.keyEnd, last.value.begin - last.keyEnd);
        }
        Insert(*c, json(path[k]).dump() + separator + Format(nested));
        return true;
    }
    return false;
}

bool JsonText::Remove(const Path& path) {
    if (path.empty()) return false;
    auto parent = Find(Path(path.begin(), path.end() - 1));
    auto c = parent ? Read(parent->begin) : std::nullopt;
    if (!c) return false;
    const std::string& step = path.back();
    size_t index = c->items.size();
    for (size_t i = 0; i < c->items.size(); ++i)
        if (c->object ? c->items[i].key == step : std::to_string(i) == step) index = i;
    if (index == c->items.size()) return false;
    const auto& items = c->items;
    if (items.size() == 1)
        text_.erase(c->open + 1, c->close - c->open - 1);
    else if (index == 0)
        text_.erase(items[0].start, items[1].start - items[0].start);
    else
        // From the end of the one before: the whitespace in front of the next item stays.
        text_.erase(items[index - 1].value.end, items[index].value.end - items[index - 1].value.end);
    return true;
}

bool JsonText::AppendRaw(const Path& path, const std::string& valueText) {
    auto span = Find(path);
    auto c = span ? Read(span->begin) : std::nullopt;
    if (!c || c->object) return false;
    Insert(*c, valueText);
    return true;
}

std::string JsonText::Format(const json& value) {
    switch (value.type()) {
        case json::value_t::number_float: {
            double v = value.get<double>();
            if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
                return std::to_string(static_cast<long long>(v));
            return value.dump();
        }
        case json::value_t::array: {
            std::string out = "[";
            for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Format(value[i]);
            return out + "]";
        }
        case json::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (auto& [k, v] : value.items()) {
                out += (first ? "" : ", ") + json(k).dump() + ": " + Format(v);
                first = false;
            }
            return out + "}";
        }
        default: return value.dump();
    }
}

}  // namespace Quillway::Platform
