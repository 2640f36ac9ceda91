#pragma once
// The files the suite writes for its user (kept places, screenshots, recordings, text dumps): each
// is made beside its final name (NAME.new-XXXXXX, created exclusively, never through a link),
// synced and renamed over the name, so a reader, a crash or a full disk finds the old file whole or
// the new one whole. Files are read whole or not at all, never through a link, and a FIFO or a
// device is refused without being opened for long. Kept files that grow (places) get their lines
// added under a lock on their folder, so two programs adding at once both keep theirs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What went wrong with a file, and which file it was.
struct file_error {
  std::string path;    // the file that failed: the new one beside, the final one, or the folder
  std::string action;  // what was done to it: "write", "read", "make", "lock", "rename"
  std::string reason;  // strerror's words, or why it was refused ("not a plain file")
  int number = 0;      // errno, or 0 for a refusal
  // "cannot write PATH: reason"
  std::string message() const;
};

// A file being written beside its final name.
class user_file {
 public:
  user_file() = default;
  ~user_file();  // a file not finished is removed
  user_file(const user_file&) = delete;
  user_file& operator=(const user_file&) = delete;

  // Creates the new file beside `path`, with the permissions of the file it replaces (else 0644
  // less the umask). False when it cannot be made.
  bool create(const std::string& path, file_error& error);
  // Adds bytes at its end.
  bool write(const void* data, std::size_t size, file_error& error);
  // Writes bytes at an offset, as far as the end or beyond it.
  bool write_at(std::int64_t offset, const void* data, std::size_t size, file_error& error);
  // Cuts it to `size` bytes; writing goes on from there.
  bool truncate(std::int64_t size, file_error& error);
  // Syncs it and renames it to its final name, then syncs the folder. With `replace` false a file
  // already there is kept and error.number is EEXIST; the new file then stays, unfinished, and a
  // new final name may be tried with rename_to.
  bool finish(bool replace, file_error& error);
  // Removes the new file; the final name stays as it was.
  void abandon();
  // Another final name for the file, in the same folder.
  void rename_to(const std::string& path) { path_ = path; }

  bool is_open() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }
  const std::string& path() const { return path_; }
  const std::string& temporary() const { return temporary_; }

 private:
  int fd_ = -1;
  std::string path_, temporary_;
  std::int64_t size_ = 0;
};

// Writes a whole file beside `path` and renames it there; with `replace` false a file already
// there is kept (error.number EEXIST).
bool write_user_file(const std::string& path, std::string_view bytes, bool replace,
                     file_error& error);

// Reads a whole plain file.
enum class read_result { read, missing, refused };
read_result read_user_file(const std::string& path, std::string& text, file_error& error);

// The largest file read whole: a kept file past this is refused rather than cut.
inline constexpr std::int64_t largest_user_file = std::int64_t{64} << 20;

// Under the folder's lock: reads the file whole (none yet is empty), adds `line` and a line end (a
// line end first where the file lacks its last), and writes it back beside and renamed over it.
// `text` gets the file as it now is. Nothing is written when the file cannot be read whole.
bool append_user_line(const std::string& path, std::string_view line, std::string& text,
                      file_error& error);
// Under the folder's lock: replaces the file whole.
bool replace_user_file(const std::string& path, std::string_view text, file_error& error);

// Makes a folder and the ones above it; false when it is not there after.
bool make_folders(const std::string& path, file_error& error);

}  // namespace platform
