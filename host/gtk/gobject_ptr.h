#pragma once
// Owning references to GObject instances and other reference-counted GLib values.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace korvane::host::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};

// Takes over one reference (a "transfer full" result, or a sunk floating reference).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <typename T>
GObjectPtr<T> adopt(T* object) noexcept {
  return GObjectPtr<T>(object);
}

// Adds a reference of its own (for "transfer none" values that must outlive the call).
template <typename T>
GObjectPtr<T> retain(T* object) noexcept {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFreeDeleter {
  void operator()(gpointer p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const noexcept { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace korvane::host::gtk
