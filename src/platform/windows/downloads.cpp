/*
 * Decides where a page's download lands and tells the page how it ended. When a download starts, a
 * free path in the user's download folder is chosen and given to the runtime, and a listener on
 * the operation later reports completion or interruption. If no path can be had, the download is
 * cancelled and the page is told at once, with no listener attached.
 */
#include "src/platform/windows/downloads.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "src/platform/download_notice.h"
#include "src/platform/download_path.h"
#include "src/platform/utf8_path.h"
#include "src/platform/windows/app.h"
#include "src/platform/windows/com_object.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

using namespace windows;

using TellPage = std::function<void(const std::string&)>;

// Looks at the entry itself rather than what a link points to, so a dangling link also counts as
// taken.
bool path_taken(const std::filesystem::path& path) {
  std::error_code error;
  // A path that cannot be looked at counts as taken: nothing is written over it.
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

std::string interruption_text(int reason) {
  switch (reason) {
    case kInterruptFileAccessDenied:
      return "Windows refused access to the file";
    case kInterruptFileNoSpace:
    case kInterruptFileTooLarge:
      return "There is not enough room on the disk";
    case kInterruptFileNameTooLong:
      return "The file name is too long";
    case kInterruptFileMalicious:
    case kInterruptFileBlockedByPolicy:
    case kInterruptFileSecurityCheckFailed:
      return "Windows blocked the file";
    case kInterruptUserCanceled:
    case kInterruptUserShutdown:
      return "The download was cancelled";
    default:
      return "The download failed";
  }
}

// Tells the page once, when the download has ended either way.
void tell_when_ended(ICoreWebView2DownloadOperation& operation, std::string requested,
                     TellPage tell_page) {
  // Shared rather than captured by value, because copies of the handler function must all see the
  // same flag.
  auto told = std::make_shared<bool>(false);
  EventToken token;
  // The temporary pointer gives up its reference when this statement ends; the registration keeps
  // the handler alive with its own.
  operation.add_StateChanged(
      Callback<ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation*,
               IUnknown*>::make([requested, tell_page, told](ICoreWebView2DownloadOperation* sender,
                                                             IUnknown*) {
        int state = kDownloadInProgress;
        // A state that cannot be read is passed over without setting the flag, so a later event
        // can still report the end.
        if (*told || !sender || FAILED(sender->get_State(&state)) || state == kDownloadInProgress)
          return S_OK;
        *told = true;
        if (state == kDownloadCompleted) {
          LPWSTR path = nullptr;
          sender->get_ResultFilePath(&path);
          tell_page(download_notice_script({requested, narrow(take_co_text(path)), {}}));
        } else {
          int reason = kInterruptNone;
          sender->get_InterruptReason(&reason);
          tell_page(download_notice_script({requested, std::nullopt, interruption_text(reason)}));
        }
        return S_OK;
      }).get(),
      &token);
}

}  // namespace

void place_download(WindowsApp& app, ICoreWebView2DownloadStartingEventArgs& download,
                    TellPage tell_page) {
  // The runtime offers its own choice of path; only the name is kept.
  LPWSTR offered = nullptr;
  download.get_ResultFilePath(&offered);
  // Keeping only the last component means the runtime's folder has no say in where the file goes.
  const std::string requested =
      path_to_utf8(std::filesystem::path(take_co_text(offered)).filename());
  const auto folder = app.user_folder(UserFolder::Download);
  std::optional<std::filesystem::path> path;
  if (folder) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(*folder, error);
    // The path stays empty when there is no folder, when it cannot be created or when no free name
    // is found, so one branch below handles all three.
    if (!error) path = unused_download_path(*folder, download_file_name(requested), path_taken);
  }
  if (!path) {
    download.put_Cancel(TRUE);
    tell_page(download_notice_script(
        {requested, std::nullopt,
         folder ? "The download folder " + path_to_utf8(*folder) + " cannot be used"
                : "Windows names no download folder"}));
    return;
  }
  download.put_ResultFilePath(path->wstring().c_str());
  // Marks the event as dealt with, which keeps the runtime's own download display away.
  download.put_Handled(TRUE);
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (SUCCEEDED(download.get_DownloadOperation(operation.put())) && operation)
    tell_when_ended(*operation, requested, std::move(tell_page));
}

}  // namespace platform
