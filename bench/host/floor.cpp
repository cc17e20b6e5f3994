// The floor for the start-up and memory benchmarks: the smallest WebKitGTK window, loading a
// one-line page with the default web context; prints "rendered" once the engine reports the
// page's first-contentful-paint.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void on_rendered(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    std::fprintf(stderr, "floor probe failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  std::printf("rendered\n");
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view,
      "return await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => "
      "r(true))));",
      -1, nullptr, nullptr, nullptr, nullptr, on_rendered, nullptr);
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 101;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>floor</p>", "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
