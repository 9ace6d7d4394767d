// The stored form of the player records, read and written one member at a time.
//
// Writing: integers and enumerations as JSON numbers, booleans, strings or null, arrays, and maps as
// objects keyed by decimal text (integer keys) or the member name (enumeration keys).
// Reading is strict about kinds, lenient about presence: a missing member keeps the value the record
// was constructed with, and a member of the wrong kind throws std::invalid_argument, so the store
// falls back to the backup copy. "Wrong kind" includes numbers that do not fit: a fraction or an
// out-of-range value for a 32-bit integer, a non-finite or out-of-range value for a float (casting
// those would be undefined behaviour, and a stored record is untrusted input). A map entry whose
// key cannot be read is skipped with a warning rather than failing the record: one unknown item
// name must not cost the player the rest of the record.
#pragma once

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Template.hpp"

namespace recordjson {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

[[noreturn]] inline void Wrong(const char* key, const char* expected) {
    throw std::invalid_argument(std::string("member '") + key + "' is not " + expected);
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// A nested record: has FromJson(const Json&) and ToJson().
template <class T>
concept Nested = requires(T t, const Json& j) {
    t.FromJson(j);
    { t.ToJson() } -> std::convertible_to<OrderedJson>;
};

// ---- map keys ----

inline std::optional<int32_t> ParseDecimal(const std::string& text) {
    int32_t n = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return n;
}

template <class K>
std::optional<K> ReadKey(const std::string& text) {
    if constexpr (std::is_same_v<K, int32_t>) {
        return ParseDecimal(text);
    } else {
        static_assert(std::is_enum_v<K>, "map keys are integers or enumerations");
        if (auto named = engine::EnumFromName<K>(text)) return named;
        // A member this build has no name for was written as its number.
        if (auto n = ParseDecimal(text)) return static_cast<K>(*n);
        return std::nullopt;
    }
}

template <class K>
std::string KeyText(K k) {
    if constexpr (std::is_same_v<K, int32_t>)
        return std::to_string(k);
    else
        return engine::EnumName(k);
}

// ---- reading one value ----

inline int32_t ReadInt(const Json& v, const char* key) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                Wrong(key, "a 32-bit integer");
            return static_cast<int32_t>(u);
        }
        const auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            Wrong(key, "a 32-bit integer");
        return static_cast<int32_t>(i);
    }
    Wrong(key, "an integer");
}

inline float ReadFloat(const Json& v, const char* key) {
    if (!v.is_number()) Wrong(key, "a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        Wrong(key, "a finite 32-bit float");
    return static_cast<float>(d);
}

template <class T>
void ReadValue(const Json& v, const char* key, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) Wrong(key, "a boolean");
        out = v.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        out = ReadInt(v, key);
    } else if constexpr (std::is_same_v<T, float>) {
        out = ReadFloat(v, key);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(std::underlying_type_t<T>) == 4, "stored enumerations are 32-bit");
        out = static_cast<T>(ReadInt(v, key));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) Wrong(key, "a string");
        out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (v.is_null())
            out.reset();
        else if (v.is_string())
            out = v.get<std::string>();
        else
            Wrong(key, "a string or null");
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) Wrong(key, "an array");
        T list;
        list.reserve(v.size());
        for (const auto& e : v) {
            typename T::value_type item{};
            ReadValue(e, key, item);
            list.push_back(std::move(item));
        }
        out = std::move(list);
    } else if constexpr (IsMap<T>::value) {
        using K = typename T::key_type;
        if (!v.is_object()) Wrong(key, "an object");
        T map;
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::optional<K> k = ReadKey<K>(it.key());
            if (!k) {
                spdlog::warn("player record: '{}' has an entry '{}' this build does not know; skipped", key,
                             it.key().substr(0, 40));
                continue;
            }
            typename T::mapped_type item{};
            ReadValue(it.value(), key, item);
            map[*k] = std::move(item);
        }
        out = std::move(map);
    } else if constexpr (Nested<T>) {
        if (!v.is_object()) Wrong(key, "an object");
        T item{};
        item.FromJson(v);
        out = std::move(item);
    } else {
        static_assert(sizeof(T) == 0, "no stored form for this member type");
    }
}

// ---- writing one value ----

// A float as the double of its shortest decimal form: it is written as "0.137", not as the 17 digits
// of its exact double value, and still reads back as the same float.
inline double ShortestFloat(float f) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, f);
    double d = f;
    if (ec == std::errc()) std::from_chars(text, end, d);
    return d;
}

template <class T>
OrderedJson Write(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return OrderedJson(ShortestFloat(v));
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                         std::is_same_v<T, std::string>) {
        return OrderedJson(v);
    } else if constexpr (std::is_enum_v<T>) {
        return OrderedJson(static_cast<int32_t>(v));
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return v ? OrderedJson(*v) : OrderedJson(nullptr);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson a = OrderedJson::array();
        for (const auto& e : v) a.push_back(Write(e));
        return a;
    } else if constexpr (IsMap<T>::value) {
        OrderedJson o = OrderedJson::object();
        for (const auto& [k, e] : v) o[KeyText(k)] = Write(e);
        return o;
    } else if constexpr (Nested<T>) {
        return v.ToJson();
    } else {
        static_assert(sizeof(T) == 0, "no stored form for this member type");
    }
}

// ---- members ----

// Reads member `key` into `out` if present.
template <class T>
void Read(const Json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    ReadValue(*it, key, out);
}

inline void RequireObject(const Json& j, const char* record) {
    if (!j.is_object()) throw std::invalid_argument(std::string(record) + " must be a JSON object");
}

// A record lists its members once, in stored order, in a static Fields(self, visit) that calls
// visit(name, member) for each; these two walk that list, so writing and reading cannot drift apart.
template <class R>
OrderedJson WriteFields(const R& record) {
    OrderedJson j = OrderedJson::object();
    R::Fields(record, [&](const char* key, const auto& member) { j[key] = Write(member); });
    return j;
}

template <class R>
void ReadFields(const Json& j, R& record, const char* name) {
    RequireObject(j, name);
    R::Fields(record, [&](const char* key, auto& member) { Read(j, key, member); });
}

}  // namespace recordjson
