// Helpers for the stored form of records: read a member if present (a member of the wrong kind
// throws, so the store can fall back to the backup copy), keep the constructed value otherwise.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

namespace recordjson {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(it->template get<std::underlying_type_t<T>>());
    } else {
        it->get_to(out);
    }
}

inline void Read(const nlohmann::json& j, const char* key, std::optional<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_null())
        out.reset();
    else
        out = it->get<std::string>();
}

inline nlohmann::ordered_json Text(const std::optional<std::string>& s) {
    return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

template <class E>
int32_t Num(E e) {
    return static_cast<int32_t>(e);
}

}  // namespace recordjson
