#include "theme/file_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path.h"

namespace theme {

std::uint64_t QueryFileSize(const std::wstring& path) {
    // Non-blocking, so that opening a pipe cannot wait for a writer.
    const int fd = open(platform::ToNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace theme
