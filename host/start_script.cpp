#include "start_script.h"

namespace korvane::host {

// The handler answers every call with an envelope text, {"ok":true,"value":V} or
// {"ok":false,"error":"text"}, so that a failed command rejects with the plain text
// rather than an Error object. References are taken before any page script can replace them.
std::string bridge_start_script() {
  std::string script = R"JS((function () {
  var handler = window.webkit.messageHandlers.@HANDLER@;
  var parse = JSON.parse;
  var post = handler.postMessage.bind(handler);
  var PromiseCtor = Promise;
  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      post({ command: String(command), args: args === undefined ? {} : args }).then(
        function (reply) {
          var envelope;
          try { envelope = parse(reply); } catch (e) { reject("invalid reply from the host"); return; }
          if (envelope.ok) resolve(envelope.value);
          else reject(envelope.error);
        },
        function (error) { reject(String(error && error.message !== undefined ? error.message : error)); });
    });
  }
  window.__KORVANE_HOST__ = Object.freeze({ invoke: invoke });
})();
)JS";
  const std::string placeholder = "@HANDLER@";
  script.replace(script.find(placeholder), placeholder.size(), MESSAGE_HANDLER);
  return script;
}

}  // namespace korvane::host
