#pragma once
// The media type of a served file: from its leading bytes (HTML and common binary
// signatures) unless the name ends in ".svg", then from the name's extension.
#include <cstdint>
#include <span>
#include <string_view>

namespace korvane::host {

// "text/html" when the body starts like an HTML document, the media type of a recognised
// binary signature, or an empty view.
std::string_view sniff_content_type(std::span<const std::uint8_t> body);

std::string_view content_type_for_extension(std::string_view requested_path);

std::string_view content_type(std::string_view requested_path, std::span<const std::uint8_t> body);

}  // namespace korvane::host
