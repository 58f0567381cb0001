/* A read-only FUSE file system that shows a real folder as it is, except that every status read
 * (getattr) takes a set time, as on a distant network share. For the benchmark of a search over
 * slow folders. Listing is quick and brings every entry's status along, as network file systems
 * list; the kernel keeps names but no status, so every status read of the program reaches this
 * file system. Requests are served several at a time (libfuse's worker threads).
 * Usage: slow_status_fs SOURCE DELAY_MS MOUNTPOINT [FUSE OPTIONS...]   (ends on fusermount3 -u) */
#define FUSE_USE_VERSION 35
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char *source;
static long delay_ms;

/* The real path behind `path`, which FUSE gives as "/..." relative to the mount point. */
static int real_path(const char *path, char *out) {
    const int n = snprintf(out, PATH_MAX, "%s%s", source, path);
    return n < 0 || n >= PATH_MAX ? -ENAMETOOLONG : 0;
}

static void wait_delay(void) {
    const struct timespec pause = {delay_ms / 1000, (delay_ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static void *slow_init(struct fuse_conn_info *conn, struct fuse_config *config) {
    /* Every listing brings the entries' status along (not only the first part of it), so the
     * kernel knows every name and asks only for the status itself (getattr) when it is read. */
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    /* Names stay known once listed; their status is asked of the file system every time. */
    config->entry_timeout = 3600;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

static int slow_getattr(const char *path, struct stat *status, struct fuse_file_info *file) {
    (void)file;
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad) return bad;
    wait_delay();
    return lstat(real, status) == 0 ? 0 : -errno;
}

static int slow_readdir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset,
                        struct fuse_file_info *file, enum fuse_readdir_flags flags) {
    (void)file;
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad) return bad;
    DIR *folder = opendir(real);
    if (folder == NULL) return -errno;
    /* Offsets given (not 0), so that entries go to the kernel as listed, with their status. */
    if (offset != 0) seekdir(folder, offset);
    /* Listed with their status, as network file systems list (so listing costs no status read
     * of its own); the status a search then reads comes through getattr. */
    const enum fuse_fill_dir_flags plus = (flags & FUSE_READDIR_PLUS) ? FUSE_FILL_DIR_PLUS : 0;
    for (struct dirent *entry; (entry = readdir(folder)) != NULL;) {
        struct stat status = {0};
        if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (fill(buffer, entry->d_name, &status, entry->d_off, plus)) break;
    }
    closedir(folder);
    return 0;
}

static int slow_open(const char *path, struct fuse_file_info *file) {
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad) return bad;
    const int fd = open(real, O_RDONLY);
    if (fd < 0) return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int slow_read(const char *path, char *buffer, size_t size, off_t offset,
                     struct fuse_file_info *file) {
    (void)path;
    const ssize_t got = pread((int)file->fh, buffer, size, offset);
    return got < 0 ? -errno : (int)got;
}

static int slow_release(const char *path, struct fuse_file_info *file) {
    (void)path;
    close((int)file->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .init = slow_init,
    .getattr = slow_getattr,
    .readdir = slow_readdir,
    .open = slow_open,
    .read = slow_read,
    .release = slow_release,
};

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s SOURCE DELAY_MS MOUNTPOINT [FUSE OPTIONS...]\n", argv[0]);
        return 2;
    }
    source = argv[1];
    delay_ms = strtol(argv[2], NULL, 10);
    /* FUSE sees the program's name, the mount point and the options. */
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &operations, NULL);
}
