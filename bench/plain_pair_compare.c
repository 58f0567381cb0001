/* The least a byte-for-byte judge of two folders must do, for the benchmarks that set the
 * program's verdicts beside it: every regular file of folder A with a namesake in folder B, both
 * read alternately in 256 KiB blocks and compared until the first difference or the end.
 * Prints how many pairs were identical, different, and could not be read.
 * Usage: plain_pair_compare FOLDER_A FOLDER_B */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 256 * 1024 };
static char block_a[kBlock];
static char block_b[kBlock];

/* Reads up to `size` bytes, fewer only at the end of the file; -1 on an error. */
static ssize_t read_full(int fd, char *into, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
    }
    return (ssize_t)got;
}

/* 1 identical, 0 different, -1 unreadable. */
static int same(int fd_a, int fd_b) {
    struct stat a, b;
    if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return -1;
    if (a.st_size != b.st_size) return 0;
    for (;;) {
        const ssize_t n_a = read_full(fd_a, block_a, kBlock);
        const ssize_t n_b = read_full(fd_b, block_b, kBlock);
        if (n_a < 0 || n_b < 0) return -1;
        if (n_a != n_b || memcmp(block_a, block_b, (size_t)n_a) != 0) return 0;
        if (n_a == 0) return 1;
    }
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FOLDER_A FOLDER_B\n", argv[0]);
        return 2;
    }
    DIR *folder = opendir(argv[1]);
    const int dir_b = open(argv[2], O_RDONLY | O_DIRECTORY);
    if (folder == NULL || dir_b < 0) {
        perror("open folder");
        return 2;
    }
    const int dir_a = dirfd(folder);
    long counts[3] = {0, 0, 0}; /* unreadable, different, identical */
    for (struct dirent *entry; (entry = readdir(folder)) != NULL;) {
        if (entry->d_name[0] == '.') continue;
        const int fd_a = openat(dir_a, entry->d_name, O_RDONLY);
        const int fd_b = fd_a < 0 ? -1 : openat(dir_b, entry->d_name, O_RDONLY);
        if (fd_b >= 0) {
            struct stat st;
            if (fstat(fd_a, &st) == 0 && S_ISREG(st.st_mode)) ++counts[same(fd_a, fd_b) + 1];
        }
        if (fd_a >= 0) close(fd_a);
        if (fd_b >= 0) close(fd_b);
    }
    closedir(folder);
    close(dir_b);
    printf("%ld identical, %ld different, %ld unreadable\n", counts[2], counts[1], counts[0]);
    return 0;
}
