#include "response.h"

#include <bit>

namespace korvane::bridge {
namespace {

// Results have always carried the short forms \b and \f; the bytes stay as they were.
constexpr auto kEscapes = text::BackspaceFormFeed::short_escapes;

// Room for everything but the body's text; more grows the buffer.
constexpr std::size_t kHeadRoom = 4096;

}  // namespace

NativeHttpResponse failure_response(std::string error) {
  NativeHttpResponse response;
  response.error = std::move(error);
  return response;
}

ResultText::ResultText(ResultFraming framing, int status, std::string_view status_text,
                       const std::map<std::string, std::string>& headers, std::size_t expected_body)
    : framing_(framing), body_(kEscapes) {
  out_.reserve(framing.before.size() + kHeadRoom + expected_body);
  out_ += framing.before;
  bool ok = status >= 200 && status <= 299;
  out_ += ok ? R"({"ok":true,"status":)" : R"({"ok":false,"status":)";
  out_ += std::to_string(status);
  out_ += R"(,"statusText":)";
  text::append_json_string(out_, status_text, kEscapes);
  out_ += R"(,"headers":{)";
  bool first = true;
  for (const auto& [name, value] : headers) {
    if (!first) out_ += ',';
    first = false;
    text::append_json_string(out_, name, kEscapes);
    out_ += ':';
    text::append_json_string(out_, value, kEscapes);
  }
  out_ += R"(},"body":")";
}

void ResultText::append_body(std::string_view bytes) {
  // Capacities in powers of two: when the buffer moves, the old one is half the new one, which
  // is written only as far as the old one was full. Escapes may still grow it within a piece.
  if (out_.size() + bytes.size() > out_.capacity())
    out_.reserve(std::bit_ceil(out_.size() + bytes.size()));
  body_.append(out_, bytes);
}

std::string ResultText::finish(const std::optional<std::string>& error) && {
  body_.finish(out_);
  out_ += '"';
  if (error) {
    out_ += R"(,"error":)";
    text::append_json_string(out_, *error, kEscapes);
  }
  out_ += '}';
  out_ += framing_.after;
  return std::move(out_);
}

std::string encode_response(const NativeHttpResponse& response, ResultFraming framing) {
  ResultText text(framing, response.status, response.status_text, response.headers,
                  response.body.size());
  text.append_body(response.body);
  return std::move(text).finish(response.error);
}

}  // namespace korvane::bridge
