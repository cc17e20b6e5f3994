#include "decode.h"

#include <nlohmann/json.hpp>

namespace korvane::bridge {
namespace {

using Json = nlohmann::ordered_json;

struct DecodeError {
  std::string problem;
};

std::string kind_of(const Json& value) { return value.is_number() ? "number" : value.type_name(); }

const std::string& string_member(const Json& value, const char* field) {
  if (!value.is_string()) {
    throw DecodeError{"field `" + std::string(field) + "` must be a string, found " +
                      kind_of(value)};
  }
  return value.get_ref<const std::string&>();
}

NativeHttpRequest record_from(const Json& url, const Json& method, const Json& headers,
                              const Json* body) {
  NativeHttpRequest request;
  request.url = string_member(url, "url");
  request.method = string_member(method, "method");
  if (!headers.is_object()) {
    throw DecodeError{"field `headers` must be an object, found " + kind_of(headers)};
  }
  for (const auto& [name, value] : headers.items()) {
    if (!value.is_string()) {
      throw DecodeError{"header `" + name + "` must have a string value, found " + kind_of(value)};
    }
    request.headers.emplace_back(name, value.get_ref<const std::string&>());
  }
  if (body != nullptr && !body->is_null()) {
    if (!body->is_string()) {
      throw DecodeError{"field `body` must be a string or null, found " + kind_of(*body)};
    }
    request.body = body->get_ref<const std::string&>();
  }
  return request;
}

// Whole milliseconds from 1 up to a day; anything else is refused rather than guessed at.
std::chrono::milliseconds timeout_from(const Json& value) {
  constexpr double kMostMs = 24.0 * 60 * 60 * 1000;
  if (!value.is_number()) {
    throw DecodeError{"field `timeoutMs` must be a number, found " + kind_of(value)};
  }
  double ms = value.get<double>();
  if (!(ms >= 1 && ms <= kMostMs) || ms != static_cast<double>(static_cast<long long>(ms))) {
    throw DecodeError{"field `timeoutMs` must be a whole number of milliseconds from 1 to " +
                      std::to_string(static_cast<long long>(kMostMs))};
  }
  return std::chrono::milliseconds(static_cast<long long>(ms));
}

const Json& required(const Json& record, const char* field) {
  auto found = record.find(field);
  if (found == record.end()) throw DecodeError{"missing field `" + std::string(field) + "`"};
  return *found;
}

NativeHttpRequest decode_record(const Json& record) {
  if (record.is_array()) {
    if (record.size() != 4) {
      throw DecodeError{"`request` given as an array must have exactly 4 elements, found " +
                        std::to_string(record.size())};
    }
    return record_from(record[0], record[1], record[2], &record[3]);
  }
  if (!record.is_object()) {
    throw DecodeError{"`request` must be an object or an array of 4 elements, found " +
                      kind_of(record)};
  }
  const Json& url = required(record, "url");
  const Json& method = required(record, "method");
  const Json& headers = required(record, "headers");
  auto body = record.find("body");
  NativeHttpRequest request =
      record_from(url, method, headers, body == record.end() ? nullptr : &*body);
  auto timeout = record.find("timeoutMs");
  if (timeout != record.end() && !timeout->is_null()) request.timeout = timeout_from(*timeout);
  return request;
}

}  // namespace

std::variant<NativeHttpRequest, std::string> decode_request(std::string_view args_json) {
  try {
    // No exceptions from the parser: a malformed text gives a discarded value.
    Json args = Json::parse(args_json, nullptr, false);
    if (args.is_discarded()) throw DecodeError{"the arguments are not valid JSON"};
    if (!args.is_object())
      throw DecodeError{"the arguments must be a JSON object, found " + kind_of(args)};
    auto record = args.find("request");
    if (record == args.end()) throw DecodeError{"missing key `request`"};
    return decode_record(*record);
  } catch (const DecodeError& error) {
    return "invalid args `request` for command `native_http_fetch`: " + error.problem;
  }
}

}  // namespace korvane::bridge
