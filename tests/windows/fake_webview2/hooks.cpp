// The test hooks (see hooks.h).
#include "tests/windows/fake_webview2/hooks.h"

#include <cstring>

#include "tests/windows/fake_webview2/journal.h"
#include "tests/windows/fake_webview2/webview.h"

using namespace fake_webview2;

namespace {

// Returns the size needed with the terminator, whatever was copied. With "hello" and a size of 4,
// count is 3, the buffer holds "hel" and its terminator, and the result is 6. A null buffer or a
// size of 0 only measures.
int copy_text(const std::wstring& text, wchar_t* buffer, int size) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (buffer && size > 0) {
    const int count = std::min(needed - 1, size - 1);
    text.copy(buffer, static_cast<std::size_t>(count));
    buffer[count] = L'\0';
  }
  return needed;
}

// The download started last, until it ends.
ComPtr<DownloadArgs> g_download;

Starter started_by(int user) {
  return user ? Starter::User : Starter::Script;
}

}  // namespace

#define FAKE_HOOK extern "C" __declspec(dllexport)

// The text is built anew on each call, so lines recorded between a call that measures and one that
// fetches make the second result larger.
FAKE_HOOK int fake_webview2_journal(wchar_t* buffer, int size) {
  std::wstring text;
  for (const auto& line : journal()) text += line + L"\x1e";
  return copy_text(text, buffer, size);
}

FAKE_HOOK void fake_webview2_clear_journal() {
  clear_journal();
}

// With no view open the result is 0, the same as for a navigation that no handler cancelled.
FAKE_HOOK int fake_webview2_navigate(const wchar_t* uri, int frame, int user) {
  auto view = current_view();
  return view && view->page_navigates(uri, frame != 0, started_by(user)) ? 1 : 0;
}

FAKE_HOOK int fake_webview2_new_window(const wchar_t* uri, int user) {
  auto view = current_view();
  return view && view->page_opens_window(uri, started_by(user)) ? 1 : 0;
}

FAKE_HOOK void fake_webview2_post_message(const wchar_t* json) {
  if (auto view = current_view()) view->page_posts(json);
}

FAKE_HOOK void fake_webview2_post_frame_message(const wchar_t* source, const wchar_t* json) {
  if (auto view = current_view()) view->frame_posts(source, json);
}

FAKE_HOOK int fake_webview2_request(const wchar_t* uri, int* status, wchar_t* type, int type_size,
                                    unsigned char* body, int body_size) {
  *status = 0;
  auto view = current_view();
  auto args = view ? view->requests(uri) : ComPtr<ResourceArgs>();
  // The response is a plain pointer, so args has to stay in scope until the body has been read.
  Response* response = args ? args->response() : nullptr;
  if (!response) return 0;
  response->get_StatusCode(status);
  constexpr std::wstring_view kType = L"Content-Type: ";
  std::wstring headers = response->headers();
  // Headers that start with "Content-Type: text/html" give "text/html"; headers that start
  // otherwise are copied whole.
  copy_text(headers.starts_with(kType) ? headers.substr(kType.size()) : headers, type, type_size);
  const std::string bytes = response->body();
  // Copies no more than the buffer takes, while the full size is returned, so a caller can tell
  // that the body was cut.
  std::memcpy(body, bytes.data(), std::min<std::size_t>(bytes.size(), body_size));
  return static_cast<int>(bytes.size());
}

FAKE_HOOK int fake_webview2_permission(int kind, const wchar_t* uri) {
  auto view = current_view();
  return view ? view->page_asks_permission(kind, uri) : kPermissionDefault;
}

FAKE_HOOK int fake_webview2_download(const wchar_t* offered, wchar_t* chosen, int size) {
  auto view = current_view();
  // Replaces a download that was not ended yet; from then on only the new one can be ended.
  // Without a view the pointer is empty and the hook answers 1, as for a cancelled download.
  g_download = view ? view->downloads(offered) : ComPtr<DownloadArgs>();
  if (!g_download) return 1;
  copy_text(g_download->path(), chosen, size);
  return g_download->cancelled() ? 1 : 0;
}

FAKE_HOOK int fake_webview2_end_download(int interrupt_reason) {
  // Taking the pointer out first lets a download end only once: a second call finds none and
  // returns 0. A cancelled one is dropped here too, without firing its state change.
  auto download = std::move(g_download);
  if (!download || download->cancelled()) return 0;
  download->operation().end(interrupt_reason, download->path());
  return 1;
}
