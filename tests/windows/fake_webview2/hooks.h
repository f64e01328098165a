#pragma once

// The test hooks of the fake WebView2 runtime (EmbeddedBrowserWebView.dll
// under tests/windows/fake_webview2). Each acts on the view made last that is
// still open, runs its handlers at once on the calling (UI) thread, and
// reports what they decided. Texts are UTF-16; a buffer too small is filled
// as far as it goes and the size needed is returned.
//
// The fake also reads, when an environment is made:
//   FAKE_WEBVIEW2_JOURNAL  a file every journal line is appended to as well
//   FAKE_WEBVIEW2_FAIL     "environment" or "controller": that creation
//                          completes with E_FAIL
//   FAKE_WEBVIEW2_PAGE_CALLS  commands, separated by ';', that each page
//                          calls through the shell's bridge once loaded
//   FAKE_WEBVIEW2_PAGE_CALLS_AFTER  the name of an event: when it is set,
//                          the page makes its calls once more
#include <windows.h>

extern "C" {

// The journal: one line per call the runtime took or event it fired, in
// order, each ended by U+001E (a line may hold line breaks).
using FakeJournal = int (*)(wchar_t* buffer, int size);
using FakeClearJournal = void (*)();
// A navigation the page starts (top document, or a subframe when `frame`),
// by the user's click or key when `user`, else by a script or a redirect:
// 1 when a handler cancelled it. A top navigation that goes ahead loads.
using FakeNavigate = int (*)(const wchar_t* uri, int frame, int user);
// window.open or a target=_blank link, by the user when `user`: 1 when a
// handler took it over.
using FakeNewWindow = int (*)(const wchar_t* uri, int user);
// The top document posts a message over its channel.
using FakePostMessage = void (*)(const wchar_t* json);
// A subframe at `source` posts a message over its channel.
using FakePostFrameMessage = void (*)(const wchar_t* source, const wchar_t* json);
// The view asks for `uri`: the response's status (0 when no handler gave
// one), its Content-Type into `type` and its body into `body`; returns the
// body's size.
using FakeRequest = int (*)(const wchar_t* uri, int* status, wchar_t* type, int type_size,
                            unsigned char* body, int body_size);
// A page asks for a permission: the state the handlers left.
using FakePermission = int (*)(int kind, const wchar_t* uri);
// A download starts with the runtime's offered path: 1 when cancelled, else
// the path chosen goes into `chosen`.
using FakeDownload = int (*)(const wchar_t* offered, wchar_t* chosen, int size);
// The download started last ends: completed when `interrupt_reason` is 0,
// else interrupted for that reason (a COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON).
// 0 when no download that went ahead is left to end.
using FakeEndDownload = int (*)(int interrupt_reason);
}
