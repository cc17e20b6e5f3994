#include "start_script.h"

#include <utility>

namespace korvane::host {
namespace {

// Event names on the document: a call from the page's world, and its answer.
constexpr std::string_view CALL_EVENT = "korvane-bridge-call";
constexpr std::string_view ANSWER_EVENT = "korvane-bridge-answer";

std::string fill(std::string script) {
  const std::pair<std::string_view, std::string_view> values[] = {
      {"@HANDLER@", MESSAGE_HANDLER}, {"@CALL@", CALL_EVENT}, {"@ANSWER@", ANSWER_EVENT}};
  for (const auto& [placeholder, value] : values) {
    for (std::size_t at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + value.size())) {
      script.replace(at, placeholder.size(), value);
    }
  }
  return script;
}

}  // namespace

// The handler answers every call with an envelope text, {"ok":true,"value":V} or
// {"ok":false,"error":"text"}, so that a failed command rejects with the plain text
// rather than an Error object. References are taken before any page script can replace them.
std::string bridge_start_script() {
  return fill(R"JS((function () {
  var doc = document;
  var dispatch = doc.dispatchEvent.bind(doc);
  var CustomEventCtor = CustomEvent;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var PromiseCtor = Promise;
  var calls = Object.create(null);
  var lastId = 0;
  // An answer is "<id>:<reply>" or "<id>!<error text>": the reply, which may hold a whole
  // response body, is parsed once and never escaped again on its way here.
  doc.addEventListener("@ANSWER@", function (event) {
    var text = event.detail;
    if (typeof text !== "string") return;
    var end = 0;
    while (end < text.length && text.charCodeAt(end) >= 48 && text.charCodeAt(end) <= 57) end++;
    var id = text.slice(0, end);
    var call = calls[id];
    if (end === 0 || call === undefined) return;
    delete calls[id];
    var rest = text.slice(end + 1);
    if (text.charAt(end) === "!") { call.reject(rest); return; }
    var envelope;
    try { envelope = parse(rest); } catch (e) { call.reject("invalid reply from the host"); return; }
    if (envelope.ok) call.resolve(envelope.value);
    else call.reject(envelope.error);
  });
  function invoke(command, args) {
    var name = String(command);
    return new PromiseCtor(function (resolve, reject) {
      var json;
      try { json = stringify(args === undefined ? {} : args); } catch (e) { json = undefined; }
      if (json === undefined) { reject("the arguments of " + name + " are not JSON"); return; }
      var id = ++lastId;
      calls[id] = { resolve: resolve, reject: reject };
      // "<id>\n<name as JSON>\n<arguments as JSON>": JSON text holds no raw line break, and the
      // arguments, which may hold a whole file's piece, are escaped once and never parsed on the way.
      dispatch(new CustomEventCtor("@CALL@", { detail: id + "\n" + stringify(name) + "\n" + json }));
    });
  }
  window.__KORVANE_HOST__ = Object.freeze({ invoke: invoke });
})();
)JS");
}

// Only strings cross between the worlds: the engine copies an event's detail into the
// reading world, and text is what it copies faithfully.
std::string bridge_relay_script() {
  return fill(R"JS((function () {
  var handler = window.webkit.messageHandlers.@HANDLER@;
  function answer(id, separator, text) {
    document.dispatchEvent(new CustomEvent("@ANSWER@", { detail: id + separator + text }));
  }
  // The arguments go on as the caller's JSON text; the host parses them once.
  document.addEventListener("@CALL@", function (event) {
    var text = event.detail;
    if (typeof text !== "string") return;
    var nameAt = text.indexOf("\n") + 1;
    var argsAt = nameAt > 0 ? text.indexOf("\n", nameAt) + 1 : 0;
    var id = text.slice(0, nameAt - 1);
    if (argsAt === 0 || !/^[0-9]+$/.test(id)) return;
    var name;
    try { name = JSON.parse(text.slice(nameAt, argsAt - 1)); } catch (e) { name = undefined; }
    if (typeof name !== "string") { answer(id, "!", "the command name is not a JSON string"); return; }
    handler.postMessage({ command: name, args: text.slice(argsAt) }).then(
      function (reply) { answer(id, ":", String(reply)); },
      function (error) {
        answer(id, "!", String(error && error.message !== undefined ? error.message : error));
      });
  });
})();
)JS");
}

}  // namespace korvane::host
