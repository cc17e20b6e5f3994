#include "korvane/bridge/native_http_fetch.h"

#include <new>
#include <system_error>
#include <thread>
#include <variant>

#include "decode.h"
#include "execute.h"
#include "failures.h"

namespace korvane::bridge {

namespace {

FetchOutcome failure_outcome(std::string_view phrase, ResultFraming framing) {
  return {false, encode_response(failure_response(std::string(phrase)), framing)};
}

}  // namespace

FetchOutcome native_http_fetch(std::string_view args_json, ResultFraming framing) {
  try {
    auto decoded = decode_request(args_json);
    if (auto* rejection = std::get_if<std::string>(&decoded)) return {true, std::move(*rejection)};
    return {false,
            execute_request(std::get<NativeHttpRequest>(decoded), process_environment(), framing)};
  } catch (const std::bad_alloc&) {
    // Only memory can run out here (a huge argument or body); the caller still gets an answer.
    return failure_outcome(kSendFailed, framing);
  }
}

void start_native_http_fetch(std::string args_json, std::function<void(FetchOutcome)> done,
                             ResultFraming framing) {
  // A thread per call: a call stuck on a dead peer never holds up another one.
  try {
    std::thread([args = std::move(args_json), framing, done]() mutable {
      // Nothing may leave this function: an exception here would end the whole process.
      try {
        done(native_http_fetch(args, framing));
      } catch (const std::bad_alloc&) {
        // Building the reply ran out of memory: once more, with a small one.
        try {
          done(failure_outcome(kSendFailed, framing));
        } catch (...) {
        }
      } catch (...) {
      }
    }).detach();
  } catch (const std::system_error&) {
    done(failure_outcome(kSetupFailed, framing));
  }
}

}  // namespace korvane::bridge
