#include "response.h"

#include <algorithm>
#include <bit>

namespace korvane::bridge {
namespace {

// Results have always carried the short forms \b and \f; the bytes stay as they were.
constexpr auto kEscapes = text::BackspaceFormFeed::short_escapes;

// Room for everything but the body's text; more grows the buffer.
constexpr std::size_t kHeadRoom = 4096;

// The most text one body byte can become: a control byte as "\u00xx".
constexpr std::size_t kMaxEscapeGrowth = 6;

// What finish() adds after the last piece: a replacement character for a sequence left
// unfinished, the closing quote and brace, then the framing's end.
std::size_t tail_size(const ResultFraming& framing) { return 3 + 2 + framing.after.size(); }

}  // namespace

NativeHttpResponse failure_response(std::string error, std::optional<std::string> error_kind) {
  NativeHttpResponse response;
  response.error = std::move(error);
  response.error_kind = std::move(error_kind);
  return response;
}

ResultText::ResultText(ResultFraming framing, int status, std::string_view status_text,
                       const std::map<std::string, std::string>& headers, std::size_t expected_body,
                       std::size_t limit)
    : framing_(framing), limit_(limit), body_(kEscapes) {
  out_.reserve(std::min(framing.before.size() + kHeadRoom + expected_body, limit));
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

bool ResultText::append_body(std::string_view bytes) {
  const std::size_t tail = tail_size(framing_);
  const std::size_t room = limit_ - std::min(limit_, out_.size() + tail);
  // Capacities in powers of two, never past the limit: when the buffer moves, the old one is half
  // the new one, which is written only as far as the old one was full.
  auto make_room = [this, tail](std::size_t wanted) {
    std::size_t needed = out_.size() + wanted + tail;
    if (needed > out_.capacity()) out_.reserve(std::min(std::bit_ceil(needed), limit_));
  };
  if (bytes.size() <= room / kMaxEscapeGrowth) {
    // Fits however it is escaped: written in place.
    make_room(bytes.size());
    body_.append(out_, bytes);
    return true;
  }
  // Near the limit: escaped aside first, so that a piece that does not fit never grows the buffer.
  near_limit_.clear();
  text::JsonStringPieces trial = body_;
  trial.append(near_limit_, bytes);
  if (near_limit_.size() > room) return false;
  body_ = trial;
  make_room(near_limit_.size());
  out_ += near_limit_;
  return true;
}

std::string ResultText::finish(const std::optional<std::string>& error,
                               const std::optional<std::string>& error_kind) && {
  body_.finish(out_);
  out_ += '"';
  if (error) {
    out_ += R"(,"error":)";
    text::append_json_string(out_, *error, kEscapes);
    if (error_kind) {
      out_ += R"(,"errorKind":)";
      text::append_json_string(out_, *error_kind, kEscapes);
    }
  }
  out_ += '}';
  out_ += framing_.after;
  return std::move(out_);
}

std::string encode_response(const NativeHttpResponse& response, ResultFraming framing) {
  ResultText text(framing, response.status, response.status_text, response.headers,
                  response.body.size());
  text.append_body(response.body);
  return std::move(text).finish(response.error, response.error_kind);
}

}  // namespace korvane::bridge
