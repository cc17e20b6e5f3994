#include "korvane/bridge/native_http_fetch.h"

#include <new>
#include <system_error>
#include <thread>
#include <variant>

#include "decode.h"
#include "execute.h"
#include "failures.h"

namespace korvane::bridge {

FetchOutcome native_http_fetch(std::string_view args_json) {
  try {
    auto decoded = decode_request(args_json);
    if (auto* rejection = std::get_if<std::string>(&decoded)) return {true, std::move(*rejection)};
    return {false, encode_response(execute_request(std::get<NativeHttpRequest>(decoded),
                                                   process_environment()))};
  } catch (const std::bad_alloc&) {
    // Only memory can run out here (a huge argument or body); the caller still gets an answer.
    return {false, encode_response(failure_response(std::string(kSendFailed)))};
  }
}

void start_native_http_fetch(std::string args_json, std::function<void(FetchOutcome)> done) {
  // A thread per call: a call stuck on a dead peer never holds up another one.
  try {
    std::thread([args = std::move(args_json), done]() mutable {
      // Nothing may leave this function: an exception here would end the whole process.
      try {
        done(native_http_fetch(args));
      } catch (const std::bad_alloc&) {
        // Building the reply ran out of memory: once more, with a small one.
        try {
          done({false, encode_response(failure_response(std::string(kSendFailed)))});
        } catch (...) {
        }
      } catch (...) {
      }
    }).detach();
  } catch (const std::system_error&) {
    done({false, encode_response(failure_response(std::string(kSetupFailed)))});
  }
}

}  // namespace korvane::bridge
