#include "disk/win32_file.h"

#include <utility>

#include "disk/win32_entry.h"

namespace sb {

Win32OpenFile::~Win32OpenFile() {
  if (h_ != INVALID_HANDLE_VALUE) calls_->CloseHandle(h_);
}

long Win32OpenFile::Read(void* buf, size_t n) {
  DWORD got = 0;
  const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  if (h_ == INVALID_HANDLE_VALUE || !calls_->ReadFile(h_, buf, want, &got)) return -1;
  return static_cast<long>(got);
}

bool Win32OpenFile::Write(const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    DWORD put = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (h_ == INVALID_HANDLE_VALUE || !calls_->WriteFile(h_, p, want, &put) || put == 0) {
      return false;
    }
    p += put;
    n -= put;
  }
  return true;
}

DiskCause Win32OpenFile::Flush() {
  return h_ != INVALID_HANDLE_VALUE && calls_->FlushFileBuffers(h_) ? DiskCause::kNone
                                                                    : DiskCause::kFailed;
}

DiskCause Win32OpenFile::Close() {
  const HANDLE h = h_;
  h_ = INVALID_HANDLE_VALUE;
  return h != INVALID_HANDLE_VALUE && calls_->CloseHandle(h) ? DiskCause::kNone
                                                             : DiskCause::kFailed;
}

DiskCause Win32OpenFile::State(FileState& state) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h_ == INVALID_HANDLE_VALUE || !calls_->GetFileInformationByHandle(h_, &info)) {
    return DiskCause::kFailed;
  }
  const uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime;
  state = FileState{IdentityOf(info),
                    (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                    static_cast<int64_t>(written) * 100};  // 100 ns steps since 1601
  return DiskCause::kNone;
}

DiskCause Win32OpenFile::Rewind() {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return h_ != INVALID_HANDLE_VALUE && calls_->SetFilePointerEx(h_, start, nullptr, FILE_BEGIN)
             ? DiskCause::kNone
             : DiskCause::kFailed;
}

// The flush rule of Folder::Deliver: FlushFileBuffers before the name
// changes, and a failed flush changes none. The rename goes through the
// work file's own handle, so it moves that file object and no entry another
// program put under its name; ReplaceIfExists is FALSE, so it never
// replaces. The handle closes afterwards: the bytes are on the device
// since the flush, so a failing close loses none.
DiskStatus Win32OpenFile::MoveTo(const std::string& own_name, const std::string& target) {
  if (h_ == INVALID_HANDLE_VALUE) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, own_name);
  }
  if (!calls_->FlushFileBuffers(h_)) {
    DiskStatus failure = DiskStatus::Failure(DiskOp::kFlush, DiskCause::kFailed, own_name);
    (void)Close();  // the flush failure is the one to report
    return failure;
  }
  FileIdentity under_own_name;
  if (!IdentityUnder(*calls_, own_name, &under_own_name) || under_own_name != identity_) {
    (void)Close();  // nothing moved; the changed name is what is reported
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own_name);
  }
  const DWORD error = RenameHandle(*calls_, h_, target);
  if (error != ERROR_SUCCESS) {
    DiskStatus failure = DeliveryFailure(error, own_name, target);
    if (!failure.held()) (void)Close();  // nothing moved; the failure is reported
    return failure;
  }
  (void)Close();  // the bytes are on the device since the flush
  return DiskStatus::Ok();
}

// The target when an entry stands under it (taken, or held while its
// removal is pending), or else the work file.
DiskStatus Win32OpenFile::DeliveryFailure(DWORD error, const std::string& own_name,
                                          const std::string& target) {
  const bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
                      calls_->GetFileAttributesW(Wide(target).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    const DiskCause cause = holds_.CauseOf(ERROR_ALREADY_EXISTS, target);
    return DiskStatus::Failure(DiskOp::kDeliver, cause, target);
  }
  if (error == ERROR_ACCESS_DENIED && holds_.IsDeletePending(target)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kHeld, target);
  }
  return DiskStatus::Failure(DiskOp::kDeliver, holds_.CauseOf(error, own_name), own_name);
}

}  // namespace sb
