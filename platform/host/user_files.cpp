#include "platform/host/user_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace platform {

namespace {

file_error failure(const std::string& path, const char* action, int number) {
  return {path, action, std::strerror(number), number};
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters and digits that no other new file beside it is likely to have.
std::string unique_suffix() {
  static std::atomic<std::uint64_t> count{0};
  std::uint64_t n =
      static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ULL ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (++count * 0xBF58476D1CE4E5B9ULL);
  n ^= n >> 31;
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  for (int i = 0; i < 6; ++i, n /= 62) s.push_back(letters[n % 62]);
  return s;
}

void sync_folder(const std::string& path) {
  // Makes the rename itself last; a folder that cannot be opened or synced loses nothing now.
  const int fd = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool write_all(int fd, std::int64_t offset, const void* data, std::size_t size, int& err) {
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, bytes + done, size - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder's lock, held while a kept file is read and written back.
class folder_lock {
 public:
  explicit folder_lock(const std::string& path) : path_(folder_of(path)) {}
  ~folder_lock() {
    if (fd_ >= 0) close(fd_);  // closing lets the lock go
  }
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;

  bool take(file_error& error) {
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error = failure(path_, "lock", errno);
      return false;
    }
    // Another program holds it only while it writes; one that holds it much longer is stuck.
    for (int tries = 0;; ++tries) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error = failure(path_, "lock", errno);
        return false;
      }
      if (tries == busy_tries) {
        error = {path_, "lock", "another program holds it", EWOULDBLOCK};
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  static constexpr int busy_tries = 2000;  // ten seconds
  std::string path_;
  int fd_ = -1;
};

}  // namespace

std::string file_error::message() const { return "cannot " + action + " " + path + ": " + reason; }

// ------------------------------------------------------------------------------ user_file

user_file::~user_file() { abandon(); }

bool user_file::create(const std::string& path, file_error& error) {
  abandon();
  path_ = path;
  size_ = 0;
  for (int tries = 0; tries < 100; ++tries) {
    temporary_ = path + ".new-" + unique_suffix();
    fd_ = open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error = failure(temporary_, "write", errno);
    temporary_.clear();
    return false;
  }
  // The replaced file's permissions stay: a user who made it private keeps it so.
  struct stat old {};
  if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool user_file::write(const void* data, std::size_t size, file_error& error) {
  return write_at(size_, data, size, error);
}

bool user_file::write_at(std::int64_t offset, const void* data, std::size_t size,
                         file_error& error) {
  int err = 0;
  if (fd_ < 0) {
    error = failure(temporary_, "write", EBADF);
    return false;
  }
  if (!write_all(fd_, offset, data, size, err)) {
    error = failure(temporary_, "write", err);
    return false;
  }
  size_ = std::max(size_, offset + static_cast<std::int64_t>(size));
  return true;
}

bool user_file::truncate(std::int64_t size, file_error& error) {
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    error = failure(temporary_, "write", errno);
    return false;
  }
  size_ = size;
  return true;
}

bool user_file::finish(bool replace, file_error& error) {
  if (fd_ < 0) {
    error = failure(temporary_, "write", EBADF);
    return false;
  }
  // A full disk may only show itself when the data reaches it.
  if (fsync(fd_) != 0) {
    error = failure(temporary_, "write", errno);
    abandon();
    return false;
  }
  bool renamed = false;
  if (replace) {
    renamed = rename(temporary_.c_str(), path_.c_str()) == 0;
  } else {
    renamed =
        renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0;
    // A file system that cannot refuse in the rename refuses in the link.
    if (!renamed && (errno == EINVAL || errno == ENOSYS) &&
        link(temporary_.c_str(), path_.c_str()) == 0) {
      unlink(temporary_.c_str());
      renamed = true;
    }
  }
  if (!renamed) {
    const int err = errno;
    error = failure(path_, "write", err);
    if (replace || err != EEXIST) abandon();
    errno = err;
    return false;
  }
  close(fd_);
  fd_ = -1;
  temporary_.clear();
  sync_folder(path_);
  return true;
}

void user_file::abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    const int err = errno;
    unlink(temporary_.c_str());
    errno = err;
    temporary_.clear();
  }
}

// ------------------------------------------------------------------------------ whole files

bool write_user_file(const std::string& path, std::string_view bytes, bool replace,
                     file_error& error) {
  user_file file;
  if (!file.create(path, error) || !file.write(bytes.data(), bytes.size(), error)) {
    const int err = error.number;
    file.abandon();
    errno = err;
    return false;
  }
  const bool ok = file.finish(replace, error);
  const int err = error.number;
  file.abandon();
  if (!ok) errno = err;  // an exclusive writer looks for EEXIST
  return ok;
}

read_result read_user_file(const std::string& path, std::string& text, file_error& error) {
  text.clear();
  // Looked at before it is opened: a FIFO would block, a device may act on being opened.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return read_result::missing;
    error = failure(path, "read", errno);
    return read_result::refused;
  }
  const auto not_plain = [&] {
    error = {path, "read",
             S_ISLNK(st.st_mode) ? "a symbolic link, not a plain file" : "not a plain file", 0};
    return read_result::refused;
  };
  if (!S_ISREG(st.st_mode)) return not_plain();
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return read_result::missing;
    error = failure(path, "read", errno);
    return read_result::refused;
  }
  // Swapped for something else since the look: looked at again.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return not_plain();
  }
  if (st.st_size > largest_user_file) {
    close(fd);
    error = {path, "read", "larger than 64 MiB", EFBIG};
    return read_result::refused;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = failure(path, "read", errno);
      close(fd);
      text.clear();
      return read_result::refused;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::int64_t>(text.size()) > largest_user_file) {
      close(fd);
      text.clear();
      error = {path, "read", "larger than 64 MiB", EFBIG};
      return read_result::refused;
    }
  }
  close(fd);
  return read_result::read;
}

bool append_user_line(const std::string& path, std::string_view line, std::string& text,
                      file_error& error) {
  folder_lock lock(path);
  if (!lock.take(error)) return false;
  std::string old;
  if (read_user_file(path, old, error) == read_result::refused) return false;
  if (!old.empty() && old.back() != '\n') old += '\n';
  old.append(line).append("\n");
  if (!write_user_file(path, old, true, error)) return false;
  text = std::move(old);
  return true;
}

bool replace_user_file(const std::string& path, std::string_view text, file_error& error) {
  folder_lock lock(path);
  return lock.take(error) && write_user_file(path, text, true, error);
}

bool make_folders(const std::string& path, file_error& error) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = failure(part, "make", errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = {path, "make", "a file is in the way", ENOTDIR};
    return false;
  }
  return true;
}

}  // namespace platform
