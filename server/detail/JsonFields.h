#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace QLX::Server::detail
{

// Tolerant reads of untrusted JSON: a missing member or a value of another kind gives the fallback.
int64_t ReadInt(const nlohmann::json& object, const char* key, int64_t fallback);
// Integers only, clamped into the 32-bit range the game's records hold.
int ReadInt32(const nlohmann::json& object, const char* key, int fallback);
double ReadNumber(const nlohmann::json& object, const char* key, double fallback);
bool ReadBool(const nlohmann::json& object, const char* key, bool fallback);
std::string ReadString(const nlohmann::json& object, const char* key, const std::string& fallback = {});
int ClampToInt32(int64_t value);
// Nesting depth of the JSON text, counted without parsing (brackets inside strings ignored).
int NestingDepth(const std::string& text);

} // namespace QLX::Server::detail
