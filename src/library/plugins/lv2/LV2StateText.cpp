// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2StateText.h"

#include <cstdlib>
#include <cstring>

#include "library/plugins/lv2/LV2URIDMap.h"

namespace LV2StateText {

namespace {

// Lowercase hex digits indexed by a nibble from 0 to 15. They write both the %XX escapes and the
// value bytes, so encoded text is always lowercase; hexDigit reads either case back.
const char kHex[] = "0123456789abcdef";

// Letters, digits and the listed punctuation pass through as they are. ',', ';' and '%' are not in
// the set, so they are always escaped and never clash with the field separator, the record
// separator or an escape. strchr also matches the terminating NUL of its string, so the c != '\0'
// test keeps a zero byte from counting as safe.
bool isSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-._~:/#?=&@!$'()*+", c) != nullptr && c != '\0';
}

// Each unsafe byte becomes '%' followed by the hex digits of its high and low nibble. For example,
// a space (0x20) becomes "%20" and a ',' (0x2c) becomes "%2c". Bytes above 127 fail isSafe, so
// they are escaped too.
void appendUri(std::string& out, const std::string& uri) {
    for (unsigned char c : uri) {
        if (isSafe(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

// Gives 0 to 15 for a hex digit in either case, and -1 for anything else; every caller treats -1
// as a failed parse.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses appendUri. Characters other than '%' are copied without checking that they are in the
// safe set.
bool decodeUri(const std::string& field, std::string& uri) {
    uri.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            uri.push_back(field[i]);
            continue;
        }
        // An escape needs two more characters, so a field ending in "%2" fails instead of reading
        // past its end.
        if (i + 2 >= field.size()) return false;
        int hi = hexDigit(field[i + 1]), lo = hexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        uri.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits just used; the loop's ++i then steps past the last of them.
        i += 2;
    }
    // An empty key or type counts as a failure.
    return !uri.empty();
}

// An odd number of digits fails. Otherwise each pair becomes one byte, so "0aff" gives {0x0a,
// 0xff}. An empty field gives an empty vector and true here; decode refuses empty values itself.
bool decodeBytes(const std::string& field, std::vector<std::uint8_t>& bytes) {
    if (field.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < field.size(); i += 2) {
        int hi = hexDigit(field[i]), lo = hexDigit(field[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Always gives one more part than there are separators. "" gives {""} and "a;;b" gives {"a", "",
// "b"}. So empty text reaches decode as one empty record, which has one field instead of four and
// makes the decode fail.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Paths stay absolute: a document that names files names them where they are.
char* identityPath(LV2_State_Map_Path_Handle, const char* path) { return strdup(path ? path : ""); }
// identityPath allocates its copy with strdup, so the plug-in's freePath call releases it with
// std::free.
void freePath(LV2_State_Free_Path_Handle, char* path) { std::free(path); }

// The feature structures live for one save or restore call, and list is the null-terminated array
// the state interface takes. Both handles are null because neither callback needs any state.
struct PathFeatures {
    LV2_State_Map_Path mapPath{nullptr, &identityPath, &identityPath};
    LV2_State_Free_Path freePathData{nullptr, &freePath};
    LV2_Feature mapFeature{LV2_STATE__mapPath, &mapPath};
    LV2_Feature freeFeature{LV2_STATE__freePath, &freePathData};
    const LV2_Feature* list[3] = {&mapFeature, &freeFeature, nullptr};
};

// The handle is the property vector that save passes in. Key and type numbers go back to URIs
// through the shared map, so the text carries URIs and not this process's numbers. A number the
// map never gave out, or a null value with a nonzero size, is refused.
LV2_State_Status store(LV2_State_Handle handle, std::uint32_t key, const void* value,
                       std::size_t size, std::uint32_t type, std::uint32_t flags) {
    auto& properties = *static_cast<std::vector<Property>*>(handle);
    LV2URIDMap& map = LV2URIDMap::instance();
    const char* keyUri = map.unmap(key);
    const char* typeUri = map.unmap(type);
    if (keyUri == nullptr || typeUri == nullptr || (value == nullptr && size > 0))
        return LV2_STATE_ERR_UNKNOWN;
    // Only plain data can leave the process as text.
    if ((flags & LV2_STATE_IS_POD) == 0) return LV2_STATE_ERR_BAD_FLAGS;
    // The value bytes are copied, so the plug-in's buffer need only last for this call.
    Property p{keyUri, typeUri, flags, {}};
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    p.value.assign(bytes, bytes + size);
    // A key stored twice is kept twice; on restore, retrieve finds only the first of them.
    properties.push_back(std::move(p));
    return LV2_STATE_SUCCESS;
}

// keys[i] and types[i] are the numbers for properties[i]. restore maps them once beforehand, so
// retrieve only compares numbers.
struct RestoreSource {
    std::vector<Property> properties;
    std::vector<LV2_URID> keys, types;
};

// Finds the first property with the key by a linear search, and gives null when there is none. The
// returned pointer points into the source's vector, so it is valid only while restore runs. Each
// out-pointer is filled only when it is not null.
const void* retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                     std::uint32_t* type, std::uint32_t* flags) {
    auto& source = *static_cast<RestoreSource*>(handle);
    for (std::size_t i = 0; i < source.keys.size(); ++i) {
        if (source.keys[i] != key) continue;
        const Property& p = source.properties[i];
        if (size) *size = p.value.size();
        if (type) *type = source.types[i];
        if (flags) *flags = p.flags;
        return p.value.data();
    }
    return nullptr;
}

}  // namespace

// Records are joined by ';' with no trailing separator, and flags are written in decimal. For
// example, key "urn:a", type "urn:b", flags 1 and value {0x01, 0xff} give "urn:a,urn:b,1,01ff". An
// empty list gives "". A property with an empty value leaves its fourth field empty, which decode
// refuses.
std::string encode(const std::vector<Property>& properties) {
    std::string out;
    for (const Property& p : properties) {
        if (!out.empty()) out.push_back(';');
        appendUri(out, p.key);
        out.push_back(',');
        appendUri(out, p.type);
        out.push_back(',');
        out += std::to_string(p.flags);
        out.push_back(',');
        for (std::uint8_t b : p.value) {
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

// All or nothing: one bad record makes the whole text fail.
std::optional<std::vector<Property>> decode(const std::string& text) {
    std::vector<Property> properties;
    for (const std::string& record : split(text, ';')) {
        std::vector<std::string> fields = split(record, ',');
        // The flags field must hold 1 to 9 digits, so the number is at most 999999999 and the loop
        // below cannot overflow 32 bits.
        if (fields.size() != 4 || fields[2].empty() || fields[2].size() > 9) return std::nullopt;
        Property p;
        if (!decodeUri(fields[0], p.key) || !decodeUri(fields[1], p.type)) return std::nullopt;
        for (char c : fields[2]) {
            if (c < '0' || c > '9') return std::nullopt;
            p.flags = p.flags * 10 + static_cast<std::uint32_t>(c - '0');
        }
        // A record with an empty value is refused.
        if (!decodeBytes(fields[3], p.value) || p.value.empty()) return std::nullopt;
        properties.push_back(std::move(p));
    }
    return properties;
}

// The plug-in calls store once for each property it saves, with plain, portable data requested.
// Whatever store accepted is encoded, so a plug-in that stores nothing gives "".
std::string save(LV2_Handle instance, const LV2_State_Interface& interface) {
    if (interface.save == nullptr) return {};
    std::vector<Property> properties;
    PathFeatures features;
    interface.save(instance, &store, &properties, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                   features.list);
    return encode(properties);
}

// Each key and type is mapped through the shared map, which adds any URI it has not seen, before
// the plug-in is called. The result is true only when the plug-in's restore reports success.
bool restore(LV2_Handle instance, const LV2_State_Interface& interface, const std::string& text) {
    if (interface.restore == nullptr) return false;
    auto properties = decode(text);
    if (!properties) return false;
    RestoreSource source{std::move(*properties), {}, {}};
    LV2URIDMap& map = LV2URIDMap::instance();
    for (const Property& p : source.properties) {
        source.keys.push_back(map.map(p.key.c_str()));
        source.types.push_back(map.map(p.type.c_str()));
    }
    PathFeatures features;
    return interface.restore(instance, &retrieve, &source, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                             features.list) == LV2_STATE_SUCCESS;
}

}  // namespace LV2StateText
